/*
 * Builds and drives the calendar window. The year, month and day boxes are the only source of the
 * selected date: every change to them goes through DateSelection and lays out the day buttons,
 * while the arrows, the day buttons and the today button only rewrite the boxes. A one-second
 * timer redraws the analog and digital clock. A mask and a page widget with its tab bar hidden
 * cover the grid with the alarm, memo or alert page; showPanel opens them and returnToCalendar
 * closes them.
 */
#include "calendar/calendarwindow.h"

#include "calendar/clockface.h"
#include "calendar/daybutton.h"
#include "calendar/lunarline.h"
#include "calendar/monthgrid.h"
#include "calendar/remindermusic.h"
#include "core/clock.h"
#include "ui/bringtofront.h"
#include "ui/dragmover.h"
#include "ui/look.h"
#include "ui/shapedwindow.h"
#include "ui_calendarwindow.h"

#include "ui/picture.h"
#include <QFile>
#include <QPainter>
#include <QTabBar>

namespace orvo::calendar {
namespace {

const QString Background = QStringLiteral(":/calendar/window_bg.svg");

QColor toColour(const Rgb &rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

DayButton::Colours coloursOf(const DayButtonLook &look)
{
    return {toColour(look.idleText), toColour(look.hoverText), toColour(look.focusText),
            toColour(look.idleBackground), toColour(look.focusBackground)};
}

QString calendarStyleSheet()
{
    return ui::styleSheetFromResource(QStringLiteral(":/calendar/calendar.qss"));
}

using ui::setLook;

// The banner over the background: the tool's icon, the window title and
// the line under it.
const ui::TitleBannerParts Banner{QStringLiteral(":/calendar/title_icon.svg"), QRectF(24, 18, 30, 30),
                                  QRect(64, 14, 180, 26), QRect(64, 38, 190, 16),
                                  QStringLiteral("农历 · 节气 · 闹铃 · 备忘")};

} // namespace

CalendarWindow::CalendarWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::CalendarWindow>()), m_selection(Clock::today()),
      m_background(new ui::Picture(Background, this)), m_banner(Banner)
{
    // setupUi must run first, since every later step reaches its widgets through m_ui.
    m_ui->setupUi(this);
    setFixedSize(689, 445);
    setWindowIcon(QIcon(QStringLiteral(":/calendar/title_icon.svg")));
    // The outline is made at size(), so the fixed size must be set before this line.
    ui::cutWindowOutline(this, ui::outlinePicture(QStringLiteral(":/calendar/window_shape.svg"), size()));
    new ui::DragMover(this);
    applyLooks();
    // The page title and the mask start hidden and disabled; showPanel enables and shows them, and
    // returnToCalendar undoes both.
    m_ui->标签_工具标题->hide();
    m_ui->外形框_背景遮掩->hide();
    m_ui->外形框_背景遮掩->setEnabled(false);

    connectAlarmPage();
    connectMemoPage();
    connectMusic();
    loadReminderPages();
    // The day buttons must exist before connectCalendar wires them. The connections must exist
    // before backToToday, so that writing today's date into the boxes lays out the grid.
    makeDayButtons();
    connectCalendar();
    backToToday();
    m_ui->选择夹_闹铃备忘录->raise();
    m_ui->选择夹_闹铃备忘录->tabBar()->hide(); // the program switches the pages

    m_clock.setObjectName(QStringLiteral("时钟"));
    m_clock.setParent(this);
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &CalendarWindow::DrawClock);
    // Drawn once before the timer starts, so the clock is not blank for the first second.
    DrawClock();
    m_clock.start();
}

// Closing the window silences an alert that is still ringing.
CalendarWindow::~CalendarWindow()
{
    StopReminderMusic();
}

void CalendarWindow::closeEvent(QCloseEvent *event)
{
    StopReminderMusic();
    QWidget::closeEvent(event);
}

void CalendarWindow::applyLooks()
{
    auto &ui = *m_ui;
    ui::useToolWindowFont(this);

    setLook({ui.按钮_设定闹铃, ui.按钮_备忘录, ui.按钮_写日记, ui.按钮_退出日历}, "side");
    setLook({ui.按钮_前一年, ui.按钮_后一年, ui.按钮_前一月, ui.后一月, ui.按钮_前一日, ui.按钮_后一日},
            "arrow");
    setLook({ui.编辑框1, ui.编辑框2, ui.编辑框3}, "datebox");
    setLook({ui.标签_年, ui.标签_月, ui.标签_日}, "unit");
    setLook({ui.按钮_回到今天}, "today");
    setLook({ui.画板_日历}, "grid");
    setLook({ui.标签_日历头背景}, "gridhead");
    setLook({ui.标签_一, ui.标签_儿, ui.标签_三, ui.标签_四, ui.标签_五}, "weekday");
    setLook({ui.标签_七, ui.标签_六}, "weekend");
    setLook({ui.标签_日期底}, "dayframe");
    setLook({ui.标签_日期说明}, "lunar");
    setLook({ui.标签_时间显示}, "digital");
    setLook({ui.标签_工具标题}, "pagetitle");
    setLook({ui.外形框_背景遮掩}, "panel");
    setLook({ui.按钮_添加, ui.按钮_修改, ui.按钮_删除, ui.按钮_写日记4, ui.按钮_写日记5, ui.按钮_写日记6},
            "action");
    setLook({ui.按钮_返回日历, ui.按钮_返回日历2, ui.按钮_提示音乐选择, ui.按钮_提示音乐选择2,
             ui.按钮_播放提示音乐, ui.按钮_停止播放, ui.按钮_播放提示音乐2, ui.按钮_停止播放2},
            "plain");
    setLook({ui.按钮_返回日历3}, "ack");
    setLook({ui.标签_提醒说明}, "alerttext");
    setStyleSheet(calendarStyleSheet());

    QFont digits = ui.标签_时间显示->font();
    digits.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Consolas")});
    ui.标签_时间显示->setFont(digits);
    QFont dayFont = ui.按钮_日->font();
    dayFont.setFamilies(
        {QStringLiteral("Arial Black"), QStringLiteral("Lato"), QStringLiteral("DejaVu Sans")});
    dayFont.setWeight(QFont::Black);
    dayFont.setPixelSize(18);
    ui.按钮_日->setFont(dayFont);
    for (QLineEdit *box : {ui.编辑框1, ui.编辑框2, ui.编辑框3})
        box->setFrame(false);
}

void CalendarWindow::makeDayButtons()
{
    DayButton *model = m_ui->按钮_日;
    // The form's button becomes tag 1 and is the model whose parent, font, geometry and colours
    // each copy takes. The copies get tags 2 to DayButtonCount, so m_days[i] holds tag i + 1.
    model->setTag(1);
    m_days = {model};
    for (int i = 1; i < DayButtonCount; ++i)
        m_days.push_back(model->copyAs(i + 1));
}

void CalendarWindow::connectCalendar()
{
    auto &ui = *m_ui;
    // A year or month change may first clamp the day; a day change only lays the grid out again.
    connect(ui.编辑框1, &QLineEdit::textChanged, this, &CalendarWindow::yearOrMonthChanged);
    connect(ui.编辑框2, &QLineEdit::textChanged, this, &CalendarWindow::yearOrMonthChanged);
    connect(ui.编辑框3, &QLineEdit::textChanged, this, &CalendarWindow::layoutSelected);
    const std::pair<QAbstractButton *, DateArrow> arrows[] = {
        {ui.按钮_前一年, DateArrow::PreviousYear},  {ui.按钮_后一年, DateArrow::NextYear},
        {ui.按钮_前一月, DateArrow::PreviousMonth}, {ui.后一月, DateArrow::NextMonth},
        {ui.按钮_前一日, DateArrow::PreviousDay},   {ui.按钮_后一日, DateArrow::NextDay}};
    for (auto [button, arrow] : arrows)
        connect(button, &QAbstractButton::clicked, this, [this, arrow = arrow] { stepDate(arrow); });
    connect(ui.按钮_回到今天, &QAbstractButton::clicked, this, &CalendarWindow::backToToday);
    for (DayButton *day : m_days) {
        // A click writes the button's number into the day box, and that box's textChanged handler
        // then lays the grid out.
        connect(day, &QAbstractButton::clicked, this, [this, day] { m_ui->编辑框3->setText(day->text()); });
        connect(day, &DayButton::hovered, this, [this, day] { dayHovered(day); });
    }

    connect(ui.图形按钮_最小化, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(ui.图形按钮_关闭窗口, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui.按钮_退出日历, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui.按钮_写日记, &QAbstractButton::clicked, this, [this] {
        showMinimized();
        Q_EMIT diaryRequested();
    });
    connect(ui.按钮_设定闹铃, &QAbstractButton::clicked, this, &CalendarWindow::showAlarmPage);
    connect(ui.按钮_备忘录, &QAbstractButton::clicked, this, &CalendarWindow::showMemoPage);
    connect(ui.按钮_返回日历, &QAbstractButton::clicked, this, &CalendarWindow::returnToCalendar);
    connect(ui.按钮_返回日历2, &QAbstractButton::clicked, this, &CalendarWindow::returnToCalendar);
    // The third return button ends an alert, not just a page: it also clears topmost and stops the
    // music.
    connect(ui.按钮_返回日历3, &QAbstractButton::clicked, this, &CalendarWindow::acknowledgeAlert);
}

// --- Month view ---

DayButton *CalendarWindow::dayButton(int tag) const
{
    return tag >= 1 && tag <= int(m_days.size()) ? m_days[size_t(tag - 1)] : nullptr;
}

DateBoxTexts CalendarWindow::boxTexts() const
{
    return {m_ui->编辑框1->text(), m_ui->编辑框2->text(), m_ui->编辑框3->text()};
}

void CalendarWindow::LayoutMonthGrid(const QDate &date)
{
    // The layout's button list is read by index for every day button, so it must hold at least as
    // many entries as m_days.
    const MonthGridLayout grid = calendar::LayoutMonthGrid(date);
    for (size_t i = 0; i < m_days.size(); ++i) {
        const DayButtonLook &look = grid.buttons[i];
        DayButton *button = m_days[i];
        // Hidden buttons keep their old colours and position; only the shown ones are updated.
        if (!look.visible) {
            button->hide();
            continue;
        }
        button->setColours(coloursOf(look));
        button->move(look.position);
        button->show();
    }
    m_ui->标签_日期底->move(grid.framePosition);
}

void CalendarWindow::layoutSelected()
{
    // While the boxes form no valid date, update returns the last valid one, so the grid stays on
    // that date.
    LayoutMonthGrid(m_selection.update(boxTexts()));
}

// A day past the end of the month the boxes now name moves back to its last
// day (which lays the grid out), then the grid follows the boxes.
void CalendarWindow::yearOrMonthChanged()
{
    // For boxes 2025, 2 and 30, this writes 28 into the day box.
    if (const auto day = ClampedDayText(boxTexts()))
        m_ui->编辑框3->setText(*day);
    layoutSelected();
}

void CalendarWindow::stepDate(DateArrow arrow)
{
    // The day bounds come from the last valid date, not from the boxes. With the selection in
    // June, the day arrows wrap from 30 to 1 and from 1 to 30.
    const ArrowStep step = ArrowStepFor(arrow, m_selection.date());
    QLineEdit *box = step.box == DateBox::Year    ? m_ui->编辑框1
                     : step.box == DateBox::Month ? m_ui->编辑框2
                                                  : m_ui->编辑框3;
    // Writing the box fires its textChanged handler, which updates m_selection. The lunar line is
    // read only afterwards, so it shows the new date.
    box->setText(StepDateBox(box->text(), step.step, step.maximum, step.minimum));
    showLunarLine(m_selection.date());
}

void CalendarWindow::backToToday()
{
    const DateBoxTexts today = BoxesOf(Clock::today());
    // Each setText lays the grid out on its own. With the boxes on 29 February 2024 and today in
    // March 2025, writing the year first clamps the day to 28, and writing the day then sets
    // today's day.
    m_ui->编辑框1->setText(today.year);
    m_ui->编辑框2->setText(today.month);
    m_ui->编辑框3->setText(today.day);
    showLunarLine(m_selection.date());
}

void CalendarWindow::showLunarLine(const QDate &date)
{
    m_ui->标签_日期说明->setText(FormatLunarLine(date));
}

// The line follows the pointer over the days of the month shown.
void CalendarWindow::dayHovered(const DayButton *button)
{
    const QDate shown = m_selection.date();
    // Uses the shown month, with the hovered button's tag as the day.
    const QString line = FormatLunarLine(QDate(shown.year(), shown.month(), button->tag()));
    // Set only when the text differs, since this runs on every mouse move over a day.
    if (m_ui->标签_日期说明->text() != line)
        m_ui->标签_日期说明->setText(line);
}

void CalendarWindow::DrawClock()
{
    const ClockFace face = DrawClockFace(Clock::now().time());
    m_ui->标签_时间显示->setText(face.digitalTime);
    m_ui->画板_时钟->setFace(face);
}

// --- Pages over the grid ---

void CalendarWindow::ShowCalendarMode(int mode, const QString &alertText)
{
    // When the view is neither an alert nor a panel, no page changes, and the window keeps
    // whatever page was last shown.
    const CalendarModeView view = ViewForMode(mode, alertText);
    if (view.alert)
        showAlert(view);
    else if (view.showPanel && view.page == PanelPage::Alarm)
        showAlarmPage();
    else if (view.showPanel && view.page == PanelPage::Memo)
        showMemoPage();
    // Every mode brings the window forward. setTopmost then follows view.alert, so a later
    // non-alert call also ends the topmost state of an earlier alert.
    ui::BringToFront(this);
    // An alert stays above other windows until it is acknowledged.
    ui::setTopmost(this, view.alert);
}

void CalendarWindow::showPanel(PanelPage page, const QString &title)
{
    // The page's value is used as the tab index, so PanelPage must follow the tab order of the
    // page widget.
    m_ui->选择夹_闹铃备忘录->setCurrentIndex(int(page));
    m_ui->外形框_背景遮掩->setEnabled(true);
    m_ui->外形框_背景遮掩->show();
    m_ui->标签_工具标题->setText(title);
    m_ui->标签_工具标题->show();
}

void CalendarWindow::showAlarmPage()
{
    // Takes its title from mode 1's view, so the alarm button and an opening in mode 1 show the
    // same title.
    showPanel(PanelPage::Alarm, ViewForMode(1).title);
}

void CalendarWindow::showMemoPage()
{
    m_ui->日期框_备忘录->setDate(m_selection.date());
    showPanel(PanelPage::Memo, ViewForMode(2).title);
}

void CalendarWindow::showAlert(const CalendarModeView &view)
{
    showPanel(PanelPage::Alert, view.title);
    m_ui->标签_提醒说明->setText(view.alertText);
    m_ui->标签_提醒说明->setVisible(view.showAlertText);
    // The music keeps playing until acknowledgeAlert, closing the window, or its destruction stops
    // it.
    PlayReminderMusic(view.musicKind);
}

void CalendarWindow::returnToCalendar()
{
    m_ui->外形框_背景遮掩->hide();
    m_ui->外形框_背景遮掩->setEnabled(false);
    m_ui->标签_工具标题->hide();
}

void CalendarWindow::acknowledgeAlert()
{
    ui::setTopmost(this, false);
    returnToCalendar();
    StopReminderMusic();
}

void CalendarWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_background->render(&painter, QRectF(rect()));
    m_banner.paint(painter, *this);
}

} // namespace orvo::calendar
