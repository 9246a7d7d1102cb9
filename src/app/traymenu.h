#pragma once

#include <QString>

#include <functional>

class QMenu;
class QAction;
class QWidget;

namespace orvo {

// Builds the pop-up menu "主菜单" with all its entries, submenus and separators.
// Every entry calls chosen with its menu path: its text, after its submenu's
// text and '>' when it sits in one ("系统设置>跟随电脑启动").
QMenu *buildTrayMenu(QWidget *parent, const std::function<void(const QString &)> &chosen);

// The entry of the menu (or one of its submenus) with that text.
QAction *findMenuEntry(QMenu *menu, const QString &text);

} // namespace orvo
