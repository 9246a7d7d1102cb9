/*
 * Registers the calendar window with the host's tool router as a single-instance tool, binds the
 * sidebar and tray entry points to its three pages, and hooks reminder checks into the host's
 * reminder tick. On each tick the reminder logic says what is due. A due alert opens or reuses the
 * calendar window in its alert mode, and the tick can also ask for the tray icon and tip to be set
 * again.
 */
#include "calendar/calendartool.h"

#include "calendar/calendarwindow.h"
#include "calendar/remindertimer.h"
#include "diary/diarytool.h"
#include "host/toolentrypoints.h"
#include "host/toolhost.h"

#include <QSystemTrayIcon>

#include <memory>

namespace orvo::calendar {
namespace {

void refreshTrayIcon(ToolHost &host)
{
    QSystemTrayIcon *tray = host.trayIcon();
    if (!tray)
        return;
    const QIcon icon(QStringLiteral(":/shell/app_icon.svg"));
    // When the resource cannot be loaded, the icon is null and the tray keeps its current icon
    // rather than going blank.
    tray->setIcon(icon.isNull() ? tray->icon() : icon);
    tray->setToolTip(QString::fromUtf8(ReminderTrayTip));
}

// The calendar window, created when it is not open. Opening it for an alert
// leaves the sidebar as it is.
CalendarWindow *calendarWindow(ToolHost &host)
{
    ToolRouter &router = host.router();
    QWidget *window = router.window(Tool::Calendar);
    if (!window)
        window = router.openOwned(Tool::Calendar, nullptr);
    // Null when the router's calendar window is not a CalendarWindow or could not be opened, so
    // callers must check.
    return qobject_cast<CalendarWindow *>(window);
}

} // namespace

void installCalendarTool(ToolHost &host)
{
    ToolRouter &router = host.router();
    ToolRouter::ToolEntry entry;
    entry.single = true;
    entry.make = [&host, &router](QWidget *owner, ToolMode) -> QWidget * {
        auto *window = new CalendarWindow(owner);
        // The host window is the context object, so Qt drops this diary link when either that
        // window or the calendar window is destroyed.
        QObject::connect(window, &CalendarWindow::diaryRequested, host.hostWindow(),
                         [&router] { router.openOwned(Tool::Diary, nullptr); });
        return window;
    };
    entry.switchMode = [](QWidget *window, ToolMode mode) {
        if (auto *calendar = qobject_cast<CalendarWindow *>(window))
            calendar->ShowCalendarMode(mode.value());
    };
    router.define(Tool::Calendar, std::move(entry));
    bindEntryPoints(host, Tool::Calendar,
                    {{"图形按钮_日历薄", Opening::FromSidebar, CalendarPage::Calendar},
                     {"图形按钮_闹铃设定", Opening::FromSidebar, CalendarPage::Alarms},
                     {"图形按钮_备忘录", Opening::FromSidebar, CalendarPage::Notes},
                     {"电脑工具>显示日历薄", Opening::FromTray, CalendarPage::Calendar},
                     {"看日历", Opening::FromTray, CalendarPage::Calendar},
                     {"电脑工具>闹铃设定", Opening::FromTray, CalendarPage::Alarms},
                     {"电脑工具>我的备忘录", Opening::FromTray, CalendarPage::Notes}});

    // Held through a shared pointer so the reminder state outlives this call and carries over from
    // tick to tick inside the hook's copy of the lambda.
    auto timer = std::make_shared<ReminderTimerLogic>();
    host.addReminderTickHook([&host, timer] {
        const ReminderTick tick = timer->tick();
        // -1 means nothing is due on this tick.
        if (tick.showMode != -1) {
            if (CalendarWindow *window = calendarWindow(host))
                window->ShowCalendarMode(tick.showMode, tick.alertText);
        }
        if (tick.refreshTray)
            refreshTrayIcon(host);
    });
}

} // namespace orvo::calendar
