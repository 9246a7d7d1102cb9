/*
 * Tests the reminder lists and their files under a scratch run directory. Lists are stored as one
 * line of keys joined by '|', each key followed by a marker; memo texts and music settings go to
 * GBK-encoded files that are read back through MemoTexts and MusicSettings. The page functions
 * (AddAlarm, ModifyMemo, DeleteMemo and so on) take the current items, return a ListEdit with the
 * new items or a refusal, and save the list on each accepted change, which the tests check by
 * reading the files. ViewForMode maps a mode number to what the panel shows.
 */
#include "calendar/reminderpages.h"
#include "calendar/reminderstore.h"

#include "core/gbk.h"
#include "support/testenv.h"

#include <QDir>

#include "printers.h"

#include <gtest/gtest.h>

using namespace orvo::calendar;
using orvo::test::readBytes;
using orvo::test::writeBytes;

namespace {

class ReminderFiles : public testing::Test {
protected:
    orvo::test::ScratchRunDirectory run;
    // Reads the raw file bytes, so the tests compare exactly what was written, markers included.
    QByteArray alarmFile() const { return readBytes(AlarmListPath()); }
    QByteArray memoFile() const { return readBytes(MemoListPath()); }
};

} // namespace

TEST(ReminderList, ParsesTheOneLineFormat)
{
    struct Case {
        const char *text;
        QStringList keys;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"08:00%t|12:30%t", {"08:00", "12:30"}},
        {"|08:00%t", {"08:00"}},
        {"08:00%t|", {"08:00"}},
        {"08:00%t", {"08:00"}},
        {"05-28-08:00%m|2005-05-28-08:00%y", {"05-28-08:00", "2005-05-28-08:00"}},
        {"08:00%t||09:00%t\r\n", {"08:00", "09:00"}},
    };
    // Empty pieces between or around the '|' separators are dropped, the marker after each key is
    // removed, and a trailing CR LF does not reach the last key.
    for (const Case &c : cases)
        EXPECT_EQ(ParseReminderList(QString::fromUtf8(c.text)), c.keys) << c.text;
    EXPECT_EQ(FormatReminderList({"08:00", "12:30"}, DailyMarker), QStringLiteral("08:00%t|12:30%t"));
    EXPECT_EQ(FormatReminderList({}, DailyMarker), QString());
}

TEST_F(ReminderFiles, LoadAndSaveWholeFiles)
{
    EXPECT_TRUE(LoadReminderList(AlarmListPath()).isEmpty()) << "a missing file is an empty list";
    ASSERT_TRUE(SaveReminderList({}, DailyMarker, AlarmListPath()).ok()) << "DATA is created";
    EXPECT_TRUE(QFileInfo::exists(AlarmListPath()));
    EXPECT_EQ(alarmFile(), QByteArray());

    writeBytes(AlarmListPath(), "05-28-08:00%m|2005-05-28-08:00%y|07:00%t");
    const QStringList keys = LoadReminderList(AlarmListPath());
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = SaveReminderList(keys, DailyMarker, AlarmListPath());
    // Keys loaded with %m or %y markers are saved with the marker passed in, so every key now ends
    // in %t.
    EXPECT_EQ(alarmFile(), QByteArray("05-28-08:00%t|2005-05-28-08:00%t|07:00%t"));
}

TEST_F(ReminderFiles, MemoTextsKeepLineBreaksAsOneGbkCharacter)
{
    const MemoTexts texts;
    ASSERT_TRUE(texts.write("2005-05-28-08:00", QStringLiteral("开会\r\n带上报告")).ok());
    ASSERT_TRUE(texts.write("2005-05-29-08:00", QStringLiteral("第一行\n第二行")).ok());
    const QByteArray file = readBytes(MemoTextsPath());
    EXPECT_TRUE(file.contains(orvo::gbk::encode(QStringLiteral("2005-05-28-08:00=开会")) + "\xA4\xF3" +
                              orvo::gbk::encode(QStringLiteral("带上报告"))))
        << file.toHex().constData();
    // Each line break is stored as the two bytes shown above, so a text stays on its value line
    // and the file holds only the section line and the two value lines.
    EXPECT_EQ(file.count("\r\n"), 3) << "section line and two value lines, nothing more";
    EXPECT_EQ(texts.read("2005-05-28-08:00"), QStringLiteral("开会\r\n带上报告"));
    // Both "\n" and "\r\n" in a written text come back as "\r\n".
    EXPECT_EQ(texts.read("2005-05-29-08:00"), QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(texts.read("2005-05-30-08:00"), QString());
    std::ignore = texts.remove("2005-05-28-08:00");
    EXPECT_EQ(texts.read("2005-05-28-08:00"), QString());
}

TEST_F(ReminderFiles, MusicSettingsDefaults)
{
    const MusicSettings music;
    // With nothing saved, both kinds fall back to Music.mid in the run directory's DATA folder.
    EXPECT_EQ(music.music(MusicSettings::Alarm), run.path() + QStringLiteral("/DATA/Music.mid"));
    EXPECT_EQ(music.music(MusicSettings::Memo), run.path() + QStringLiteral("/DATA/Music.mid"));
    EXPECT_FALSE(music.alarmOnce());
    std::ignore = music.setAlarmOnce(true);
    std::ignore = music.setMusic(MusicSettings::Memo, QStringLiteral("/音乐/提醒.mp3"));
    EXPECT_TRUE(music.alarmOnce());
    EXPECT_EQ(music.music(MusicSettings::Memo), QStringLiteral("/音乐/提醒.mp3"));
    const QByteArray file = readBytes(MusicSettingsPath());
    EXPECT_TRUE(file.contains("Timer_Set_Once=1")) << file.constData();
    EXPECT_TRUE(file.contains(orvo::gbk::encode(QStringLiteral("Timer_Forget=/音乐/提醒.mp3"))));
}

TEST_F(ReminderFiles, LoadingThePagesStoresNothingButTheDefaultMusic)
{
    writeBytes(AlarmListPath(), "08:00%t|12:30%t");
    writeBytes(MemoListPath(), "2005-05-28-08:00%y");
    const ReminderPagesState pages = LoadReminderPages();
    EXPECT_EQ(pages.alarms, (QStringList{"08:00", "12:30"}));
    EXPECT_EQ(pages.memos, (QStringList{"2005-05-28-08:00"}));
    EXPECT_EQ(pages.alarmMusic, DefaultMusicPath());
    EXPECT_FALSE(pages.alarmOnce);
    // The default MIDI file is written while loading, and its bytes start with the MIDI header
    // tag.
    EXPECT_TRUE(readBytes(DefaultMusicPath()).startsWith("MThd"));
}

TEST_F(ReminderFiles, AlarmPageChecksTheTimeAndSavesEveryChange)
{
    struct Refusal {
        const char *hour, *minute, *message;
    };
    for (const Refusal r : {Refusal{"24", "0", "闹铃设置错误! > 小时输入错误!"},
                            Refusal{"-1", "0", "闹铃设置错误! > 小时输入错误!"},
                            Refusal{"8", "60", "闹铃设置错误! > 分钟输入错误!"}}) {
        const ListEdit edit = AddAlarm({"07:00"}, r.hour, r.minute);
        ASSERT_TRUE(edit.refusal.has_value()) << r.hour << ":" << r.minute;
        EXPECT_EQ(*edit.refusal, (PageMessage{QString::fromUtf8(r.message), QStringLiteral("设置错误")}));
        EXPECT_EQ(edit.items, QStringList{"07:00"});
        // The alarm file is never created by a refused edit, since no earlier step in this test
        // saved it.
        EXPECT_FALSE(QFileInfo::exists(AlarmListPath())) << "a refusal writes nothing";
    }

    ListEdit edit = AddAlarm({}, "x", "5");
    // Hour and minute are written with two digits, so "x" and "5" give "00:05", and "8" with "0"
    // later gives "08:00".
    EXPECT_EQ(edit.items, QStringList{"00:05"}) << "a text that is no number counts as 0";
    edit = AddAlarm(edit.items, "8", "0");
    edit = AddAlarm(edit.items, "08", "00");
    EXPECT_EQ(alarmFile(), QByteArray("00:05%t|08:00%t|08:00%t")) << "duplicates are kept, nothing sorted";

    edit = ModifyAlarm(edit.items, 0, "23", "59");
    EXPECT_EQ(alarmFile(), QByteArray("23:59%t|08:00%t|08:00%t"));
    // An index of -1 stands for no selected row and leaves the items as they were.
    edit = ModifyAlarm(edit.items, -1, "12", "00");
    EXPECT_EQ(edit.items, (QStringList{"23:59", "08:00", "08:00"})) << "no selection, no change";
    edit = DeleteAlarm(edit.items, 1);
    EXPECT_EQ(alarmFile(), QByteArray("23:59%t|08:00%t"));
    EXPECT_EQ(AlarmFieldsOf("23:59").hour, QStringLiteral("23"));
    EXPECT_EQ(AlarmFieldsOf("23:59").minute, QStringLiteral("59"));
}

TEST(TimeBoxes, UpAndDownWrap)
{
    // An empty box counts as 0, so stepping down wraps to the maximum; results carry no leading
    // zero, so "07" up gives "8".
    EXPECT_EQ(StepTimeBox(QString(), -1, 59), QStringLiteral("59"));
    EXPECT_EQ(StepTimeBox("23", +1, 23), QStringLiteral("0"));
    EXPECT_EQ(StepTimeBox("07", +1, 23), QStringLiteral("8"));
    EXPECT_EQ(StepTimeBox("0", -1, 23), QStringLiteral("23"));
}

TEST_F(ReminderFiles, MemoPageMovesTextsWithTheirMemos)
{
    const QDate day(2005, 5, 28);
    const ListEdit refused = AddMemo({}, day, "8", "75", "x");
    ASSERT_TRUE(refused.refusal.has_value());
    EXPECT_EQ(refused.refusal->text, QStringLiteral("备忘录设置错误! > 分钟输入错误!"));
    EXPECT_EQ(AddMemo({}, day, "25", "0", "x").refusal->text,
              QStringLiteral("备忘录设置错误! > 小时输入错误!"));

    ListEdit edit = AddMemo({}, day, "8", "0", QStringLiteral("开会\n带上报告"));
    // The key is the chosen date with the time, and the list file carries the memo marker %y.
    EXPECT_EQ(memoFile(), QByteArray("2005-05-28-08:00%y"));
    const MemoFields fields = MemoFieldsOf(edit.items[0]);
    EXPECT_EQ(fields.text, QStringLiteral("开会\n带上报告"));
    EXPECT_EQ(fields.date, day);
    EXPECT_EQ(fields.hour, QStringLiteral("08"));
    EXPECT_EQ(fields.minute, QStringLiteral("00"));

    edit = ModifyMemo(edit.items, 0, QDate(2005, 6, 1), "9", "30", QStringLiteral("改到六月"));
    // Modifying a memo changes its key, so its text is stored under the new key and removed from
    // the old one.
    EXPECT_EQ(memoFile(), QByteArray("2005-06-01-09:30%y"));
    EXPECT_EQ(MemoTexts().read("2005-06-01-09:30"), QStringLiteral("改到六月"));
    EXPECT_EQ(MemoTexts().read("2005-05-28-08:00"), QString()) << "the old key's text is gone";

    edit = DeleteMemo(edit.items, 0);
    // Deleting the memo also removes its text and sets clearMemoText on the returned edit.
    EXPECT_TRUE(edit.clearMemoText);
    EXPECT_EQ(memoFile(), QByteArray());
    EXPECT_EQ(MemoTexts().read("2005-06-01-09:30"), QString());
}

TEST_F(ReminderFiles, EqualMemoKeysShareOneTextUntilTheLastGoes)
{
    const QDate day(2005, 5, 28);
    ListEdit edit = AddMemo({}, day, "8", "0", QStringLiteral("第一次"));
    edit = AddMemo(edit.items, day, "8", "0", QStringLiteral("第二次"));
    EXPECT_EQ(memoFile(), QByteArray("2005-05-28-08:00%y|2005-05-28-08:00%y"));
    EXPECT_EQ(MemoTexts().read("2005-05-28-08:00"), QStringLiteral("第二次")) << "the last one written";
    // The text is removed only when no remaining memo has the same key.
    edit = DeleteMemo(edit.items, 0);
    EXPECT_EQ(MemoTexts().read("2005-05-28-08:00"), QStringLiteral("第二次"))
        << "the other memo keeps its text";
    edit = DeleteMemo(edit.items, 0);
    EXPECT_EQ(MemoTexts().read("2005-05-28-08:00"), QString());
}

TEST(CalendarModes, WhatEachModeShows)
{
    // Mode 0 shows no panel. Modes 3 and 4 both use the alert page, but only mode 4 shows the
    // passed text and plays the memo music.
    EXPECT_FALSE(ViewForMode(0).showPanel);
    const CalendarModeView memoPage = ViewForMode(2);
    EXPECT_EQ(memoPage.page, PanelPage::Memo);
    EXPECT_EQ(memoPage.title, QStringLiteral("备忘录"));
    EXPECT_TRUE(memoPage.memoDateFromCalendar);
    const CalendarModeView alarm = ViewForMode(3, QStringLiteral("ignored"));
    EXPECT_EQ(alarm.page, PanelPage::Alert);
    EXPECT_EQ(alarm.title, QStringLiteral("闹铃提醒"));
    EXPECT_FALSE(alarm.showAlertText);
    EXPECT_TRUE(alarm.alertText.isEmpty());
    EXPECT_EQ(alarm.musicKind, MusicSettings::Alarm);
    const CalendarModeView memo = ViewForMode(4, QStringLiteral("    提示说明:开会"));
    EXPECT_EQ(memo.title, QStringLiteral("备忘录提醒"));
    EXPECT_TRUE(memo.showAlertText);
    EXPECT_EQ(memo.alertText, QStringLiteral("    提示说明:开会"));
    EXPECT_EQ(memo.musicKind, MusicSettings::Memo);
}
