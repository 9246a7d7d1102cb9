#include "host/toolrouter.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

ToolRouter::ToolRouter(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{
    for (int i = 0; i < ToolCount; ++i) {
        const Tool tool = static_cast<Tool>(i);
        m_entries[index(tool)].make = [tool](QWidget *owner, ToolMode) {
            return makePlaceholderWindow(toolCaption(tool), owner);
        };
    }
}

void ToolRouter::define(Tool tool, ToolEntry entry)
{
    if (!entry.make)
        entry.make = m_entries[index(tool)].make;
    m_entries[index(tool)] = std::move(entry);
}

QWidget *ToolRouter::openFromSidebar(Tool tool, ToolMode mode)
{
    if (m_hooks.hideSidebar)
        m_hooks.hideSidebar();
    return open(tool, nullptr, mode);
}

QWidget *ToolRouter::openFromTray(Tool tool, ToolMode mode)
{
    setOpenedFromTray(tool, true);
    QWidget *w = openFromSidebar(tool, mode);
    if (m_hooks.hideSidebar)
        m_hooks.hideSidebar();
    return w;
}

QWidget *ToolRouter::openOwned(Tool tool, QWidget *owner, ToolMode mode)
{
    return open(tool, owner, mode);
}

QWidget *ToolRouter::open(Tool tool, QWidget *owner, ToolMode mode)
{
    const ToolEntry &s = entry(tool);
    QWidget *w = window(tool);
    if (!w || !s.single) {
        w = s.make(owner, mode);
        if (!w)
            return nullptr;
        if (owner && w->parentWidget() != owner)
            w->setParent(owner, w->windowFlags() | Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        m_windows[index(tool)] = w;
        connect(w, &QObject::destroyed, this, [this, tool] { closed(tool); });
        w->show();
        Q_EMIT toolOpened(tool, w);
    }
    if (s.switchMode)
        s.switchMode(w, mode);
    return w;
}

void ToolRouter::closed(Tool tool)
{
    const ToolEntry &s = entry(tool);
    if (s.closeRuleApplies && !s.closeRuleApplies())
        return;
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
