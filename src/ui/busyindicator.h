#pragma once

class QWidget;

namespace orvo::ui {

// The mini window registers its wait picture here while it exists (nullptr
// when it closes).
void setBusyPicture(QWidget *picture);

// 1 shows the wait picture, 0 hides it; any other state, or no registered
// picture, does nothing. Safe to call from worker threads: the change is
// carried out on the picture's own thread.
void BusyIndicator(int state);

} // namespace orvo::ui
