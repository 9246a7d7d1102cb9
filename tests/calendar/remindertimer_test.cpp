/*
 * Drives the reminder logic with a frozen clock and list files written into a scratch run
 * directory, then checks what each tick raises and what is left in the lists. The fixture's run()
 * ticks the timer and then moves the clock forward one second, so a run starting at 08:04:30
 * covers each second up to 08:06:29. In these tests an alarm raises mode 3 and a memo raises mode
 * 4. Memo text, tray refreshes and the removal of once-only alarms are checked through the same
 * tick results.
 */
#include "calendar/reminderstore.h"
#include "calendar/remindertimer.h"

#include "core/clock.h"
#include "core/gbk.h"
#include "support/testenv.h"

#include "printers.h"

#include <gtest/gtest.h>

using namespace orvo::calendar;
using orvo::Clock;
using orvo::test::readBytes;
using orvo::test::writeBytes;

namespace {

class ReminderTimer : public testing::Test {
protected:
    // Puts the shared clock back so a frozen time does not leak into later tests.
    ~ReminderTimer() override { Clock::reset(); }

    // Ticks once a second for the given number of seconds; the modes shown, in order.
    QList<int> run(int seconds)
    {
        // A tick whose showMode is -1 raised nothing and is left out of the list.
        QList<int> shown;
        for (int i = 0; i < seconds; ++i) {
            const ReminderTick t = timer.tick();
            if (t.showMode != -1)
                shown.append(t.showMode);
            // The clock moves only after the tick, so the first tick sees the time the test set.
            Clock::advance(1);
        }
        return shown;
    }

    // Declared before timer, so the scratch directory exists before the timer is built and
    // outlives it.
    orvo::test::ScratchRunDirectory dir;
    ReminderTimerLogic timer;
};

// Thirty seconds before 08:05, so a 120-second run crosses the whole 08:05 minute and part of
// 08:06.
const QDateTime At0804(QDate(2026, 5, 28), QTime(8, 4, 30));

} // namespace

TEST(ReminderCheck, CandidatesOfAMinute)
{
    // For 08:05:42 each candidate keeps the minute and drops the seconds; the suffix names the
    // kind: %t daily, %m yearly, %y dated.
    const ReminderCandidates c = CandidatesAt(QDateTime(QDate(2005, 5, 28), QTime(8, 5, 42)));
    EXPECT_EQ(c.daily, QStringLiteral("08:05%t"));
    EXPECT_EQ(c.yearly, QStringLiteral("05-28-08:05%m"));
    EXPECT_EQ(c.dated, QStringLiteral("2005-05-28-08:05%y"));
}

TEST(ReminderCheck, FindsTheFirstKindThatMatchesIgnoringCase)
{
    const QDateTime now(QDate(2005, 5, 28), QTime(8, 5));
    ReminderMemory memory;
    EXPECT_FALSE(ReminderCheck("   ", now, memory));
    EXPECT_FALSE(ReminderCheck("2005-05-27-08:05%y|05-28-08:06%m|08:06%t", now, memory));
    // Both entries name this minute, but the expected match is the %m entry, not the %Y entry
    // listed before it; its key is the entry without the suffix.
    const auto match = ReminderCheck("2005-05-28-08:05%Y|05-28-08:05%m", now, memory);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->entry, QStringLiteral("05-28-08:05%m"));
    EXPECT_EQ(match->key(), QStringLiteral("05-28-08:05"));
    // The memory has recorded 08:05, so the same minute 30 seconds later gives nothing.
    EXPECT_FALSE(ReminderCheck("08:05%t", now.addSecs(30), memory)) << "one alert a minute";
    EXPECT_TRUE(ReminderCheck("08:06%t", now.addSecs(60), memory));
}

TEST_F(ReminderTimer, AlarmRingsOnceInItsMinuteAndAgainTheNextDay)
{
    writeBytes(AlarmListPath(), "08:05%t");
    Clock::set(At0804);
    EXPECT_EQ(run(120), QList<int>{3}) << "08:04:30 to 08:06:30";
    Clock::set(At0804.addDays(1));
    EXPECT_EQ(run(120), QList<int>{3}) << "the next day";
    EXPECT_EQ(readBytes(AlarmListPath()), QByteArray("08:05%t"))
        << "an alarm stays unless it rings once only";
}

TEST_F(ReminderTimer, OnceOnlyAlarmIsRemovedFromTheList)
{
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = MusicSettings().setAlarmOnce(true);
    struct Case {
        QByteArray before, after;
        QStringList loads;
    };
    // Removing the middle entry joins its neighbours, a sole entry leaves an empty file, and
    // removing the first entry leaves a leading "|" that loading skips.
    for (const Case &c : {Case{"08:00%t|08:05%t|09:00%t", "08:00%t|09:00%t", {"08:00", "09:00"}},
                          Case{"08:05%t", "", {}}, Case{"08:05%t|09:00%t", "|09:00%t", {"09:00"}}}) {
        writeBytes(AlarmListPath(), c.before);
        Clock::set(QDateTime(QDate(2026, 5, 28), QTime(8, 5, 0)));
        // Each case builds a fresh timer so nothing from the previous case counts as already
        // raised.
        ReminderTimerLogic fresh;
        EXPECT_EQ(fresh.tick().showMode, 3) << c.before.constData();
        EXPECT_EQ(readBytes(AlarmListPath()), c.after) << c.before.constData();
        EXPECT_EQ(LoadReminderList(AlarmListPath()), c.loads);
    }
}

TEST_F(ReminderTimer, MemoAlertCarriesTheMemoText)
{
    writeBytes(MemoListPath(), "2026-05-28-08:05%y|2026-05-29-09:00%y");
    std::ignore = MemoTexts().write("2026-05-28-08:05", QStringLiteral("开会\r\n带上报告"));
    // 08:05:59 is still in the memo's minute.
    Clock::set(QDateTime(QDate(2026, 5, 28), QTime(8, 5, 59)));
    const ReminderTick tick = timer.tick();
    EXPECT_EQ(tick.showMode, 4);
    // The stored "\r\n" comes back as "\n" after the fixed prefix.
    EXPECT_EQ(tick.alertText, QStringLiteral("    提示说明:开会\n带上报告"));
    EXPECT_EQ(timer.alertText(), tick.alertText);
    EXPECT_EQ(readBytes(MemoListPath()), QByteArray("2026-05-28-08:05%y|2026-05-29-09:00%y"))
        << "a memo stays in its list";

    Clock::set(QDateTime(QDate(2026, 5, 29), QTime(9, 0, 0)));
    EXPECT_EQ(timer.tick().alertText, QStringLiteral("    提示说明:")) << "a memo without text";
}

// Both are due at 08:05. Only the alarm shows then, and the 08:06 memo follows one minute later.
TEST_F(ReminderTimer, AlarmAndMemoInTheSameMinuteRaiseOnlyTheAlarm)
{
    writeBytes(AlarmListPath(), "08:05%t");
    writeBytes(MemoListPath(), "2026-05-28-08:05%y|2026-05-28-08:06%y");
    Clock::set(At0804);
    EXPECT_EQ(run(120), (QList<int>{3, 4})) << "the alarm at 08:05, the memo of 08:06";
}

TEST_F(ReminderTimer, YearlyMemoIsDueEveryYear)
{
    writeBytes(MemoListPath(), "05-28-08:05%m");
    for (const int year : {2026, 2027}) {
        Clock::set(QDateTime(QDate(year, 5, 28), QTime(8, 4, 30)));
        EXPECT_EQ(run(120), QList<int>{4}) << year;
    }
}

// The clock is never moved, so the refreshes depend only on the tick count: the 60th, 120th and
// 180th ticks.
TEST_F(ReminderTimer, TrayIsRefreshedEverySixtiethTick)
{
    Clock::set(At0804);
    QList<int> refreshes;
    for (int i = 1; i <= 180; ++i)
        if (timer.tick().refreshTray)
            refreshes.append(i);
    EXPECT_EQ(refreshes, (QList<int>{60, 120, 180}));
}
