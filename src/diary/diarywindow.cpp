#include "diary/diarywindow.h"

#include "core/text.h"
#include "diary/datetexts.h"
#include "diary/diarysearch.h"
#include "diary/diarytables.h"
#include "diary/monthtree.h"
#include "ui/busyindicator.h"
#include "ui/dialogs.h"
#include "ui/dragmover.h"
#include "ui/shapedwindow.h"
#include "ui_diarywindow.h"

#include "ui/picture.h"
#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextCursor>

namespace orvo::diary {
namespace {

// A node picture with its own look while the node is selected.
QIcon nodePicture(const QString &name)
{
    QIcon icon(QStringLiteral(":/diary/%1.svg").arg(name));
    icon.addFile(QStringLiteral(":/diary/%1_selected.svg").arg(name), QSize(), QIcon::Selected);
    return icon;
}

// Sets a flag for the lifetime of the guard.
class FlagGuard {
public:
    explicit FlagGuard(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

// The banner over the background: the tool's icon, the window title and
// the line under it.
const ui::TitleBannerParts Banner{QStringLiteral(":/diary/title_icon.svg"), QRectF(22, 13, 34, 34),
                                  QRect(66, 10, 200, 26), QRect(66, 35, 260, 16),
                                  QStringLiteral("每天一篇 · 天气 · 搜索 · 备份")};

} // namespace

DiaryWindow::DiaryWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::DiaryWindow>()),
      m_search(new DiarySearchTask(this)),
      m_background(new ui::Picture(QStringLiteral(":/diary/window_bg.svg"), this)), m_banner(Banner)
{
    m_ui->setupUi(this);
    setFixedSize(779, 500);
    setWindowIcon(QIcon(QStringLiteral(":/diary/title_icon.svg")));
    setWindowFlag(Qt::FramelessWindowHint, true);
    setMask(ui::roundedRegion(rect(), 32, 32));
    setMouseTracking(true);
    m_mover = new ui::DragMover(this);

    m_editor = std::make_unique<TextDocumentEditor>(*m_ui->日记编辑区->document());
    m_session = std::make_unique<DiarySession>(DiaryStore::inRunDirectory(), *m_editor);
    m_tree = std::make_unique<MonthTree>(*m_ui->树型框_日历显示,
                                         MonthTree::Pictures{nodePicture(QStringLiteral("node_month")),
                                                             nodePicture(QStringLiteral("node_day"))});
    applyLooks();
    setUpHints();
    setUpEditorMenu();
    connectDates();
    connectStore();
    connectEditing();
    runCreationSteps();
}

DiaryWindow::~DiaryWindow()
{
    if (m_search->isRunning() || isStoreWorkRunning())
        ui::BusyIndicator(0);
    m_search->cancel();
    // A backup or restore is never cut short by the window going away.
    if (m_storeWork)
        m_storeWork->wait();
}

// The creation steps leave an entry file for the day the window opens.
void DiaryWindow::runCreationSteps()
{
    m_ui->日记编辑区->setFocus();
    showWeather(m_session->weatherMark());
    backToToday();
    fillAllYears();
    backToToday();
    writeNewEntry();
    // Only a changed entry is written back: rewriting an untouched entry would
    // pass another program's file through our reader for nothing.
    if (m_session->hasUnsavedChanges())
        saveEntry();
    backToToday();
}

void DiaryWindow::connectDates()
{
    auto &ui = *m_ui;
    connect(ui.日期框, &QDateEdit::dateChanged, this, &DiaryWindow::ShowSelectedDate);
    connect(ui.日记按钮_回到今天, &QAbstractButton::clicked, this, &DiaryWindow::backToToday);
    connect(ui.组合框_最近年份显示->lineEdit(), &QLineEdit::textEdited, this, &DiaryWindow::yearTyped);
    connect(ui.组合框_最近年份显示, &QComboBox::activated, this, &DiaryWindow::yearPicked);
    connect(ui.按钮_所有年份, &QAbstractButton::clicked, this, [this] {
        fillAllYears();
        m_ui->组合框_最近年份显示->lineEdit()->selectAll();
    });
    connect(ui.按钮_写过日记年份, &QAbstractButton::clicked, this, &DiaryWindow::fillYearsWithEntries);
    connect(ui.树型框_日历显示, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { treeNodeChanged(current); });
    connect(ui.树型框_日历显示, &QTreeWidget::itemExpanded, this, &DiaryWindow::treeNodeExpanded);
    connect(ui.图形按钮_最小化, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(ui.图形按钮_关闭窗口, &QAbstractButton::clicked, this, &QWidget::close);
}

// --- Dates, the year list and the month tree ---

QDate DiaryWindow::selectedDate() const
{
    return m_ui->日期框->date();
}

// The program's own changes of the date box show nothing by themselves.
void DiaryWindow::setSelectedDate(QDate date)
{
    const QSignalBlocker quiet(m_ui->日期框);
    m_ui->日期框->setDate(date);
}

SaveQuestion DiaryWindow::saveQuestion()
{
    return [this] {
        return ui::Dialogs::ask(this, QString::fromUtf16(SaveQuestionText),
                                QString::fromUtf16(SaveQuestionTitle)) == ui::Answer::Yes;
    };
}

// Shows the selected date: the unsaved-changes question, the tree of its year,
// its entry when it has one, and its node in the tree.
void DiaryWindow::ShowSelectedDate()
{
    const QDate date = selectedDate();
    const DiarySession::Shown shown = m_session->show(date, saveQuestion());
    if (m_tree->shownYear() != date.year())
        buildTree(date.year());
    showEntryResult(shown);
    selectDateNode(date);
}

void DiaryWindow::showEntryResult(const DiarySession::Shown &shown)
{
    if (shown.loaded)
        m_ui->标签_日期标题显示->setText(shown.title);
    showWeather(shown.mark);
}

// Back to the day the window was opened on, also after midnight.
void DiaryWindow::backToToday()
{
    const QDate opening = m_session->openingDate();
    m_ui->组合框_最近年份显示->setEditText(QString::number(opening.year()));
    setSelectedDate(opening);
    ShowSelectedDate();
    if (selectedDate() != opening) {
        setSelectedDate(opening);
        ShowSelectedDate();
    }
}

void DiaryWindow::fillAllYears()
{
    QComboBox *years = m_ui->组合框_最近年份显示;
    years->clear();
    years->addItems(allYears(m_session->openingDate().year()));
    years->setCurrentIndex(AllYearsCurrentIndex);
}

void DiaryWindow::fillYearsWithEntries()
{
    QComboBox *years = m_ui->组合框_最近年份显示;
    years->clear();
    years->addItems(m_session->store().yearsWithEntries());
    years->setCurrentIndex(years->count() - 1);
    years->lineEdit()->selectAll();
}

// A year typed into the list moves the date without showing it yet.
void DiaryWindow::yearTyped(const QString &text)
{
    const QDate first(int(leadingNumber(text)), 1, 1);
    if (first.isValid())
        setSelectedDate(first);
}

void DiaryWindow::yearPicked(int index)
{
    QComboBox *years = m_ui->组合框_最近年份显示;
    const QString text = years->itemText(index);
    years->setEditText(text);
    const QDate first(int(leadingNumber(text)), 1, 1);
    if (!first.isValid())
        return;
    setSelectedDate(first);
    ShowSelectedDate();
}

void DiaryWindow::buildTree(int year)
{
    const FlagGuard program(m_programSelecting);
    m_tree->build(year, m_session->store().daysOfYear(year));
}

// Makes the date's day node current (its month node when it has none); the
// focus goes to the editor for a day, to the tree for a month.
void DiaryWindow::selectDateNode(QDate date)
{
    QTreeWidgetItem *node = m_tree->nodeFor(date);
    revealNode(node);
    if (!node || MonthTree::isMonthNode(node)) {
        m_ui->树型框_日历显示->setFocus();
    } else {
        QTextEdit *editor = m_ui->日记编辑区;
        QTextCursor caret = editor->textCursor();
        caret.setPosition(qMin(1, editor->document()->characterCount() - 1));
        editor->setTextCursor(caret);
        editor->setFocus();
    }
    m_ui->菜单_日记备份->hide();
    m_ui->菜单_天气选择->hide();
}

// Makes a node current and visible, opening its month. The tree scrolls only
// on the program's word (its own scrolling to the current node would open a
// month later, outside the program's doing, and show that month's first entry).
void DiaryWindow::revealNode(QTreeWidgetItem *node)
{
    const FlagGuard program(m_programSelecting);
    QTreeWidget *tree = m_ui->树型框_日历显示;
    tree->setCurrentItem(node);
    if (!node)
        return;
    if (QTreeWidgetItem *month = node->parent())
        month->setExpanded(true);
    tree->scrollToItem(node);
}

// The user picked a node: its date becomes the selected date (a month without
// entries keeps the date) and is shown. Nodes the program makes current change
// nothing, so the date box keeps the date the user chose.
void DiaryWindow::treeNodeChanged(QTreeWidgetItem *node)
{
    if (m_programSelecting || !node)
        return;
    revealNode(node);
    if (const std::optional<QDate> date = m_tree->dateOf(node))
        setSelectedDate(*date);
    ShowSelectedDate();
}

// Opening a month shows its first entry.
void DiaryWindow::treeNodeExpanded(QTreeWidgetItem *node)
{
    if (m_programSelecting || !MonthTree::isMonthNode(node) || node->childCount() == 0)
        return;
    QTreeWidgetItem *first = node->child(0);
    revealNode(first);
    treeNodeChanged(first);
}

// --- Window events ---

void DiaryWindow::closeEvent(QCloseEvent *event)
{
    // A backup or restore finishes first; the window closes right after.
    if (isStoreWorkRunning()) {
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    if (m_session->hasUnsavedChanges() &&
        ui::Dialogs::ask(this, QString::fromUtf16(SaveQuestionText), QString::fromUtf16(SaveQuestionTitle)) ==
            ui::Answer::Yes)
        saveEntry();
    if (m_search->isRunning()) {
        m_search->cancel();
        ui::BusyIndicator(0);
    }
    m_session->close();
    QWidget::closeEvent(event);
}

void DiaryWindow::mouseMoveEvent(QMouseEvent *event)
{
    m_mover->setDragEnabled(true);
    QWidget::mouseMoveEvent(event);
}

void DiaryWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_background->render(&painter, QRectF(rect()));
    m_banner.paint(painter, *this);

    QFont small = font();
    small.setPixelSize(11);
    painter.setFont(small);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(QRect(420, 5, 258, 18), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("今天  ") + titleText(m_session->openingDate()).simplified());

    QFont caption = font();
    caption.setPixelSize(12);
    caption.setBold(true);
    painter.setFont(caption);
    painter.setPen(QColor(0xe6, 0xf2, 0xff));
    painter.drawText(QRect(28, 72, 200, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("日记选择区"));
}

} // namespace orvo::diary
