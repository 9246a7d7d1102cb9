#include "calendar/calendartool.h"

#include "app/sidebarwindow.h"
#include "calendar/calendarwindow.h"
#include "calendar/remindertimer.h"

#include <QSystemTrayIcon>

#include <memory>

namespace orvo::calendar {
namespace {

void refreshTrayIcon(SidebarWindow &sidebar)
{
    QSystemTrayIcon *tray = sidebar.trayIcon();
    if (!tray)
        return;
    const QIcon icon(QStringLiteral(":/shell/app_icon.svg"));
    tray->setIcon(icon.isNull() ? tray->icon() : icon);
    tray->setToolTip(QString::fromUtf8(ReminderTrayTip));
}

// The calendar window, created when it is not open. Opening it for an alert
// leaves the sidebar as it is.
CalendarWindow *calendarWindow(SidebarWindow &sidebar)
{
    ToolRouter &router = sidebar.router();
    QWidget *window = router.window(Tool::Calendar);
    if (!window)
        window = router.openOwned(Tool::Calendar, nullptr);
    return qobject_cast<CalendarWindow *>(window);
}

} // namespace

void installCalendarTool(SidebarWindow &sidebar)
{
    ToolRouter &router = sidebar.router();
    ToolRouter::ToolEntry entry;
    entry.single = true;
    entry.make = [&sidebar, &router](QWidget *owner) -> QWidget * {
        auto *window = new CalendarWindow(owner);
        QObject::connect(window, &CalendarWindow::diaryRequested, &sidebar,
                         [&router] { router.openOwned(Tool::Diary, nullptr); });
        return window;
    };
    entry.switchMode = [](QWidget *window, int mode) {
        if (auto *calendar = qobject_cast<CalendarWindow *>(window))
            calendar->ShowCalendarMode(mode);
    };
    router.define(Tool::Calendar, std::move(entry));

    auto timer = std::make_shared<ReminderTimerLogic>();
    sidebar.addReminderTickHook([&sidebar, timer] {
        const ReminderTick tick = timer->tick();
        if (tick.showMode != -1) {
            if (CalendarWindow *window = calendarWindow(sidebar))
                window->ShowCalendarMode(tick.showMode, tick.alertText);
        }
        if (tick.refreshTray)
            refreshTrayIcon(sidebar);
    });
}

} // namespace orvo::calendar
