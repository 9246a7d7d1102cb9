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
    // What a tray menu entry does when it is chosen. The entry is named by its
    // menu path: its text, after its submenu's text and '>' when it sits in
    // one ("系统设置>邮箱帐号设定", "打开光驱").
    virtual void setTrayEntryAction(const QString &menuPath, std::function<void()> action) = 0;
    // What a button of the sidebar, named by its control name, does when clicked.
    virtual void setButtonAction(const QString &controlName, std::function<void()> action) = 0;

    // The launch trees sit on panels hidden at start; the host makes them
    // when they are first needed, which asking for one does.
    virtual QTreeWidget *quickLaunchTree() const = 0;
    virtual QTreeWidget *commonToolsTree() const = 0;
    // Work on the launch trees that can wait until they exist: done as soon
    // as the host has made them, at once if it already has.
    virtual void whenLaunchTreesMade(std::function<void()> work) = 0;
    virtual QAbstractButton *runProgramButton() const = 0;
};

// A tool installs itself into a host: defines its router entry, hooks, trees.
using ToolInstaller = void (*)(ToolHost &host);

} // namespace orvo
