#pragma once

#include <QString>

class QLabel;

namespace orvo::ui {

// Writes " ::: " + text into a window's hint line, but only when the line does
// not show it already, so that repeated mouse moves do not repaint it.
void StatusTip(const QString &text, QLabel *label);

} // namespace orvo::ui
