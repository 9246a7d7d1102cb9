/*
 * Keeps an optional frozen time behind a mutex: now returns it when set and the system's local
 * time otherwise. advance on a clock that is not frozen freezes it at the current time plus the
 * given seconds.
 */
#include "core/clock.h"

#include <mutex>

namespace orvo {
namespace {
std::mutex clockMutex;
std::optional<QDateTime> frozen;
} // namespace

QDateTime Clock::now()
{
    std::lock_guard lock(clockMutex);
    return frozen ? *frozen : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime &moment)
{
    std::lock_guard lock(clockMutex);
    frozen = moment;
}

void Clock::advance(qint64 seconds)
{
    std::lock_guard lock(clockMutex);
    frozen = (frozen ? *frozen : QDateTime::currentDateTime()).addSecs(seconds);
}

void Clock::reset()
{
    std::lock_guard lock(clockMutex);
    frozen.reset();
}

} // namespace orvo
