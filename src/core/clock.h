#pragma once

#include <QDateTime>

#include <optional>

namespace orvo {

// The one source of "now" for the whole program. Tests set it; otherwise it is
// the system's local time.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Freezes "now" at the given moment until reset().
    static void set(const QDateTime &moment);
    // Moves a frozen clock forward.
    static void advance(qint64 seconds);
    static void reset();
};

} // namespace orvo
