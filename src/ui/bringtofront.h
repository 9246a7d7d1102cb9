#pragma once

class QWidget;

namespace orvo::ui {

// Brings a window in front of all others: back to its normal state, raised,
// activated, and lifted above other topmost windows by switching topmost on
// and off again (unless it is meant to stay topmost).
void BringToFront(QWidget *window);

// Switches a window's always-on-top state without re-creating it.
void setTopmost(QWidget *window, bool topmost);

} // namespace orvo::ui
