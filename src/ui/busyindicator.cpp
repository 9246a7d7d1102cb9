/*
 * Shows or hides one registered wait picture from any thread: the pointer sits behind a mutex, and
 * a call made off the picture's thread is queued to that thread.
 */
#include "ui/busyindicator.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <mutex>

namespace orvo::ui {
namespace {
std::mutex pictureMutex;
QPointer<QWidget> busyPicture;
} // namespace

void setBusyPicture(QWidget *picture)
{
    std::lock_guard lock(pictureMutex);
    busyPicture = picture;
}

void BusyIndicator(int state)
{
    if (state != 0 && state != 1)
        return;
    std::lock_guard lock(pictureMutex);
    QWidget *picture = busyPicture.data();
    if (!picture)
        return;
    const bool visible = state == 1;
    if (QThread::currentThread() == picture->thread()) {
        picture->setVisible(visible);
        return;
    }
    // The queued call may run after the picture is destroyed; the guard makes it do nothing then.
    QPointer<QWidget> guarded(picture);
    QMetaObject::invokeMethod(
        picture,
        [guarded, visible] {
            if (guarded)
                guarded->setVisible(visible);
        },
        Qt::QueuedConnection);
}

} // namespace orvo::ui
