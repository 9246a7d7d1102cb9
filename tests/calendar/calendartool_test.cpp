/*
 * Drives the calendar through the sidebar shell: reminder ticks at frozen moments decide when
 * alarms and memos open the calendar on its alert page, and the tests check which entries reuse or
 * close the one calendar window. The fixture starts the shell, installs the calendar tool, sends
 * audio to a file and installs scripted dialogs. tickAt moves the frozen clock and runs one
 * reminder tick by hand, so every test sets the time itself instead of waiting on the real timer.
 * Teardown removes leftover windows, stops music and resets the clock before the shell fixture's
 * own teardown.
 */
#include "../app/shellfixture.h"
#include "support/controls.h"

#include "calendar/calendartool.h"
#include "calendar/reminderstore.h"
#include "core/gbk.h"
#include "diary/diarytool.h"
#include "windowfixture.h"

#include <QListWidget>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTabWidget>

using namespace orvo;
using namespace orvo::calendar;
using orvo::test::captionOf;
using orvo::test::readBytes;
using orvo::test::writeBytes;

namespace {

// The sidebar with the calendar installed, its clock frozen and its music on
// SDL's disk driver.
class CalendarToolTest : public orvo::test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Both variables are set before start(), so any audio the shell opens goes to audio.raw in
        // the test directory instead of a sound device.
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir.file(QStringLiteral("audio.raw"))));
        // Only the guard is kept; holding it as a member keeps the scripted dialogs installed for
        // the fixture's lifetime.
        auto [script, guard] = orvo::test::ScriptedDialogs::install();
        dialogsGuard = std::move(guard);
        start();
        installCalendarTool(*sidebar);
    }
    void TearDown() override
    {
        // Calendar windows are found by type among the top-level widgets, so any a test left open
        // are deleted even when the router no longer points at them.
        for (CalendarWindow *w : calendars())
            delete w;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("占位窗口"))
                delete w;
        // Music is stopped and the clock reset after the windows go, so no playing music or frozen
        // time carries into the next test.
        StopReminderMusic();
        Clock::reset();
        ShellTest::TearDown();
    }

    static QList<CalendarWindow *> calendars()
    {
        QList<CalendarWindow *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<CalendarWindow *>(w))
                found.append(c);
        return found;
    }
    CalendarWindow *calendar() const
    {
        // This is null when the router holds no calendar window, which the tests use to check that
        // nothing has opened.
        return qobject_cast<CalendarWindow *>(sidebar->router().window(Tool::Calendar));
    }
    template <typename T = QWidget> T *part(const char *name) const
    {
        return orvo::test::findControl<T>(calendar(), name);
    }
    QString alertTitle() const
    {
        auto *t = part<QLabel>("标签_工具标题");
        // An invisible title reads as the marker "(hidden)", so one comparison covers both the
        // shown text and no title at all.
        return t->isVisible() ? t->text() : QStringLiteral("(hidden)");
    }
    // Ticks the reminder timer at a moment.
    void tickAt(const QDate &date, const QTime &time)
    {
        Clock::set(QDateTime(date, time));
        sidebar->reminderTick();
        QApplication::processEvents();
    }

    std::unique_ptr<orvo::test::ScriptedDialogs::Guard> dialogsGuard;
};

const QDate May28(2026, 5, 28);

} // namespace

TEST_F(CalendarToolTest, DueAlarmOpensTheCalendarOnItsAlertPage)
{
    writeBytes(AlarmListPath(), "08:05%t");
    // One second before the listed minute nothing opens; at 08:05:00 the alarm fires, and later
    // ticks at 08:05:01 and 08:05:10 also ring, so matching is by minute.
    tickAt(May28, QTime(8, 4, 59));
    EXPECT_EQ(calendar(), nullptr) << "nothing is due before 08:05";

    tickAt(May28, QTime(8, 5, 0));
    ASSERT_NE(calendar(), nullptr);
    EXPECT_TRUE(calendar()->isVisible());
    EXPECT_EQ(part<QTabWidget>("选择夹_闹铃备忘录")->currentIndex(), 2);
    EXPECT_TRUE(part("外形框_背景遮掩")->isVisible());
    EXPECT_EQ(alertTitle(), QStringLiteral("闹铃提醒"));
    EXPECT_TRUE(orvo::test::isTopmost(calendar()));
    EXPECT_TRUE(sidebar->isVisible()) << "an alert leaves the sidebar as it is";

    part<QAbstractButton>("按钮_返回日历3")->click();
    tickAt(May28, QTime(8, 5, 30));
    EXPECT_EQ(alertTitle(), QStringLiteral("(hidden)")) << "one alert per minute";

    tickAt(May28.addDays(1), QTime(8, 5, 1));
    EXPECT_EQ(alertTitle(), QStringLiteral("闹铃提醒")) << "a daily alarm rings again the next day";
    EXPECT_EQ(calendars().size(), 1);
}

TEST_F(CalendarToolTest, OnceOnlyAlarmIsRemovedWhenItRings)
{
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = MusicSettings().setAlarmOnce(true);
    // Only the alarm for the current minute is dropped from the list file; the others keep their
    // order.
    writeBytes(AlarmListPath(), "08:00%t|08:05%t|09:00%t");
    tickAt(May28, QTime(8, 5, 10));
    EXPECT_EQ(gbk::decode(readBytes(AlarmListPath())), QStringLiteral("08:00%t|09:00%t"));
    EXPECT_EQ(alertTitle(), QStringLiteral("闹铃提醒"));
}

TEST_F(CalendarToolTest, MemoDueWhileClosedOpensTheAlertWithItsText)
{
    writeBytes(MemoListPath(), "2026-05-28-08:05%y");
    std::ignore = MemoTexts().write(QStringLiteral("2026-05-28-08:05"), QStringLiteral("买菜\r\n带伞"));
    tickAt(May28, QTime(8, 5, 3));
    ASSERT_NE(calendar(), nullptr);
    EXPECT_EQ(alertTitle(), QStringLiteral("备忘录提醒"));
    auto *text = part<QLabel>("标签_提醒说明");
    EXPECT_TRUE(text->isVisible());
    // The stored text uses CR LF line breaks; the alert shows it with a plain line break after a
    // fixed prefix.
    EXPECT_EQ(text->text(), QStringLiteral("    提示说明:买菜\n带伞"));
    EXPECT_TRUE(ReminderMusicPlayer().playing()) << "the memo music (the default MIDI) plays";
    EXPECT_EQ(gbk::decode(readBytes(MemoListPath())), QStringLiteral("2026-05-28-08:05%y"))
        << "memos stay listed";

    part<QAbstractButton>("按钮_返回日历3")->click();
    EXPECT_FALSE(ReminderMusicPlayer().playing());
    EXPECT_FALSE(part("外形框_背景遮掩")->isVisible());
}

TEST_F(CalendarToolTest, AlarmAndMemoInOneMinuteRaiseOnlyTheAlarm)
{
    writeBytes(AlarmListPath(), "08:05%t");
    writeBytes(MemoListPath(), "2026-05-28-08:05%y");
    // Six ticks, at seconds 0 to 50, all fall in the same minute; the alarm alert is raised and
    // the memo alert never takes its place.
    for (int second = 0; second < 60; second += 10)
        tickAt(May28, QTime(8, 5, second));
    EXPECT_EQ(alertTitle(), QStringLiteral("闹铃提醒"));
    EXPECT_FALSE(part("标签_提醒说明")->isVisible());
}

TEST_F(CalendarToolTest, OneCalendarFromEveryEntry)
{
    // Each entry (the sidebar button, the alarm button, the menu entries and a due alarm) must
    // land in the same window; the final count checks that no second calendar was made.
    child<QAbstractButton>("图形按钮_日历薄")->click();
    ASSERT_NE(calendar(), nullptr);
    EXPECT_FALSE(sidebar->isVisible()) << "the sidebar opening hides the sidebar";
    child<QAbstractButton>("图形按钮_闹铃设定")->click();
    EXPECT_EQ(part<QTabWidget>("选择夹_闹铃备忘录")->currentIndex(), 0);
    EXPECT_EQ(alertTitle(), QStringLiteral("闹铃设定"));
    sidebar->chooseMenuEntry(QStringLiteral("我的备忘录"));
    EXPECT_EQ(part<QTabWidget>("选择夹_闹铃备忘录")->currentIndex(), 1);
    sidebar->chooseMenuEntry(QStringLiteral("看日历"));
    writeBytes(AlarmListPath(), "08:05%t");
    tickAt(May28, QTime(8, 5, 0));
    EXPECT_EQ(alertTitle(), QStringLiteral("闹铃提醒"));
    settle();
    EXPECT_EQ(calendars().size(), 1);
}

TEST_F(CalendarToolTest, ClosingFollowsTheShellsRule)
{
    child<QAbstractButton>("图形按钮_日历薄")->click();
    ASSERT_NE(calendar(), nullptr);
    EXPECT_FALSE(sidebar->isVisible());
    part<QAbstractButton>("按钮_退出日历")->click();
    settle();
    EXPECT_EQ(calendar(), nullptr);
    EXPECT_TRUE(calendars().isEmpty()) << "the window is destroyed";
    EXPECT_TRUE(sidebar->isVisible()) << "a window opened from the sidebar brings it back";

    // This menu entry counts as a tray opening, so closing that window leaves the sidebar hidden
    // and clears the router's tray flag.
    sidebar->chooseMenuEntry(QStringLiteral("显示日历薄"));
    part<QAbstractButton>("图形按钮_关闭窗口")->click();
    settle();
    EXPECT_FALSE(sidebar->isVisible()) << "after a tray opening the sidebar stays hidden";
    EXPECT_FALSE(sidebar->router().openedFromTray(Tool::Calendar));
}

TEST_F(CalendarToolTest, WritingTheDiaryMinimisesTheCalendar)
{
    child<QAbstractButton>("图形按钮_日历薄")->click();
    part<QAbstractButton>("按钮_写日记")->click();
    EXPECT_TRUE(calendar()->isMinimized());
    EXPECT_TRUE(sidebar->router().isOpen(Tool::Diary));
}

TEST_F(CalendarToolTest, TrayIconIsSetAgainEveryMinute)
{
    QSystemTrayIcon *tray = sidebar->trayIcon();
    ASSERT_NE(tray, nullptr);
    const QString startTip = tray->toolTip();
    // Ticks at 10:00:01 to 10:00:59 leave the tooltip alone; the tick at 10:01:00, second zero,
    // sets the tooltip and the icon.
    for (int i = 1; i < 60; ++i)
        tickAt(May28, QTime(10, 0, 0).addSecs(i));
    EXPECT_EQ(tray->toolTip(), startTip) << "59 ticks leave the tip";
    tickAt(May28, QTime(10, 1, 0));
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Orvo工具箱1.0 随手可及的工具"));
    EXPECT_FALSE(tray->icon().isNull());
    EXPECT_EQ(calendar(), nullptr) << "nothing was due";
}
