/*
 * Lifts a window above all others: it is un-minimized, shown, raised and activated while
 * always-on-top is briefly switched on, then switched off again unless the window already had that
 * flag.
 */
#include "ui/bringtofront.h"

#include <QWidget>
#include <QWindow>

namespace orvo::ui {

void setTopmost(QWidget *window, bool topmost)
{
    if (!window)
        return;
    if (QWindow *handle = window->windowHandle()) {
        handle->setFlag(Qt::WindowStaysOnTopHint, topmost);
        return;
    }
    // Not created yet: the flag takes effect when the window is shown.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
}

void BringToFront(QWidget *window)
{
    if (!window)
        return;
    // Read before topmost is forced on, so the window's own setting decides whether it is switched
    // off at the end.
    const bool stayOnTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    setTopmost(window, true);
    window->raise();
    window->activateWindow();
    if (!stayOnTop)
        setTopmost(window, false);
}

} // namespace orvo::ui
