#pragma once

// Shared by the calendar window tests: a scratch run directory, a frozen
// clock, scripted dialogs and music that goes to SDL's disk driver.

#include "calendar/calendarwindow.h"
#include "calendar/remindermusic.h"
#include "core/clock.h"
#include "support/scripteddialogs.h"
#include "support/testenv.h"
#include "tonewav.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>

#include <cmath>

#include "printers.h"

#include <gtest/gtest.h>

namespace orvo::test {

// The caption of a label, button or edit box.
inline QString captionOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    return w ? w->windowTitle() : QString();
}

inline bool isTopmost(const QWidget *w)
{
    const Qt::WindowFlags flags = w->windowHandle() ? w->windowHandle()->flags() : w->windowFlags();
    return flags.testFlag(Qt::WindowStaysOnTopHint);
}

class CalendarFixture : public testing::Test {
protected:
    CalendarFixture()
    {
        // Never a real sound card: the samples go to a file in the scratch directory.
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir.file(QStringLiteral("audio.raw"))));
        Clock::set(QDateTime(QDate(2026, 5, 28), QTime(9, 5, 7)));
        auto [script, guard] = ScriptedDialogs::install();
        dialogs = script;
        dialogsGuard = std::move(guard);
    }
    ~CalendarFixture() override
    {
        calendar::StopReminderMusic();
        Clock::reset();
    }

    // Runs pending events, including deferred deletions of closed windows.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // An alarm music that SDL can play without a sound font.
    void useToneForBothMusics()
    {
        writeBytes(dir.file(QStringLiteral("tone.wav")), toneWav());
        // Set-up steps: the assertions check their effect, not each outcome.
        std::ignore = calendar::MusicSettings().setMusic(calendar::MusicSettings::Alarm,
                                                         dir.file(QStringLiteral("tone.wav")));
        std::ignore = calendar::MusicSettings().setMusic(calendar::MusicSettings::Memo,
                                                         dir.file(QStringLiteral("tone.wav")));
    }

    ScratchRunDirectory dir;
    ScriptedDialogs *dialogs = nullptr;
    std::unique_ptr<ScriptedDialogs::Guard> dialogsGuard;
};

} // namespace orvo::test
