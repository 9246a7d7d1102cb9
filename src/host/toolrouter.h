#pragma once

#include "host/tool.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

namespace orvo {

// Knows every tool window: how to make it, whether it is open, and what the
// sidebar does while it is open and when it closes.
//
// Opening from the sidebar hides the sidebar first; opening from the tray menu
// also marks the window OpenedFromTray. When a tool window closes, a window
// opened from the tray clears its mark and leaves the sidebar hidden; any other
// brings the sidebar back.
class ToolRouter : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> hideSidebar;
        std::function<void()> showSidebar;
    };

    struct ToolEntry {
        // Makes the window in the mode it is opened in.
        std::function<QWidget *(QWidget *owner, ToolMode mode)> make;
        // Runs when the window closes and the sidebar comes back (e.g. refresh).
        std::function<void()> afterShowingSidebar;
        // The close rule applies only while this says so (default: always).
        std::function<bool()> closeRuleApplies;
        // Switches an open window to a mode (the calendar's pages).
        // Runs on every opening, the first included.
        std::function<void(QWidget *, ToolMode)> switchMode;
        // Only one window of this tool may exist; opening again switches its mode.
        bool single = false;
    };

    explicit ToolRouter(Hooks hooks, QObject *parent = nullptr);

    void define(Tool tool, ToolEntry entry);
    const ToolEntry &entry(Tool tool) const { return m_entries[index(tool)]; }

    // Sidebar opening: hide the sidebar, open the window (not modal, no owner).
    QWidget *openFromSidebar(Tool tool, ToolMode mode = {});
    // Tray opening: mark OpenedFromTray, then the sidebar opening.
    QWidget *openFromTray(Tool tool, ToolMode mode = {});
    // Opening owned by a window, leaving the sidebar as it is (registry actions).
    QWidget *openOwned(Tool tool, QWidget *owner, ToolMode mode = {});

    QWidget *window(Tool tool) const { return m_windows[index(tool)].data(); }
    bool isOpen(Tool tool) const { return window(tool) != nullptr; }

    // Whether the tool's window was opened from the tray menu: its closing
    // then leaves the sidebar hidden.
    bool openedFromTray(Tool tool) const { return m_openedFromTray[index(tool)]; }
    void setOpenedFromTray(Tool tool, bool on) { m_openedFromTray[index(tool)] = on; }

Q_SIGNALS:
    void toolOpened(orvo::Tool tool, QWidget *window);

private:
    static size_t index(Tool tool) { return static_cast<size_t>(tool); }
    QWidget *open(Tool tool, QWidget *owner, ToolMode mode);
    void closed(Tool tool);

    Hooks m_hooks;
    std::array<ToolEntry, ToolCount> m_entries;
    std::array<QPointer<QWidget>, ToolCount> m_windows;
    std::array<bool, ToolCount> m_openedFromTray{};
};

// A tool window whose own part of the program is not built yet.
QWidget *makePlaceholderWindow(const QString &caption, QWidget *owner);

} // namespace orvo
