/*
 * Keeps one slot per tool name and opens tool windows through it. A slot is made the first time a
 * tool is named, with a maker that builds a placeholder window. Every opening path ends in open(),
 * which makes a window unless a single-window tool already has one, and records that window.
 * open() also ties the window's destruction to closed(), which decides whether the sidebar comes
 * back.
 */
#include "host/toolrouter.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

ToolRouter::ToolRouter(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

ToolRouter::Slot &ToolRouter::slot(ToolId tool) const
{
    // The map's transparent comparator lets the lookup use a string_view, without building a
    // std::string.
    auto found = m_slots.find(std::string_view(tool.name));
    if (found == m_slots.end()) {
        Slot made{tool, {}, {}, false};
        // The tool is captured by value, so the placeholder shows that tool's caption whenever it
        // is made.
        made.entry.make = [tool](QWidget *owner, ToolMode) {
            return makePlaceholderWindow(toolCaption(tool), owner);
        };
        found = m_slots.emplace(tool.name, std::move(made)).first;
    }
    return found->second;
}

void ToolRouter::define(ToolId tool, ToolEntry entry)
{
    Slot &s = slot(tool);
    // A definition without a maker keeps the current one, so an entry that only sets hooks still
    // opens the placeholder.
    if (!entry.make)
        entry.make = s.entry.make;
    s.entry = std::move(entry);
}

std::vector<ToolId> ToolRouter::knownTools() const
{
    std::vector<ToolId> tools;
    for (const auto &[name, s] : m_slots)
        tools.push_back(s.id);
    return tools;
}

QWidget *ToolRouter::openFromSidebar(ToolId tool, ToolMode mode)
{
    if (m_hooks.hideSidebar)
        m_hooks.hideSidebar();
    return open(tool, nullptr, mode);
}

QWidget *ToolRouter::openFromTray(ToolId tool, ToolMode mode)
{
    setOpenedFromTray(tool, true);
    QWidget *w = openFromSidebar(tool, mode);
    if (m_hooks.hideSidebar)
        m_hooks.hideSidebar();
    return w;
}

QWidget *ToolRouter::openOwned(ToolId tool, QWidget *owner, ToolMode mode)
{
    return open(tool, owner, mode);
}

QWidget *ToolRouter::open(ToolId tool, QWidget *owner, ToolMode mode)
{
    const ToolEntry &s = entry(tool);
    QWidget *w = window(tool);
    // Single tools reuse a live window. Other tools get a new window on each call, and the slot
    // then tracks only the newest one.
    if (!w || !s.single) {
        w = s.make(owner, mode);
        if (!w)
            return nullptr;
        // Re-parenting keeps the Qt::Window flag, so the owned widget stays a top-level window
        // instead of being embedded in its owner.
        if (owner && w->parentWidget() != owner)
            w->setParent(owner, w->windowFlags() | Qt::Window);
        // Closing then destroys the window. The slot's QPointer goes null, and the destroyed
        // signal below runs closed().
        w->setAttribute(Qt::WA_DeleteOnClose);
        slot(tool).window = w;
        connect(w, &QObject::destroyed, this, [this, tool] { closed(tool); });
        w->show();
        Q_EMIT toolOpened(tool, w);
    }
    if (s.switchMode)
        s.switchMode(w, mode);
    return w;
}

void ToolRouter::closed(ToolId tool)
{
    const ToolEntry &s = entry(tool);
    if (s.closeRuleApplies && !s.closeRuleApplies())
        return;
    // The tray mark covers one closing only: it is cleared here, and the sidebar stays hidden.
    if (openedFromTray(tool)) {
        setOpenedFromTray(tool, false);
        return;
    }
    if (m_hooks.showSidebar)
        m_hooks.showSidebar();
    if (s.afterShowingSidebar)
        s.afterShowingSidebar();
}

QWidget *makePlaceholderWindow(const QString &caption, QWidget *owner)
{
    auto *w = new QWidget(owner, Qt::Window);
    w->setObjectName(QStringLiteral("占位窗口"));
    w->setWindowTitle(caption);
    w->resize(360, 160);
    auto *layout = new QVBoxLayout(w);
    auto *note = new QLabel(QStringLiteral("“%1”尚未完成，敬请期待。").arg(caption), w);
    note->setObjectName(QStringLiteral("标签_尚未完成"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    return w;
}

} // namespace orvo
