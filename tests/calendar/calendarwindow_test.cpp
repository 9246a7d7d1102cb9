/*
 * Checks the calendar window on its own: the fixed layout of its controls, the month grid and its
 * colours, how the year, month and day boxes and the arrow buttons pick the shown date, the alarm
 * and memo pages with their list files, text store and music settings, and the alert modes. Each
 * test builds a fresh window with open() and drives it by object name, by setting box texts,
 * clicking buttons and sending key or mouse events. The expected dates assume the fixture's frozen
 * clock at 2026-05-28 09:05:07. The fixture scripts and records the dialogs, so refusals and file
 * choosers are checked without user input.
 */
#include "calendar/daybutton.h"
#include "calendar/lunarline.h"
#include "calendar/reminderstore.h"
#include "core/gbk.h"
#include "core/inifile.h"
#include "support/controls.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

using namespace orvo;
using namespace orvo::calendar;
using orvo::test::captionOf;
using orvo::test::isTopmost;
using orvo::test::readBytes;

namespace {

class CalendarWindowTest : public orvo::test::CalendarFixture {
protected:
    // Replaces any window from an earlier open() in the same test, shows the new one and processes
    // events so pending show and layout events are handled before the checks.
    CalendarWindow &open()
    {
        window = std::make_unique<CalendarWindow>();
        window->show();
        QApplication::processEvents();
        return *window;
    }
    // Destroying the window also stops reminder music, which ShowCalendarModes checks after each
    // reset.
    void TearDown() override { window.reset(); }

    template <typename T = QWidget> T *child(const char *name) const
    {
        return orvo::test::findControl<T>(window.get(), name);
    }
    void click(const char *name) const { child<QAbstractButton>(name)->click(); }
    // setText changes the box without key events; the window's change handling still runs, and the
    // date and music tests depend on that.
    void type(const char *box, const QString &text) const { child<QLineEdit>(box)->setText(text); }
    void selectDate(int year, int month, int day) const
    {
        type("编辑框1", QString::number(year));
        type("编辑框2", QString::number(month));
        type("编辑框3", QString::number(day));
    }
    QString boxes() const
    {
        // Joins the three boxes as the window shows them, without zero padding, e.g. "2026-5-28".
        return captionOf(child("编辑框1")) + '-' + captionOf(child("编辑框2")) + '-' +
               captionOf(child("编辑框3"));
    }
    QString lunarLine() const { return captionOf(child("标签_日期说明")); }
    QString title() const
    {
        auto *t = child<QLabel>("标签_工具标题");
        return t->isVisible() ? t->text() : QStringLiteral("(hidden)");
    }
    bool panelShown() const
    {
        auto *panel = child("外形框_背景遮掩");
        // The panel counts as shown only when it is both visible and enabled, because returning to
        // the calendar hides it and disables it.
        return panel->isVisible() && panel->isEnabled();
    }
    int page() const { return child<QTabWidget>("选择夹_闹铃备忘录")->currentIndex(); }
    QStringList listItems(const char *name) const
    {
        QStringList items;
        auto *list = child<QListWidget>(name);
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    static QString fileText(const QString &path) { return gbk::decode(readBytes(path)); }
    static QString musicSetting(const char *key)
    {
        // A missing key reads as "-", so a stored empty value and an absent key give different
        // results.
        return IniFile(MusicSettingsPath())
            .read(QStringLiteral("Music"), QString::fromUtf8(key), QStringLiteral("-"));
    }

    std::unique_ptr<CalendarWindow> window;
};

// A null caption means only the control's place is checked.
struct Control {
    const char *name;
    QRect place; // within the window, or the canvas that holds it
    const char *caption;
};

// Controls whose exact rectangle is checked; the seven header labels step 56 pixels from x = 2 (2,
// 58, 114 … 338), the same columns the day buttons use.
const Control Controls[] = {
    {"编辑框1", {339, 77, 37, 14}, nullptr},
    {"标签_年", {392, 77, 16, 14}, "年"},
    {"编辑框2", {427, 77, 22, 14}, nullptr},
    {"标签_月", {465, 77, 16, 14}, "月"},
    {"编辑框3", {500, 77, 20, 14}, nullptr},
    {"标签_日", {535, 77, 15, 14}, "日"},
    {"按钮_回到今天", {551, 75, 61, 20}, "回到今天"},
    {"画板_日历", {271, 99, 395, 301}, nullptr},
    {"标签_日历头背景", {2, 1, 389, 26}, nullptr},
    {"标签_七", {2, 1, 55, 26}, "日"},
    {"标签_一", {58, 1, 55, 26}, "一"},
    {"标签_儿", {114, 1, 55, 26}, "二"},
    {"标签_三", {170, 1, 55, 26}, "三"},
    {"标签_四", {226, 1, 55, 26}, "四"},
    {"标签_五", {282, 1, 55, 26}, "五"},
    {"标签_六", {338, 1, 55, 26}, "六"},
    {"标签_日期说明", {265, 400, 407, 27}, nullptr},
    {"画板_时钟", {33, 207, 191, 192}, nullptr},
    {"标签_时间显示", {39, 399, 169, 27}, nullptr},
    {"标签_工具标题", {320, 72, 295, 26}, nullptr},
    {"外形框_背景遮掩", {265, 97, 407, 330}, nullptr},
};

// Controls checked by caption alone, including the time boxes' starting texts: 8 and 0 on the memo
// page, empty on the alarm page.
const std::pair<const char *, const char *> Captions[] = {
    {"按钮_设定闹铃", "设定闹铃"},
    {"按钮_备忘录", "备忘录"},
    {"按钮_写日记", "写日记"},
    {"按钮_退出日历", "退出日历"},
    {"选择框_是否闹铃提示一次", "闹铃只提示一次"},
    {"按钮_修改", "修改"},
    {"按钮_添加", "添加"},
    {"按钮_删除", "删除"},
    {"标签13", "设置音乐:"},
    {"按钮_提示音乐选择", "..."},
    {"按钮_返回日历", "返回日历"},
    {"标签11", "日期:"},
    {"编辑框_闹铃小时1", "8"},
    {"编辑框_闹铃分钟1", "0"},
    {"按钮_写日记4", "修改"},
    {"按钮_写日记5", "添加"},
    {"按钮_写日记6", "删除"},
    {"标签12", "设置音乐:"},
    {"按钮_提示音乐选择2", "..."},
    {"按钮_返回日历2", "返回日历"},
    {"按钮_返回日历3", "好的! 我已经知道了!!!"},
    {"编辑框_闹铃小时", ""},
    {"编辑框_闹铃分钟", ""},
};

} // namespace

TEST_F(CalendarWindowTest, ControlsAtTheirPlaces)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("日历"));
    EXPECT_EQ(window->size(), QSize(689, 445));
    for (const Control &c : Controls) {
        QWidget *w = child(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.place) << c.name;
        if (c.caption) {
            EXPECT_EQ(captionOf(w), QString::fromUtf8(c.caption)) << c.name;
        }
    }
    for (auto [name, caption] : Captions)
        EXPECT_EQ(captionOf(child(name)), QString::fromUtf8(caption)) << name;
    // The acknowledge button carries a tooltip separate from its caption and is a child of the
    // picture box rather than of the window.
    EXPECT_EQ(child("按钮_返回日历3")->toolTip(), QStringLiteral("我已经知道了"));
    EXPECT_EQ(child("按钮_返回日历3")->parentWidget(), child("图片框_闹铃"));
    EXPECT_EQ(child("标签_日期底")->size(), QSize(57, 46));
    EXPECT_FALSE(child("标签_工具标题")->isVisible());
    EXPECT_FALSE(child("外形框_背景遮掩")->isVisible());

    for (const char *name : {"图形按钮_最小化", "图形按钮_关闭窗口"}) {
        QWidget *w = child(name);
        EXPECT_GT(w->x(), 600) << name << " sits at the top right";
        EXPECT_LT(w->y(), 20) << name;
    }
    for (const char *arrow :
         {"按钮_前一年", "按钮_后一年", "按钮_前一月", "后一月", "按钮_前一日", "按钮_后一日"})
        EXPECT_FALSE(child<QAbstractButton>(arrow)->icon().isNull()) << arrow << " shows its triangle";
    for (const char *name : {"按钮_播放提示音乐", "按钮_停止播放", "按钮_播放提示音乐2", "按钮_停止播放2"})
        EXPECT_FALSE(child<QAbstractButton>(name)->icon().isNull()) << name;
    // The window's one-second timer drives the clock display.
    auto *clock = window->findChild<QTimer *>(QStringLiteral("时钟"));
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->isActive());
    EXPECT_EQ(clock->interval(), 1000);
}

TEST_F(CalendarWindowTest, ThirtyOneDayButtonsFoundByTheirTags)
{
    open();
    // All 31 day buttons share one object name, so each is reached through dayButton(tag), and its
    // tag, text, size and parent are checked.
    const QList<DayButton *> days = window->findChildren<DayButton *>(QStringLiteral("按钮_日"));
    ASSERT_EQ(days.size(), 31);
    for (int tag = 1; tag <= 31; ++tag) {
        DayButton *b = window->dayButton(tag);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->tag(), tag);
        EXPECT_EQ(b->text(), QString::number(tag));
        EXPECT_EQ(b->size(), QSize(55, 44));
        EXPECT_EQ(b->parentWidget(), child("画板_日历"));
        EXPECT_TRUE(b->font().families().contains(QStringLiteral("Arial Black"))) << tag;
    }
    EXPECT_EQ(window->dayButton(1), child("按钮_日")) << "day 1 is the form's own button";
}

TEST_F(CalendarWindowTest, OpensOnTodayWithItsLunarLine)
{
    open();
    EXPECT_EQ(boxes(), QStringLiteral("2026-5-28"));
    EXPECT_EQ(window->selectedDate(), QDate(2026, 5, 28));
    EXPECT_EQ(lunarLine(), FormatLunarLine(QDate(2026, 5, 28)));
    // The time label pads each field to two digits, with spaced colons.
    EXPECT_EQ(captionOf(child("标签_时间显示")), QStringLiteral("09 : 05 : 07"));
}

namespace {
// places gives the top left of chosen days in the canvas; the other days are only checked for
// visibility against visibleDays.
struct GridCase {
    QDate date;
    int visibleDays;
    std::vector<std::pair<int, QPoint>> places; // day -> top left in the canvas
};
// Columns run Sunday to Saturday at x = 2 + 56 × weekday, and rows at y = 29 + 45 × row: 1 August
// 2026, a Saturday, sits at (338, 29), and the 30th, in the sixth row, at (2, 254). February 2026
// starts on a Sunday and fills exactly four rows.
const GridCase GridCases[] = {
    // August 2026: 31 days from a Saturday, six rows.
    {QDate(2026, 8, 15), 31, {{1, {338, 29}}, {2, {2, 74}}, {8, {338, 74}}, {30, {2, 254}}, {31, {58, 254}}}},
    {QDate(2024, 2, 10), 29, {{1, {226, 29}}, {29, {226, 209}}}},
    {QDate(2025, 2, 10), 28, {{1, {338, 29}}, {28, {282, 209}}}},
    {QDate(2026, 2, 1), 28, {{1, {2, 29}}, {28, {338, 164}}}}, // four rows
};
} // namespace

TEST_F(CalendarWindowTest, GridShowsTheMonthOfTheBoxes)
{
    open();
    for (const GridCase &c : GridCases) {
        selectDate(c.date.year(), c.date.month(), c.date.day());
        ASSERT_EQ(window->selectedDate(), c.date);
        // Days past the month's length are hidden, so buttons 29 to 31 are hidden in a 28-day
        // February.
        for (int day = 1; day <= 31; ++day)
            EXPECT_EQ(window->dayButton(day)->isVisible(), day <= c.visibleDays)
                << c.date.toString(Qt::ISODate).toStdString() << " day " << day;
        for (auto [day, place] : c.places)
            EXPECT_EQ(window->dayButton(day)->pos(), place)
                << c.date.toString(Qt::ISODate).toStdString() << " day " << day;
    }
}

TEST_F(CalendarWindowTest, WeekendsRedAndTheSelectedDayFramedInOrange)
{
    open();
    selectDate(2026, 8, 12); // a Wednesday
    const QColor red(255, 0, 0), darkRed(128, 0, 0), orange(255, 128, 0);
    // With 12 August 2026 selected, day 1 is a Saturday, 2 a Sunday and 3 a Monday.
    const DayButton::Colours saturday = window->dayButton(1)->colours();
    const DayButton::Colours sunday = window->dayButton(2)->colours();
    const DayButton::Colours monday = window->dayButton(3)->colours();
    const DayButton::Colours selected = window->dayButton(12)->colours();
    for (const auto &weekend : {saturday, sunday}) {
        EXPECT_EQ(weekend.idleText, red);
        EXPECT_EQ(weekend.hoverText, red);
        EXPECT_EQ(weekend.focusText, red);
        EXPECT_EQ(weekend.idleBackground, QColor(Qt::white));
    }
    EXPECT_EQ(monday.idleText, QColor(Qt::black));
    EXPECT_EQ(monday.focusBackground, QColor(Qt::white));
    EXPECT_EQ(selected.idleText, darkRed);
    EXPECT_EQ(selected.focusText, darkRed);
    EXPECT_EQ(selected.hoverText, QColor(Qt::black)) << "the mouse-over colour stays the weekday's";
    EXPECT_EQ(selected.idleBackground, orange);
    EXPECT_EQ(selected.focusBackground, orange);
    EXPECT_EQ(window->dayButton(12)->backgroundColour(), orange);
    // The date underlay sits one pixel up and to the left of the selected button, framing it.
    EXPECT_EQ(child("标签_日期底")->pos(), window->dayButton(12)->pos() - QPoint(1, 1));

    // Moving the selection gives the old day its own colours back.
    type("编辑框3", "15");
    EXPECT_EQ(window->dayButton(12)->colours().idleText, QColor(Qt::black));
    EXPECT_EQ(window->dayButton(15)->colours().idleText, darkRed) << "a selected Saturday is dark red too";
}

TEST_F(CalendarWindowTest, TextsThatFormNoDateKeepTheLastMonthShown)
{
    open();
    selectDate(2024, 2, 29);
    // Month 13 forms no date, so the selection stays at 29 February 2024 and day 30 stays hidden.
    type("编辑框2", "13");
    EXPECT_EQ(window->selectedDate(), QDate(2024, 2, 29));
    EXPECT_FALSE(window->dayButton(30)->isVisible());
    type("编辑框1", "abc");
    EXPECT_EQ(window->selectedDate(), QDate(2024, 2, 29));
    type("编辑框2", "2");
    // Month 2 with year 2025 would be 29 February in a common year, so the day box is rewritten to
    // 28.
    type("编辑框1", "2025");
    EXPECT_EQ(boxes(), QStringLiteral("2025-2-28")) << "29 February into a common year ends on the 28th";
    EXPECT_EQ(window->selectedDate(), QDate(2025, 2, 28));
}

namespace {
struct StepCase {
    QDate start;
    const char *arrow;
    const char *boxesAfter;
    QDate shown;
};
// Day arrows wrap inside the month (forward from 31 January gives 1 January), and month arrows
// wrap inside the year (forward from December gives January of the same year). A month step onto a
// shorter month clamps the day, so 31 March becomes 29 or 28 February.
const StepCase StepCases[] = {
    {QDate(2024, 3, 31), "按钮_前一月", "2024-2-29", QDate(2024, 2, 29)},
    {QDate(2025, 3, 31), "按钮_前一月", "2025-2-28", QDate(2025, 2, 28)},
    {QDate(2026, 1, 31), "按钮_后一日", "2026-1-1", QDate(2026, 1, 1)},
    {QDate(2026, 1, 1), "按钮_前一日", "2026-1-31", QDate(2026, 1, 31)},
    {QDate(2026, 12, 5), "后一月", "2026-1-5", QDate(2026, 1, 5)},
    {QDate(2026, 1, 5), "按钮_前一月", "2026-12-5", QDate(2026, 12, 5)},
    {QDate(2026, 5, 28), "按钮_后一年", "2027-5-28", QDate(2027, 5, 28)},
    {QDate(2026, 5, 28), "按钮_前一年", "2025-5-28", QDate(2025, 5, 28)},
    {QDate(2026, 2, 28), "按钮_后一日", "2026-2-1", QDate(2026, 2, 1)},
};
} // namespace

TEST_F(CalendarWindowTest, ArrowButtonsStepTheBoxes)
{
    open();
    for (const StepCase &c : StepCases) {
        selectDate(c.start.year(), c.start.month(), c.start.day());
        click(c.arrow);
        EXPECT_EQ(boxes(), QString::fromUtf8(c.boxesAfter))
            << c.arrow << " from " << c.start.toString().toStdString();
        EXPECT_EQ(window->selectedDate(), c.shown) << c.arrow;
        EXPECT_EQ(lunarLine(), FormatLunarLine(c.shown)) << "a step sets the lunar line";
        // The day stepped to also takes the orange background of the selected day.
        EXPECT_EQ(window->dayButton(c.shown.day())->colours().idleBackground, QColor(255, 128, 0)) << c.arrow;
    }
}

TEST_F(CalendarWindowTest, DaysSelectAndHoverShowsTheirLunarLine)
{
    open();
    selectDate(2027, 2, 1);
    const QString before = lunarLine();
    // A click selects the day and rewrites the day box.
    window->dayButton(6)->click();
    EXPECT_EQ(captionOf(child("编辑框3")), QStringLiteral("6"));
    EXPECT_EQ(window->selectedDate(), QDate(2027, 2, 6));
    EXPECT_EQ(lunarLine(), before) << "choosing a day leaves the line alone";

    DayButton *tenth = window->dayButton(10);
    // A synthetic move over the tenth day, with no button pressed, shows that day's lunar line
    // without selecting it.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), tenth->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tenth, &move);
    EXPECT_EQ(lunarLine(), FormatLunarLine(QDate(2027, 2, 10)));

    click("按钮_回到今天");
    EXPECT_EQ(boxes(), QStringLiteral("2026-5-28"));
    EXPECT_EQ(lunarLine(), FormatLunarLine(QDate(2026, 5, 28)));
}

TEST_F(CalendarWindowTest, ClockFollowsTheTimer)
{
    open();
    Clock::set(QDateTime(QDate(2026, 5, 28), QTime(15, 30, 0)));
    // DrawClock is called directly to redraw at once; the second frozen time is then left for the
    // timer, which gets up to three seconds.
    window->DrawClock();
    EXPECT_EQ(captionOf(child("标签_时间显示")), QStringLiteral("15 : 30 : 00"));
    Clock::set(QDateTime(QDate(2026, 5, 28), QTime(9, 5, 7)));
    QElapsedTimer waited;
    waited.start();
    while (captionOf(child("标签_时间显示")) != QStringLiteral("09 : 05 : 07") && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(captionOf(child("标签_时间显示")), QStringLiteral("09 : 05 : 07"))
        << "the 1000 ms timer redraws";
}

TEST_F(CalendarWindowTest, AlarmPageAddsModifiesAndDeletes)
{
    open();
    click("按钮_设定闹铃");
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(title(), QStringLiteral("闹铃设定"));

    // Hour 24 and minute 60 are each refused with a warning, and since the fixture records every
    // dialog, both refusals appear in order.
    type("编辑框_闹铃小时", "24");
    type("编辑框_闹铃分钟", "0");
    click("按钮_添加");
    type("编辑框_闹铃小时", "8");
    type("编辑框_闹铃分钟", "60");
    click("按钮_添加");
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("warn"));
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("闹铃设置错误! > 小时输入错误!"));
    EXPECT_EQ(dialogs->shown[0].title, QStringLiteral("设置错误"));
    EXPECT_EQ(dialogs->shown[1].text, QStringLiteral("闹铃设置错误! > 分钟输入错误!"));
    EXPECT_TRUE(listItems("列表框_闹铃时间").isEmpty());
    EXPECT_FALSE(QFile::exists(AlarmListPath())) << "a refusal writes nothing";

    // The hour box still holds 8 from the refused attempt, so only the minute changes to make
    // 08:05.
    type("编辑框_闹铃分钟", "5");
    click("按钮_添加");
    type("编辑框_闹铃小时", "12");
    type("编辑框_闹铃分钟", "30");
    click("按钮_添加");
    EXPECT_EQ(listItems("列表框_闹铃时间"), QStringList({"08:05", "12:30"}));
    // The list file holds HH:MM entries, each ending in %t and joined by '|'; it is read back
    // through the GBK decoder.
    EXPECT_EQ(fileText(AlarmListPath()), QStringLiteral("08:05%t|12:30%t"));

    // Selecting a row fills the boxes with the zero-padded hour and minute; 按钮_修改 then rewrites
    // that row in place, and 12:30 stays second.
    child<QListWidget>("列表框_闹铃时间")->setCurrentRow(0);
    EXPECT_EQ(captionOf(child("编辑框_闹铃小时")), QStringLiteral("08"));
    EXPECT_EQ(captionOf(child("编辑框_闹铃分钟")), QStringLiteral("05"));
    type("编辑框_闹铃小时", "9");
    type("编辑框_闹铃分钟", "0");
    click("按钮_修改");
    EXPECT_EQ(fileText(AlarmListPath()), QStringLiteral("09:00%t|12:30%t"));

    child<QListWidget>("列表框_闹铃时间")->setCurrentRow(1);
    // Deleting removes the current row from both the list and the file.
    click("按钮_删除");
    EXPECT_EQ(listItems("列表框_闹铃时间"), QStringList({"09:00"}));
    EXPECT_EQ(fileText(AlarmListPath()), QStringLiteral("09:00%t"));

    click("按钮_返回日历");
    EXPECT_FALSE(child("外形框_背景遮掩")->isVisible());
    EXPECT_FALSE(child("外形框_背景遮掩")->isEnabled());
    EXPECT_EQ(title(), QStringLiteral("(hidden)"));
}

TEST_F(CalendarWindowTest, UpAndDownStepTheTimeBoxesRound)
{
    open();
    // Sends one key press straight to the box and returns the box's caption afterwards.
    const auto press = [this](const char *box, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(child(box), &event);
        return captionOf(child(box));
    };
    type("编辑框_闹铃小时", "23");
    // Hours wrap between 23 and 0 and minutes between 59 and 0. An empty box reads as zero, so
    // Down gives 59, and results are written without zero padding (07 up gives 8).
    EXPECT_EQ(press("编辑框_闹铃小时", Qt::Key_Up), QStringLiteral("0"));
    EXPECT_EQ(press("编辑框_闹铃小时", Qt::Key_Down), QStringLiteral("23"));
    type("编辑框_闹铃分钟", "");
    EXPECT_EQ(press("编辑框_闹铃分钟", Qt::Key_Down), QStringLiteral("59"));
    type("编辑框_闹铃分钟", "07");
    EXPECT_EQ(press("编辑框_闹铃分钟", Qt::Key_Up), QStringLiteral("8"));
    type("编辑框_闹铃分钟1", "59");
    EXPECT_EQ(press("编辑框_闹铃分钟1", Qt::Key_Up), QStringLiteral("0"));
    type("编辑框_闹铃小时", "12");
    EXPECT_EQ(press("编辑框_闹铃小时", Qt::Key_Left), QStringLiteral("12")) << "other keys edit as usual";
}

TEST_F(CalendarWindowTest, MemoPageKeepsTextsWithTheirKeys)
{
    open();
    selectDate(2026, 6, 1);
    click("按钮_备忘录");
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(title(), QStringLiteral("备忘录"));
    EXPECT_EQ(child<QDateEdit>("日期框_备忘录")->date(), QDate(2026, 6, 1))
        << "the memo date is the calendar's";

    // Minute 75 is refused with a warning before anything is stored.
    type("编辑框_闹铃分钟1", "75");
    click("按钮_写日记5");
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("备忘录设置错误! > 分钟输入错误!"));
    EXPECT_EQ(dialogs->shown[0].title, QStringLiteral("设置错误"));

    type("编辑框_闹铃分钟1", "0");
    child<QPlainTextEdit>("编辑框_备忘修改")->setPlainText(QStringLiteral("买菜\n带伞"));
    click("按钮_写日记5");
    // Memo keys are the date and time as yyyy-MM-dd-HH:mm, and the list file adds %y to each key.
    // The text is stored under the key with CR LF line breaks.
    EXPECT_EQ(listItems("列表框_备忘录"), QStringList({"2026-06-01-08:00"}));
    EXPECT_EQ(fileText(MemoListPath()), QStringLiteral("2026-06-01-08:00%y"));
    EXPECT_EQ(MemoTexts().read(QStringLiteral("2026-06-01-08:00")), QStringLiteral("买菜\r\n带伞"));

    // Selecting a memo fills the page from its key and text.
    child<QPlainTextEdit>("编辑框_备忘修改")->clear();
    // The page is scrambled first, so the checks below pass only if choosing the row refills the
    // date, time and text from the stored memo.
    child<QDateEdit>("日期框_备忘录")->setDate(QDate(2030, 1, 1));
    child<QListWidget>("列表框_备忘录")->clearSelection();
    child<QListWidget>("列表框_备忘录")->setCurrentRow(0);
    EXPECT_EQ(child<QPlainTextEdit>("编辑框_备忘修改")->toPlainText(), QStringLiteral("买菜\n带伞"));
    EXPECT_EQ(child<QDateEdit>("日期框_备忘录")->date(), QDate(2026, 6, 1));
    EXPECT_EQ(captionOf(child("编辑框_闹铃小时1")), QStringLiteral("08"));
    EXPECT_EQ(captionOf(child("编辑框_闹铃分钟1")), QStringLiteral("00"));

    type("编辑框_闹铃小时1", "9");
    type("编辑框_闹铃分钟1", "30");
    // Modifying rewrites the selected entry under the new time, and its text moves with it.
    click("按钮_写日记4");
    EXPECT_EQ(listItems("列表框_备忘录"), QStringList({"2026-06-01-09:30"}));
    EXPECT_EQ(MemoTexts().read(QStringLiteral("2026-06-01-08:00")), QString())
        << "the old key's text is gone";
    EXPECT_EQ(MemoTexts().read(QStringLiteral("2026-06-01-09:30")), QStringLiteral("买菜\r\n带伞"));

    // Deleting the last memo leaves an empty list file and clears both the editor and the stored
    // text.
    click("按钮_写日记6");
    EXPECT_TRUE(listItems("列表框_备忘录").isEmpty());
    EXPECT_EQ(fileText(MemoListPath()), QString());
    EXPECT_TRUE(child<QPlainTextEdit>("编辑框_备忘修改")->toPlainText().isEmpty());
    EXPECT_EQ(MemoTexts().read(QStringLiteral("2026-06-01-09:30")), QString());

    click("按钮_返回日历2");
    EXPECT_FALSE(child("外形框_背景遮掩")->isVisible());
}

TEST_F(CalendarWindowTest, LoadsTheListsAndMusicSettings)
{
    orvo::test::writeBytes(AlarmListPath(), "08:00%t|12:30%t");
    orvo::test::writeBytes(MemoListPath(), "2026-06-01-08:00%y");
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = MusicSettings().setAlarmOnce(true);
    open();
    EXPECT_EQ(listItems("列表框_闹铃时间"), QStringList({"08:00", "12:30"}));
    EXPECT_EQ(listItems("列表框_备忘录"), QStringList({"2026-06-01-08:00"}));
    EXPECT_TRUE(child<QCheckBox>("选择框_是否闹铃提示一次")->isChecked());
    // With no music stored, both music boxes show the default path, and opening the window writes
    // that path to both keys.
    EXPECT_EQ(captionOf(child("编辑框_提示音乐2")), DefaultMusicPath());
    EXPECT_EQ(captionOf(child("编辑框_提示音乐")), DefaultMusicPath());
    EXPECT_EQ(musicSetting("Timer_Set"), DefaultMusicPath()) << "the first opening stores both musics";
    EXPECT_EQ(musicSetting("Timer_Forget"), DefaultMusicPath());
    EXPECT_TRUE(QFile::exists(DefaultMusicPath()));

    click("按钮_设定闹铃");
    // Each click on the once-only box is written at once, as 0 or 1.
    child<QCheckBox>("选择框_是否闹铃提示一次")->click();
    EXPECT_EQ(musicSetting("Timer_Set_Once"), QStringLiteral("0"));
    child<QCheckBox>("选择框_是否闹铃提示一次")->click();
    EXPECT_EQ(musicSetting("Timer_Set_Once"), QStringLiteral("1"));
}

TEST_F(CalendarWindowTest, MusicChoosersWriteTheSettings)
{
    open();
    const QString ring = dir.file(QStringLiteral("铃声.wav"));
    // One scripted path is queued: the first chooser takes it, and the second finds none and
    // counts as cancelled; both dialogs are still recorded.
    dialogs->paths = {ring};
    click("按钮_设定闹铃");
    click("按钮_提示音乐选择");
    click("按钮_备忘录");
    click("按钮_提示音乐选择2"); // cancelled
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].title, QStringLiteral("请选择提示时播放的音乐"));
    EXPECT_EQ(captionOf(child("编辑框_提示音乐2")), ring);
    EXPECT_EQ(musicSetting("Timer_Set"), ring);
    EXPECT_EQ(musicSetting("Timer_Forget"), DefaultMusicPath()) << "cancelling changes nothing";

    type("编辑框_提示音乐", "D:/music/memo.mp3");
    EXPECT_EQ(musicSetting("Timer_Forget"), QStringLiteral("D:/music/memo.mp3"))
        << "typing is stored at once";
}

TEST_F(CalendarWindowTest, PlayAndStopButtons)
{
    // Both music settings point at the fixture's tone before the window opens and reads them.
    useToneForBothMusics();
    open();
    click("按钮_设定闹铃");
    click("按钮_播放提示音乐");
    // Each page has its own play and stop pair, and both pairs drive the one reminder player.
    EXPECT_TRUE(ReminderMusicPlayer().playing());
    click("按钮_停止播放");
    EXPECT_FALSE(ReminderMusicPlayer().playing());
    click("按钮_备忘录");
    click("按钮_播放提示音乐2");
    EXPECT_TRUE(ReminderMusicPlayer().playing());
    click("按钮_停止播放2");
    EXPECT_FALSE(ReminderMusicPlayer().playing());
}

namespace {
struct ModeCase {
    int mode;
    bool panel;
    int page;
    const char *title;
    bool alertTextShown;
    bool topmost;
    bool music;
};
// Mode 0 shows only the month, and 1 and 2 open the alarm and memo pages. Modes 3 and 4 are the
// alarm and memo alerts on page 2, the only modes kept on top and playing music. Only mode 4 shows
// its text.
const ModeCase ModeCases[] = {
    {0, false, 0, "(hidden)", false, false, false}, {1, true, 0, "闹铃设定", false, false, false},
    {2, true, 1, "备忘录", false, false, false},    {3, true, 2, "闹铃提醒", false, true, true},
    {4, true, 2, "备忘录提醒", true, true, true},
};
} // namespace

TEST_F(CalendarWindowTest, ShowCalendarModes)
{
    useToneForBothMusics();
    const QString text = QStringLiteral("    提示说明:开会");
    for (const ModeCase &c : ModeCases) {
        open();
        // Each mode starts from a minimised window, so every mode is also checked to restore the
        // window and show it.
        window->showMinimized();
        window->ShowCalendarMode(c.mode, text);
        QApplication::processEvents();
        EXPECT_FALSE(window->isMinimized()) << "mode " << c.mode;
        EXPECT_TRUE(window->isVisible()) << "mode " << c.mode;
        EXPECT_EQ(panelShown(), c.panel) << "mode " << c.mode;
        if (c.panel) {
            EXPECT_EQ(page(), c.page) << "mode " << c.mode;
        }
        EXPECT_EQ(title(), QString::fromUtf8(c.title)) << "mode " << c.mode;
        auto *alertText = child<QLabel>("标签_提醒说明");
        EXPECT_EQ(alertText->isVisible(), c.alertTextShown) << "mode " << c.mode;
        if (c.alertTextShown) {
            EXPECT_EQ(alertText->text(), text);
        }
        EXPECT_EQ(isTopmost(window.get()), c.topmost) << "mode " << c.mode;
        EXPECT_EQ(ReminderMusicPlayer().playing(), c.music) << "mode " << c.mode;
        window.reset();
        EXPECT_FALSE(ReminderMusicPlayer().playing()) << "closing the window stops the music";
    }
}

TEST_F(CalendarWindowTest, AcknowledgingAnAlertReturnsToTheMonth)
{
    useToneForBothMusics();
    open();
    window->ShowCalendarMode(4, QStringLiteral("    提示说明:一"));
    // The second alert, given no text, clears and hides the memo alert's text.
    window->ShowCalendarMode(3);
    EXPECT_EQ(title(), QStringLiteral("闹铃提醒")) << "a second alert replaces the first";
    EXPECT_FALSE(child("标签_提醒说明")->isVisible());
    EXPECT_TRUE(captionOf(child("标签_提醒说明")).isEmpty());

    // Acknowledging hides the panel and the title, drops topmost and stops the music, all at once.
    click("按钮_返回日历3");
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(title(), QStringLiteral("(hidden)"));
    EXPECT_FALSE(isTopmost(window.get()));
    EXPECT_FALSE(ReminderMusicPlayer().playing());

    window->ShowCalendarMode(3);
    window->ShowCalendarMode(1);
    EXPECT_FALSE(isTopmost(window.get())) << "only an alert stays on top";
}

TEST_F(CalendarWindowTest, WindowButtons)
{
    open();
    int diaries = 0;
    // Counts diaryRequested emissions; the diary button must emit it once and minimise the window.
    QObject::connect(window.get(), &CalendarWindow::diaryRequested, [&diaries] { ++diaries; });
    click("按钮_写日记");
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(diaries, 1);
    window->ShowCalendarMode(0);
    click("图形按钮_最小化");
    EXPECT_TRUE(window->isMinimized());
    useToneForBothMusics();
    window->ShowCalendarMode(3);
    ASSERT_TRUE(ReminderMusicPlayer().playing());
    // The exit button hides the window and stops the alarm music; the same window is then shown
    // again to try the close button.
    click("按钮_退出日历");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(ReminderMusicPlayer().playing()) << "closing stops the music";
    window->show();
    click("图形按钮_关闭窗口");
    EXPECT_FALSE(window->isVisible());
}
