#pragma once

#include "host/tool.h"

namespace orvo::Tool {
inline constexpr ToolId Calendar{"Calendar", "日历薄"};
} // namespace orvo::Tool

namespace orvo::calendar {

// The calendar window's pages.
enum class CalendarPage { Calendar = 0, Alarms = 1, Notes = 2 };

// Makes the calendar window the sidebar's calendar tool (one window, switched
// between its modes) and adds the reminder checks to the sidebar's reminder
// timer: a due alarm or memo opens the calendar on its alert page, and the
// tray icon is set again once a minute.
void installCalendarTool(ToolHost &host);

// The tray tip set by the reminder timer once a minute.
inline constexpr const char *ReminderTrayTip = "Orvo工具箱1.0 随手可及的工具";

} // namespace orvo::calendar
