#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace orvo::test {

// A control of a window by its object name (UTF-8, as the forms spell it); the
// test fails, and nullptr comes back, when the window or the control is missing.
template <typename T = QWidget> T *findControl(const QObject *window, const char *name)
{
    T *found = window ? window->findChild<T *>(QString::fromUtf8(name)) : nullptr;
    EXPECT_NE(found, nullptr) << "no control named " << name;
    return found;
}

} // namespace orvo::test
