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

// The tool windows' text font: a Chinese sans-serif at 12 pixels.
void useToolWindowFont(QWidget *window);

} // namespace orvo::ui
