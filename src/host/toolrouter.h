#pragma once

#include "host/tool.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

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

    void define(ToolId tool, ToolEntry entry);
    // A tool nobody defined opens a placeholder window with its caption.
    const ToolEntry &entry(ToolId tool) const { return slot(tool).entry; }
    // The tools defined or named so far, in the order of their names.
    std::vector<ToolId> knownTools() const;

    // Sidebar opening: hide the sidebar, open the window (not modal, no owner).
    QWidget *openFromSidebar(ToolId tool, ToolMode mode = {});
    // Tray opening: mark OpenedFromTray, then the sidebar opening.
    QWidget *openFromTray(ToolId tool, ToolMode mode = {});
    // Opening owned by a window, leaving the sidebar as it is (registry actions).
    QWidget *openOwned(ToolId tool, QWidget *owner, ToolMode mode = {});

    QWidget *window(ToolId tool) const { return slot(tool).window.data(); }
    bool isOpen(ToolId tool) const { return window(tool) != nullptr; }

    // Whether the tool's window was opened from the tray menu: its closing
    // then leaves the sidebar hidden.
    bool openedFromTray(ToolId tool) const { return slot(tool).openedFromTray; }
    void setOpenedFromTray(ToolId tool, bool on) { slot(tool).openedFromTray = on; }

Q_SIGNALS:
    void toolOpened(orvo::ToolId tool, QWidget *window);

private:
    struct Slot {
        ToolId id;
        ToolEntry entry;
        QPointer<QWidget> window;
        bool openedFromTray = false;
    };
    // A tool's slot, made with a placeholder entry when first named.
    Slot &slot(ToolId tool) const;
    QWidget *open(ToolId tool, QWidget *owner, ToolMode mode);
    void closed(ToolId tool);

    Hooks m_hooks;
    mutable std::map<std::string, Slot, std::less<>> m_slots;
};

// A tool window whose own part of the program is not built yet.
QWidget *makePlaceholderWindow(const QString &caption, QWidget *owner);

} // namespace orvo
