// The alarm and memo pages of the calendar window: editing the two lists,
// the music settings and the Up and Down keys of the time boxes.

#include "calendar/calendarwindow.h"

#include "calendar/remindermusic.h"
#include "calendar/reminderstore.h"
#include "ui/dialogs.h"
#include "ui_calendarwindow.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace orvo::calendar {
namespace {

// The two filters are separated by ";;", and the second one accepts any file.
const QString MusicFilter = QStringLiteral("音乐文件 (*.mid *.midi *.wav *.mp3);;所有文件 (*)");

// Takes the list's texts in row order; the edit logic works on this copy, not on the widget.
QStringList itemsOf(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Gives −1 when nothing is selected, and that −1 is passed straight on to the edit logic.
int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

} // namespace

void CalendarWindow::loadReminderPages()
{
    const ReminderPagesState state = LoadReminderPages();
    // addItems appends, so any entries already in the boxes stay ahead of the loaded ones.
    m_ui->列表框_闹铃时间->addItems(state.alarms);
    m_ui->列表框_备忘录->addItems(state.memos);
    // Setting the boxes stores their text, so both keys exist after the first opening.
    m_ui->编辑框_提示音乐2->setText(state.alarmMusic);
    m_ui->编辑框_提示音乐->setText(state.memoMusic);
    // setChecked does not emit clicked, so loading the box does not write the setting back.
    m_ui->选择框_是否闹铃提示一次->setChecked(state.alarmOnce);
}

void CalendarWindow::connectAlarmPage()
{
    auto &ui = *m_ui;
    QListWidget *list = ui.列表框_闹铃时间;
    // Each button hands the logic the current list texts and the typed hour and minute; applyEdit
    // then shows either the new list or the refusal.
    connect(ui.按钮_添加, &QAbstractButton::clicked, this, [this, list] {
        applyEdit(list,
                  AddAlarm(itemsOf(list), m_ui->编辑框_闹铃小时->text(), m_ui->编辑框_闹铃分钟->text()));
    });
    connect(ui.按钮_修改, &QAbstractButton::clicked, this, [this, list] {
        applyEdit(list, ModifyAlarm(itemsOf(list), selectedRow(list), m_ui->编辑框_闹铃小时->text(),
                                    m_ui->编辑框_闹铃分钟->text()));
    });
    connect(ui.按钮_删除, &QAbstractButton::clicked, this,
            [this, list] { applyEdit(list, DeleteAlarm(itemsOf(list), selectedRow(list))); });
    // Picking an alarm fills the hour and minute boxes from its text.
    connect(list, &QListWidget::itemSelectionChanged, this, &CalendarWindow::alarmSelected);
    // Bound to clicked rather than toggled, so only a user's click saves the setting.
    connect(ui.选择框_是否闹铃提示一次, &QAbstractButton::clicked, this,
            // A setting that cannot be saved keeps its old value; the page says nothing.
            [](bool ticked) { std::ignore = MusicSettings().setAlarmOnce(ticked); });
    // All four time boxes, including the two on the memo page, send their key presses to this
    // window's eventFilter.
    for (QLineEdit *box : {ui.编辑框_闹铃小时, ui.编辑框_闹铃分钟, ui.编辑框_闹铃小时1, ui.编辑框_闹铃分钟1})
        box->installEventFilter(this);
}

void CalendarWindow::connectMemoPage()
{
    auto &ui = *m_ui;
    // The three 写日记 buttons map to add (5), modify (4) and delete (6).
    connect(ui.按钮_写日记5, &QAbstractButton::clicked, this, &CalendarWindow::addMemo);
    connect(ui.按钮_写日记4, &QAbstractButton::clicked, this, &CalendarWindow::modifyMemo);
    connect(ui.按钮_写日记6, &QAbstractButton::clicked, this, &CalendarWindow::deleteMemo);
    connect(ui.列表框_备忘录, &QListWidget::itemSelectionChanged, this, &CalendarWindow::memoSelected);
}

void CalendarWindow::connectMusic()
{
    auto &ui = *m_ui;
    // textChanged fires both on typing and on setText, so each keystroke and each chosen file is
    // saved at once.
    connect(ui.编辑框_提示音乐2, &QLineEdit::textChanged, this,
            // A setting that cannot be saved keeps its old value; the page says nothing.
            [](const QString &path) { std::ignore = MusicSettings().setMusic(MusicSettings::Alarm, path); });
    connect(ui.编辑框_提示音乐, &QLineEdit::textChanged, this,
            // A setting that cannot be saved keeps its old value; the page says nothing.
            [](const QString &path) { std::ignore = MusicSettings().setMusic(MusicSettings::Memo, path); });
    // The buttons cross over: 按钮_提示音乐选择 fills the alarm box 编辑框_提示音乐2, and 按钮_提示音乐选择2 fills the
    // memo box 编辑框_提示音乐.
    connect(ui.按钮_提示音乐选择, &QAbstractButton::clicked, this,
            [this] { chooseMusic(m_ui->编辑框_提示音乐2); });
    connect(ui.按钮_提示音乐选择2, &QAbstractButton::clicked, this,
            [this] { chooseMusic(m_ui->编辑框_提示音乐); });
    // Only the kind of music is passed; the box's text is not handed over.
    connect(ui.按钮_播放提示音乐, &QAbstractButton::clicked, this,
            [] { PlayReminderMusic(MusicSettings::Alarm); });
    connect(ui.按钮_播放提示音乐2, &QAbstractButton::clicked, this,
            [] { PlayReminderMusic(MusicSettings::Memo); });
    connect(ui.按钮_停止播放, &QAbstractButton::clicked, this, [] { StopReminderMusic(); });
    connect(ui.按钮_停止播放2, &QAbstractButton::clicked, this, [] { StopReminderMusic(); });
}

// Puts an edit's list into the list box (already saved by the logic), or
// shows its refusal. The time boxes keep what the user typed.
bool CalendarWindow::applyEdit(QListWidget *list, const ListEdit &edit)
{
    // A refusal leaves the list box and its selection as they were.
    if (edit.refusal) {
        ui::Dialogs::warn(this, edit.refusal->text, edit.refusal->title);
        return false;
    }
    // Blocking signals stops the clear, refill and setCurrentRow from firing itemSelectionChanged.
    // Otherwise alarmSelected or memoSelected would overwrite the boxes the user typed in.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(edit.items);
    // A selection of −1 leaves no current row after the clear.
    if (edit.selected >= 0)
        list->setCurrentRow(edit.selected);
    return true;
}

void CalendarWindow::alarmSelected()
{
    const int row = selectedRow(m_ui->列表框_闹铃时间);
    if (row < 0)
        return;
    // Setting the hour and minute boxes saves nothing, since no textChanged handler is bound to
    // them.
    const AlarmFields fields = AlarmFieldsOf(m_ui->列表框_闹铃时间->item(row)->text());
    m_ui->编辑框_闹铃小时->setText(fields.hour);
    m_ui->编辑框_闹铃分钟->setText(fields.minute);
}

void CalendarWindow::memoSelected()
{
    const int row = selectedRow(m_ui->列表框_备忘录);
    if (row < 0)
        return;
    const MemoFields fields = MemoFieldsOf(m_ui->列表框_备忘录->item(row)->text());
    m_ui->编辑框_备忘修改->setPlainText(fields.text);
    // An invalid date leaves the date box unchanged, while the text and time boxes still take the
    // entry's values.
    if (fields.date.isValid())
        m_ui->日期框_备忘录->setDate(fields.date);
    m_ui->编辑框_闹铃小时1->setText(fields.hour);
    m_ui->编辑框_闹铃分钟1->setText(fields.minute);
}

void CalendarWindow::addMemo()
{
    QListWidget *list = m_ui->列表框_备忘录;
    applyEdit(list, AddMemo(itemsOf(list), m_ui->日期框_备忘录->date(), m_ui->编辑框_闹铃小时1->text(),
                            m_ui->编辑框_闹铃分钟1->text(), m_ui->编辑框_备忘修改->toPlainText()));
}

void CalendarWindow::modifyMemo()
{
    QListWidget *list = m_ui->列表框_备忘录;
    applyEdit(list, ModifyMemo(itemsOf(list), selectedRow(list), m_ui->日期框_备忘录->date(),
                               m_ui->编辑框_闹铃小时1->text(), m_ui->编辑框_闹铃分钟1->text(),
                               m_ui->编辑框_备忘修改->toPlainText()));
}

void CalendarWindow::deleteMemo()
{
    QListWidget *list = m_ui->列表框_备忘录;
    const ListEdit edit = DeleteMemo(itemsOf(list), selectedRow(list));
    // The memo text is cleared only when the delete went through and the logic asks for it.
    if (applyEdit(list, edit) && edit.clearMemoText)
        m_ui->编辑框_备忘修改->clear();
}

void CalendarWindow::chooseMusic(QLineEdit *box)
{
    const QFileInfo current(box->text());
    // The dialog opens in the folder of the file the box currently names.
    const QString path = ui::Dialogs::openFile(this, MusicChooserTitle, current.absolutePath(), MusicFilter);
    // Cancelling returns an empty path, which leaves the box, and so the saved setting, unchanged.
    if (!path.isEmpty())
        box->setText(path);
}

// Up and Down step the hour (0 to 23) and minute (0 to 59) boxes round.
bool CalendarWindow::stepTimeBox(QObject *box, int key)
{
    auto &ui = *m_ui;
    // Up gives +1, Down gives −1, and any other key gives 0, which lets the key reach the box
    // unhandled.
    const int step = key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? -1 : 0;
    if (step == 0)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(box);
    // Any watched box that is not one of the two hour boxes is treated as a minute box, with a top
    // value of 59.
    const bool hour = edit == ui.编辑框_闹铃小时 || edit == ui.编辑框_闹铃小时1;
    edit->setText(StepTimeBox(edit->text(), step, hour ? 23 : 59));
    return true;
}

bool CalendarWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Every key press in a watched line edit comes here; stepTimeBox returns false for keys other
    // than Up and Down, so those still reach the box.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched))
        return stepTimeBox(watched, static_cast<QKeyEvent *>(event)->key());
    return QWidget::eventFilter(watched, event);
}

} // namespace orvo::calendar
