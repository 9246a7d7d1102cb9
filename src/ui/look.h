#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

namespace orvo::ui {

// The text of a style sheet compiled into the program, empty when missing.
QString styleSheetFromResource(const QString &path);

// Tags widgets with a "look" property that a window's style sheet selects on,
// e.g. QPushButton[look="side"].
void setLook(std::initializer_list<QWidget *> widgets, const char *look);

// Qt's own texts (the buttons and labels of standard dialogs, the edit
// boxes' context menus) in Chinese, from the system's Qt translations. The
// file is mapped, not read, so the start does not wait for it. Returns false
// when the translations are not installed (the texts stay English).
bool installQtTranslations();

// The tool windows' text font: a Chinese sans-serif at 12 pixels.
void useToolWindowFont(QWidget *window);

} // namespace orvo::ui
