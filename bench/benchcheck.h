#pragma once

#include "core/result.h"

#include <QtGlobal>

// A benchmark whose set-up failed would measure nothing: it stops with the reason.
inline void requireDone(const orvo::Status &status, const char *step)
{
    if (!status)
        qFatal("%s: %s", step, qPrintable(status.error()));
}
