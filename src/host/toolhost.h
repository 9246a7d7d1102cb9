#pragma once

#include "host/toolrouter.h"

#include <functional>

class QAbstractButton;
class QString;
class QSystemTrayIcon;
class QTreeWidget;
class QWidget;

namespace orvo {

// What a tool may use of the window that hosts it (the sidebar): the routing
// of tool windows, the tray icon, the reminder timer's tick, the launch trees
// and the wait picture. Tools install themselves through this and never see
// the sidebar itself.
class ToolHost {
public:
    virtual ~ToolHost() = default;

    virtual ToolRouter &router() = 0;
    // The host's own window: the context of connections that live as long as it.
    virtual QWidget *hostWindow() = 0;
    virtual QSystemTrayIcon *trayIcon() const = 0;
    // Extra work done on every tick of the 1000 ms reminder timer.
    virtual void addReminderTickHook(std::function<void()> hook) = 0;
    // A tray menu entry that belongs to a tool and opens no window through the
    // router ("邮箱帐号设定", "打开光驱", ...): the tool does the work when it is
    // chosen. The entry is its menu text.
    virtual void setTrayEntryAction(const QString &entry, std::function<void()> action) = 0;

    // The launch trees sit on panels hidden at start; the host makes them
    // when they are first needed, which asking for one does.
    virtual QTreeWidget *quickLaunchTree() const = 0;
    virtual QTreeWidget *commonToolsTree() const = 0;
    // Work on the launch trees that can wait until they exist: done as soon
    // as the host has made them, at once if it already has.
    virtual void whenLaunchTreesMade(std::function<void()> work) = 0;
    virtual QAbstractButton *runProgramButton() const = 0;

    // Whether the tool's window was opened from the tray menu.
    static bool OpenedFromTray(Tool tool);
    // The mini window's wait picture: on while long work runs.
    static void setBusy(bool on);

    // Fills the two launch trees while the host is being created; set by the
    // launcher before the host exists.
    static std::function<void(ToolHost &)> &launchTreeFiller();
};

// A tool installs itself into a host: defines its router entry, hooks, trees.
using ToolInstaller = void (*)(ToolHost &host);

} // namespace orvo
