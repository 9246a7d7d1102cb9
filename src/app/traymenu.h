#pragma once

#include <QString>

#include <functional>

class QMenu;
class QAction;
class QWidget;

namespace orvo {

// Builds the pop-up menu "主菜单" with all its entries, submenus and separators.
// Every entry calls chosen with its own text.
QMenu *buildTrayMenu(QWidget *parent, const std::function<void(const QString &)> &chosen);

// The entry of the menu (or one of its submenus) with that text.
QAction *findMenuEntry(QMenu *menu, const QString &text);

} // namespace orvo
