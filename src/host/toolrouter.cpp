#include "host/toolrouter.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

ToolRouter::ToolRouter(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{
    for (int i = 0; i < ToolCount; ++i) {
        const Tool tool = static_cast<Tool>(i);
        m_entries[index(tool)].make = [tool](QWidget *owner) {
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

QWidget *ToolRouter::openFromSidebar(Tool tool, int mode)
{
    if (m_hooks.hideSidebar)
        m_hooks.hideSidebar();
    return open(tool, nullptr, mode);
}

QWidget *ToolRouter::openFromTray(Tool tool, int mode)
{
    appState().OpenedFromTray(tool) = true;
    QWidget *w = openFromSidebar(tool, mode);
    if (m_hooks.hideSidebar)
        m_hooks.hideSidebar();
    return w;
}

QWidget *ToolRouter::openOwned(Tool tool, QWidget *owner)
{
    return open(tool, owner, 0);
}

QWidget *ToolRouter::open(Tool tool, QWidget *owner, int mode)
{
    const ToolEntry &s = entry(tool);
    QWidget *w = window(tool);
    if (!w || !s.single) {
        w = s.make(owner);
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
    bool &fromTray = appState().OpenedFromTray(tool);
    if (fromTray) {
        fromTray = false;
        return;
    }
    if (m_hooks.showSidebar)
        m_hooks.showSidebar();
    if (s.afterShowingSidebar)
        s.afterShowingSidebar();
}

QString toolCaption(Tool tool)
{
    switch (tool) {
    case Tool::LauncherManager:
        return QStringLiteral("快速启动项目设置");
    case Tool::Calendar:
        return QStringLiteral("日历薄");
    case Tool::Login:
        return QStringLiteral("邮箱登录");
    case Tool::MailSender:
        return QStringLiteral("邮件群发");
    case Tool::NetDisk:
        return QStringLiteral("网络硬盘");
    case Tool::WebSearch:
        return QStringLiteral("全能搜索");
    case Tool::Weather:
        return QStringLiteral("天气预报");
    case Tool::Diary:
        return QStringLiteral("亲密日记薄");
    case Tool::ProcessManager:
        return QStringLiteral("进程管理器");
    case Tool::CdDrive:
        return QStringLiteral("光驱小管家");
    case Tool::DatabaseBrowser:
        return QStringLiteral("数据库浏览器");
    case Tool::RegistryBackup:
        return QStringLiteral("注册表备份专家");
    }
    return {};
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
