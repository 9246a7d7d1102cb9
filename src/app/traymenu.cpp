/*
 * Builds the tray menu from a static table in which each entry is a text with an optional list of
 * children. An entry with children becomes a submenu of that text, and "-" becomes a separator.
 * Each real entry is connected to the chosen callback with its menu path. Each action and submenu
 * takes its text as its object name. findMenuEntry walks the built menu depth first to find an
 * entry by its text.
 */
#include "app/traymenu.h"

#include <QMenu>

namespace orvo {
namespace {

// With no children the entry becomes one action; with children it becomes a submenu holding one
// item per child.
struct Entry {
    const char *text;
    std::initializer_list<const char *> children;
};

// "-" is a separator.
const Entry MenuTree[] = {
    {"显示/隐藏主界面", {}},
    {"取消菜单激活", {}},
    {"-", {}},
    {"网络工具", {"riRe", "dede", "全能搜索", "天气预报"}},
    {"电脑工具",
     {"进程管理器", "光驱小管家", "亲密日记薄", "显示日历薄", "数据库浏览器", "注册表备份专家", "闹铃设定",
      "我的备忘录"}},
    {"系统设置", {"显示/隐藏小窗口", "跟随电脑启动", "-", "快速启动设定", "常用工具设定", "邮箱帐号设定"}},
    {"-", {}},
    {"看日历", {}},
    {"写日记", {}},
    {"-", {}},
    {"打开光驱", {}},
    {"关闭光驱", {}},
    {"浏览光盘内容", {}},
    {"-", {}},
    {"备份注册表", {}},
    {"恢复注册表", {}},
    {"-", {}},
    {"关于Orvo", {}},
    {"退出Orvo工具箱", {}},
};

void addEntry(QMenu *menu, const QString &text, const QString &path,
              const std::function<void(const QString &)> &chosen)
{
    // A separator gets no action, so it never calls chosen.
    if (text == QLatin1String("-")) {
        menu->addSeparator();
        return;
    }
    QAction *action = menu->addAction(text);
    action->setObjectName(text);
    // This is the only checkable entry; its text has to match the one TrayController searches for.
    if (text == QStringLiteral("跟随电脑启动"))
        action->setCheckable(true);
    // The lambda keeps its own copies of chosen and path, so the caller's function may go away.
    // The connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, menu, [chosen, path] { chosen(path); });
}

} // namespace

QMenu *buildTrayMenu(QWidget *parent, const std::function<void(const QString &)> &chosen)
{
    auto *menu = new QMenu(QStringLiteral("主菜单"), parent);
    menu->setObjectName(QStringLiteral("主菜单"));
    // The menus wear the sidebar's colours.
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background: #14305e; color: #eef6ff; border: 1px solid #3d6fb0; padding: 4px; }"
        "QMenu::item { padding: 5px 26px 5px 22px; border-radius: 4px; }"
        "QMenu::item:selected { background: #2bb5c4; color: white; }"
        "QMenu::separator { height: 1px; background: #3d6fb0; margin: 4px 8px; }"
        "QMenu::indicator { width: 12px; height: 12px; left: 5px; }"));
    for (const Entry &entry : MenuTree) {
        const QString text = QString::fromUtf8(entry.text);
        // A top-level "-" has no children, so it takes this path and addEntry turns it into a
        // separator.
        if (entry.children.size() == 0) {
            addEntry(menu, text, text, chosen);
            continue;
        }
        QMenu *sub = menu->addMenu(text);
        sub->setObjectName(text);
        for (const char *child : entry.children) {
            const QString childText = QString::fromUtf8(child);
            // A child's path joins the submenu's text and its own, for example "电脑工具>进程管理器".
            addEntry(sub, childText, text + QLatin1Char('>') + childText, chosen);
        }
    }
    return menu;
}

QAction *findMenuEntry(QMenu *menu, const QString &text)
{
    // The search goes in menu order and returns the first match. Submenu actions are never
    // returned themselves, only searched, so asking for a submenu title such as "网络工具" finds
    // nothing.
    for (QAction *action : menu->actions()) {
        if (action->text() == text && !action->menu())
            return action;
        if (QMenu *sub = action->menu())
            if (QAction *found = findMenuEntry(sub, text))
                return found;
    }
    return nullptr;
}

} // namespace orvo
