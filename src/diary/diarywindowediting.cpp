// The diary window's looks, hints, weather panel, formatting strip, colour
// squares and the editor's pop-up menu.

#include "diary/diarytables.h"
#include "diary/diarywindow.h"
#include "diary/weathermark.h"
#include "ui/dragmover.h"
#include "ui/look.h"
#include "ui/statustip.h"
#include "ui_diarywindow.h"

#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>

namespace orvo::diary {
namespace {

QString diaryStyleSheet()
{
    return ui::styleSheetFromResource(QStringLiteral(":/diary/diary.qss"));
}

using ui::setLook;

// The pop-up menu "日记编辑菜单": each item clicks the strip button of the same
// caption; an empty caption is a separator.
const char *const EditorMenuItems[][2] = {
    {"保存日记", "按钮_保存日记"},
    {"", ""},
    {"撤消", "按钮_撤消"},
    {"剪切", "按钮_剪切"},
    {"复制", "按钮_复制"},
    {"粘贴", "按钮_粘贴"},
    {"", ""},
    {"正常", "按钮_正常"},
    {"粗体", "按钮_粗体"},
    {"斜体", "按钮_斜体"},
    {"下划线", "按钮_下划线"},
    {"", ""},
    {"居左", "按钮_居左"},
    {"居中", "按钮_居中"},
    {"居右", "按钮_居右"},
};

} // namespace

void DiaryWindow::applyLooks()
{
    auto &ui = *m_ui;
    ui::useToolWindowFont(this);
    // Entries name their font 宋体; show it with a Chinese font the desktop has.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});

    setLook({ui.标签_日期标题显示}, "title");
    setLook({ui.标签_说明显示}, "status");
    setLook({ui.外型框_背景6}, "caption");
    setLook({ui.按钮_所有年份, ui.按钮_写过日记年份, ui.日记按钮_回到今天, ui.按钮_隐藏搜索结果,
             ui.按钮_备份菜单, ui.按钮_还原},
            "chip");
    setLook({ui.按钮_编写日记, ui.按钮_搜索日记}, "primary");
    setLook({ui.按钮_删除}, "danger");
    setLook({ui.组合框_最近年份显示, ui.日期框, ui.编辑框_搜索关键字}, "field");
    setLook({ui.树型框_日历显示, ui.列表框_搜索结果显示}, "picker");
    setLook({ui.外形框_背景1}, "strip");
    setLook({ui.按钮_保存日记}, "save");
    setLook({ui.按钮_撤消, ui.按钮_剪切, ui.按钮_复制, ui.按钮_粘贴, ui.按钮_正常, ui.按钮_粗体, ui.按钮_斜体,
             ui.按钮_下划线, ui.按钮_居左, ui.按钮_居中, ui.按钮_居右},
            "tool");
    setLook({ui.组合框_字号大小}, "size");
    setLook({ui.日记编辑区}, "paper");
    setLook({ui.按钮_天气}, "weather");
    setLook({ui.菜单_天气选择, ui.菜单_日记备份}, "popup");
    setLook({ui.按钮_天气_晴, ui.按钮_天气_阴, ui.按钮_天气_雨, ui.按钮_天气_雪, ui.按钮_天气_风}, "choice");
    setLook({ui.按钮_备份_日, ui.按钮_备份_月, ui.按钮_备份_年, ui.按钮_备份_全部}, "popupitem");
    setLook({ui.按钮_备份_取消, ui.按钮_天气_取消天气设置}, "cancel");
    for (const ColourSquare &square : colourSquares()) {
        auto *label = findChild<QLabel *>(square.labelName);
        if (!label)
            continue;
        const QColor colour(square.red, square.green, square.blue);
        m_colourSquares.insert(label, colour);
        label->setProperty("look", QStringLiteral("swatch"));
        label->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
        label->setAttribute(Qt::WA_Hover);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(square.labelName.section(u'_', -1));
        label->installEventFilter(this);
    }
    setStyleSheet(diaryStyleSheet());

    // The editor writes 9-point text like the entry template; its 5-pixel left
    // inner margin is the padding of its look.
    QFont entryFont(QStringLiteral("宋体"));
    entryFont.setPointSize(9);
    ui.日记编辑区->setFont(entryFont);
    ui.日记编辑区->document()->setDefaultFont(entryFont);

    for (QLabel *see : {ui.标签_日期标题显示, ui.标签_说明显示, ui.外型框_背景6})
        see->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui.组合框_字号大小->addItems(fontSizeItems());
    ui.树型框_日历显示->setRootIsDecorated(true);
    ui.列表框_搜索结果显示->setIconSize(QSize(16, 16));
    ui.树型框_日历显示->setAutoScroll(false);
    ui.按钮_天气->setIconSize(QSize(34, 34));
    ui.按钮_隐藏搜索结果->hide();
    ui.列表框_搜索结果显示->hide();
    ui.菜单_天气选择->hide();
    ui.菜单_日记备份->hide();
    for (QWidget *popup :
         {static_cast<QWidget *>(ui.菜单_天气选择), static_cast<QWidget *>(ui.菜单_日记备份)}) {
        auto *shadow = new QGraphicsDropShadowEffect(popup);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(8, 26, 61, 110));
        popup->setGraphicsEffect(shadow);
        popup->raise();
    }
    // Over the strip the window cannot be dragged; its mouse events stop there
    // instead of reaching the window's background, which switches dragging on.
    ui.外形框_背景1->setMouseTracking(true);
    ui.外形框_背景1->setAttribute(Qt::WA_NoMousePropagation);
    ui.外形框_背景1->installEventFilter(this);
}

// Hints go to the status line while the pointer is over a control, also over
// the parts a control is made of (the edit field of a combo box, the viewport
// of a tree).
void DiaryWindow::setUpHints()
{
    for (const ControlHint &hint : controlHints()) {
        auto *control = findChild<QWidget *>(hint.controlName);
        if (!control)
            continue;
        QList<QWidget *> parts = control->findChildren<QWidget *>();
        parts.prepend(control);
        for (QWidget *part : parts) {
            m_hints.insert(part, hint.hint);
            part->setMouseTracking(true);
            part->installEventFilter(this);
        }
    }
}

bool DiaryWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter || type == QEvent::MouseMove) {
        if (const auto hint = m_hints.constFind(watched); hint != m_hints.constEnd())
            ui::StatusTip(*hint, m_ui->标签_说明显示);
        if (watched == m_ui->外形框_背景1)
            m_mover->setDragEnabled(false); // clicks on the strip never move the window
    }
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (const auto colour = m_colourSquares.constFind(watched); colour != m_colourSquares.constEnd()) {
            applyColour(*colour);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DiaryWindow::setUpEditorMenu()
{
    m_editorMenu = new QMenu(this);
    m_editorMenu->setObjectName(QStringLiteral("日记编辑菜单"));
    for (const auto &[caption, buttonName] : EditorMenuItems) {
        if (!*caption) {
            m_editorMenu->addSeparator();
            continue;
        }
        auto *button = findChild<QAbstractButton *>(QString::fromUtf8(buttonName));
        // The save button's picture is white for its coloured face; the menu gets a dark one.
        const QIcon picture = button == m_ui->按钮_保存日记 ? QIcon(QStringLiteral(":/diary/menu_save.svg"))
                              : button                      ? button->icon()
                                                            : QIcon();
        QAction *item = m_editorMenu->addAction(picture, QString::fromUtf8(caption));
        if (button)
            connect(item, &QAction::triggered, button, &QAbstractButton::click);
    }
    QTextEdit *editor = m_ui->日记编辑区;
    connect(editor, &QWidget::customContextMenuRequested, this,
            [this, editor](const QPoint &at) { m_editorMenu->popup(editor->viewport()->mapToGlobal(at)); });
}

void DiaryWindow::connectEditing()
{
    auto &ui = *m_ui;
    connect(ui.按钮_天气, &QAbstractButton::clicked, this, [this] {
        m_ui->菜单_天气选择->setVisible(!m_ui->菜单_天气选择->isVisible());
        m_ui->菜单_天气选择->raise();
    });
    for (const WeatherChoice &choice : weatherChoices())
        if (auto *button = findChild<QAbstractButton *>(choice.buttonName))
            connect(button, &QAbstractButton::clicked, this,
                    [this, mark = choice.mark] { chooseWeather(mark); });
    connect(ui.按钮_天气_取消天气设置, &QAbstractButton::clicked, ui.菜单_天气选择, &QWidget::hide);

    for (const FormatButton &format : formatButtons())
        if (auto *button = findChild<QAbstractButton *>(format.buttonName))
            connect(button, &QAbstractButton::clicked, this,
                    [this, command = format.command] { runFormatCommand(command); });
    connect(ui.按钮_撤消, &QAbstractButton::clicked, this, &DiaryWindow::undo);
    connect(ui.按钮_剪切, &QAbstractButton::clicked, this, &DiaryWindow::cut);
    connect(ui.按钮_复制, &QAbstractButton::clicked, this, &DiaryWindow::copy);
    connect(ui.按钮_粘贴, &QAbstractButton::clicked, this, &DiaryWindow::paste);
    connect(ui.组合框_字号大小, &QComboBox::activated, this, &DiaryWindow::pickFontSize);
}

// --- Weather ---

// The weather button shows the mark with the picture of its choice button.
void DiaryWindow::showWeather(WeatherMark mark)
{
    const WeatherChoice &choice = weatherChoice(mark);
    if (auto *button = findChild<QAbstractButton *>(choice.buttonName))
        m_ui->按钮_天气->setIcon(button->icon());
    m_ui->按钮_天气->setToolTip(choice.tooltip);
}

// Changes only the weather of the entry in the editor; the file follows on save.
void DiaryWindow::chooseWeather(WeatherMark mark)
{
    m_ui->菜单_天气选择->hide();
    m_session->chooseWeather(mark);
    showWeather(mark);
}

// --- Formatting ---

void DiaryWindow::runFormatCommand(FormatCommand command)
{
    QTextEdit *editor = m_ui->日记编辑区;
    QTextCursor cursor = editor->textCursor();
    applyFormatCommand(cursor, command);
    editor->setTextCursor(cursor);
    editor->setFocus();
}

void DiaryWindow::pickFontSize(int index)
{
    const std::optional<int> points = fontSizeOfItem(m_ui->组合框_字号大小->itemText(index));
    if (!points)
        return;
    QTextEdit *editor = m_ui->日记编辑区;
    QTextCursor cursor = editor->textCursor();
    applyFontSize(cursor, *points);
    editor->setTextCursor(cursor);
    editor->setFocus();
}

void DiaryWindow::applyColour(const QColor &colour)
{
    QTextEdit *editor = m_ui->日记编辑区;
    QTextCursor cursor = editor->textCursor();
    applyTextColour(cursor, colour);
    editor->setTextCursor(cursor);
    editor->setFocus();
}

void DiaryWindow::undo()
{
    m_ui->日记编辑区->undo();
    m_ui->日记编辑区->setFocus();
}

void DiaryWindow::cut()
{
    m_ui->日记编辑区->cut();
    m_ui->日记编辑区->setFocus();
}

void DiaryWindow::copy()
{
    m_ui->日记编辑区->copy();
    m_ui->日记编辑区->setFocus();
}

void DiaryWindow::paste()
{
    m_ui->日记编辑区->paste();
    m_ui->日记编辑区->setFocus();
}

} // namespace orvo::diary
