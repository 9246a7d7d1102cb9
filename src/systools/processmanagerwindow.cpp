/*
 * Runs the process manager window. The process list is filled from a ProcessSource on the window
 * thread, and a change of current row reads that process's mapped files into the module list and
 * asks for its file's version. Version lookups run one at a time as jobs; a click during a lookup
 * only records the newest file, which the finishing job then looks up. Ending processes runs as a
 * job with the grace time and refills the list when done.
 */
#include "systools/processmanagerwindow.h"

#include "core/job.h"
#include "systools/processformat.h"
#include "systools/versioninfo.h"
#include "ui/bringtofront.h"
#include "ui/dialogs.h"
#include "ui/dragmover.h"
#include "ui/shapedwindow.h"
#include "ui_processmanagerwindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QResizeEvent>
#include <QStyle>

#include <QUrl>

#include <algorithm>
#include <climits>
#include <utility>

namespace orvo::systools {
namespace {

// Item data roles: column 0 keeps the pid (or module base) as a number, since the visible text is
// hex.
constexpr int ValueRole = Qt::UserRole;
// The executable path a process row carries for the version lookup.
constexpr int FileRole = Qt::UserRole + 1;
constexpr int MinimumHeight = 320;

// The page of the browser box: about this program, from the program itself.
constexpr const char *AboutPage =
    "<p style='margin:2px'><b>Orvo 进程管理器</b></p>"
    "<p style='margin:2px'>点击进程查看它加载的模块和版本信息; 按住 Ctrl 可选择多个进程一起结束。</p>"
    "<p style='margin:2px'>结束进程时先请求它自行退出, 片刻后仍未退出则强制结束。</p>";

void setWidths(QTreeWidget *list, std::initializer_list<int> widths)
{
    int column = 0;
    for (int width : widths)
        list->setColumnWidth(column++, width);
}

// The narrow id columns must show their eight hex digits whole: their text
// takes a narrow face at a smaller size, down to a size still readable, and a
// column that is too narrow even then is widened to fit.
constexpr int SmallestIdPixelSize = 8;

int widestId(const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    // Eight copies of each hex digit, so the widest digit decides and any eight-digit id fits.
    for (const QChar digit : QStringLiteral("0123456789ABCDEF"))
        widest = std::max(widest, metrics.horizontalAdvance(QString(8, digit)));
    return widest;
}

QFont fitIdColumns(QTreeWidget *list, std::initializer_list<int> columns)
{
    // The item view's text margins on either side of a cell.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    // Room is the narrowest given column minus margins; e.g. columns of 60 and 50 pixels with
    // margins of 6 give 44.
    int room = INT_MAX;
    for (int column : columns)
        room = std::min(room, list->columnWidth(column) - margins);
    // A narrow Latin face keeps the digits larger in the same room.
    QFont font = list->font();
    font.setFamilies(
        QStringList{QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("DejaVu Sans Condensed")} +
        font.families());
    // Fixing the resolved pixel size lets the loop below step it down one pixel at a time.
    int size = QFontInfo(font).pixelSize();
    font.setPixelSize(size);
    // Stops at SmallestIdPixelSize even if the digits still overflow; the widening below covers
    // the rest.
    while (widestId(font) > room && size > SmallestIdPixelSize)
        font.setPixelSize(--size);
    for (int column : columns)
        list->setColumnWidth(column, std::max(list->columnWidth(column), widestId(font) + margins));
    return font;
}

// Windows programs under a compatibility layer have a loader as their
// executable; their own file is the mapped module of the same name.
QString versionFileOf(const QString &name, const QString &executable, const QList<ModuleRow> &modules)
{
    // Only names ending in .exe are searched, case-insensitively; the first module of that name
    // wins, otherwise the executable path is used.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        for (const ModuleRow &module : modules)
            if (module.name.compare(name, Qt::CaseInsensitive) == 0)
                return module.path;
    return executable;
}

} // namespace

ProcessManagerWindow::ProcessManagerWindow(std::shared_ptr<ProcessSource> source, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::ProcessManagerWindow>()),
      m_source(source ? std::move(source) : systemProcessSource())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setMinimumHeight(MinimumHeight);
    resize(691, 560);
    // The mask is cut from the current rect, so it follows the resize above and is redone in
    // resizeEvent.
    setMask(ui::roundedRegion(rect(), 28, 28));
    m_mover = new ui::DragMover(this);

    auto &ui = *m_ui;
    setWidths(ui.超级列表框_进程信息, {170, 60, 50, 50, 50, 60});
    setWidths(ui.超级列表框_进程模块信息, {100, 200, 60, 60, 75, 60, 75});
    // Must follow setWidths: fitting reads the column widths just set and may widen them.
    m_processIdFont = fitIdColumns(ui.超级列表框_进程信息, {1, 5});
    m_moduleIdFont = fitIdColumns(ui.超级列表框_进程模块信息, {2, 3});
    ui.超文本浏览框1->setHtml(QString::fromUtf8(AboutPage));

    connect(ui.按钮_删除目录, &QAbstractButton::clicked, this, &ProcessManagerWindow::fillProcessList);
    connect(ui.按钮_结束进程, &QAbstractButton::clicked, this, &ProcessManagerWindow::endSelectedProcesses);
    connect(ui.按钮_运行, &QAbstractButton::clicked, this, &ProcessManagerWindow::runProgram);
    connect(ui.按钮_删除目录2, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui.图形按钮_关闭窗口, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui.图形按钮_最小化, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    // Only the new current item is passed on; it is null when the list has no current row.
    connect(ui.超级列表框_进程信息, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { processClicked(current); });

    fillProcessList();
    ui::BringToFront(this);
}

ProcessManagerWindow::~ProcessManagerWindow() = default;

void ProcessManagerWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setMask(ui::roundedRegion(rect(), 28, 28));
}

void ProcessManagerWindow::fillProcessList()
{
    QTreeWidget *list = m_ui->超级列表框_进程信息;
    // The module and version lists keep showing the last clicked process.
    const QSignalBlocker quiet(list);
    // Blocking signals keeps clear() from firing currentItemChanged, which would otherwise reach
    // processClicked.
    list->clear();
    QList<QTreeWidgetItem *> items;
    for (const ProcessRow &row : m_source->processes()) {
        auto *item = new QTreeWidgetItem({row.name, hex8(row.pid), QString::number(row.priority),
                                          QString::number(row.threads), QString::number(row.usage),
                                          hex8(row.parentPid)});
        item->setFont(1, m_processIdFont);
        item->setFont(5, m_processIdFont);
        item->setData(0, ValueRole, row.pid);
        item->setData(0, FileRole, row.executablePath);
        items.append(item);
    }
    list->addTopLevelItems(items);
    Q_EMIT processListFilled();
}

void ProcessManagerWindow::processClicked(QTreeWidgetItem *current)
{
    // No current row, nothing to show; the module and version lists stay as they are.
    if (!current)
        return;
    const quint32 pid = current->data(0, ValueRole).toUInt();
    const QList<ModuleRow> modules = m_source->modules(pid);
    showModules(modules);
    // The name in column 0 and the stored executable path decide which file's version is read.
    showVersion(versionFileOf(current->text(0), current->data(0, FileRole).toString(), modules));
}

void ProcessManagerWindow::showModules(const QList<ModuleRow> &modules)
{
    QTreeWidget *list = m_ui->超级列表框_进程模块信息;
    list->clear();
    QList<QTreeWidgetItem *> items;
    for (const ModuleRow &module : modules) {
        auto *item = new QTreeWidgetItem({module.name, module.path, hex8(module.id), hex8(module.base),
                                          kbText(module.size), QString::number(module.usage),
                                          QString::number(module.globalUsage)});
        item->setFont(2, m_moduleIdFont);
        item->setFont(3, m_moduleIdFont);
        // The module's base address is kept as a number beside its hex text.
        item->setData(0, ValueRole, module.base);
        items.append(item);
    }
    list->addTopLevelItems(items);
}

void ProcessManagerWindow::showVersion(const QString &file)
{
    m_ui->列表框_版本信息->clear();
    // The newest file replaces any pending one, e.g. clicking A, then B and C during A's lookup
    // leaves only C pending; B is never looked up.
    m_versionFile = file;
    // One package query at a time: moving quickly through the list must not
    // start a query per row passed.
    if (!m_versionLookup)
        startVersionLookup();
}

void ProcessManagerWindow::startVersionLookup()
{
    // Called only with a pending file; exchange empties it, so any click during this job is seen
    // as new.
    const QString file = *std::exchange(m_versionFile, std::nullopt);
    m_versionLookup = Job::run(
        this, [file] { return versionLinesOfFile(file); },
        [this](const QStringList &lines) {
            // Cleared before the check, so a restarted lookup can store its own job and
            // showVersion sees none running.
            m_versionLookup = nullptr;
            if (m_versionFile) // another process was clicked meanwhile
                return startVersionLookup();
            // Lines of a superseded lookup never get here; only the newest file's lines reach the
            // list.
            m_ui->列表框_版本信息->addItems(lines);
            Q_EMIT versionShown();
        });
}

void ProcessManagerWindow::endSelectedProcesses()
{
    QTreeWidget *list = m_ui->超级列表框_进程信息;
    QList<quint32> pids;
    // Selected rows in list order; their pids come from the stored role, not the hex text.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            pids.append(list->topLevelItem(i)->data(0, ValueRole).toUInt());
    if (pids.isEmpty())
        return;
    // Disabled until the job ends, so a second end request cannot overlap the grace wait.
    m_ui->按钮_结束进程->setEnabled(false);
    Job::run(
        this, [source = m_source, pids] { source->endProcesses(pids, EndProcessGrace); },
        [this] {
            m_ui->按钮_结束进程->setEnabled(true);
            // Refilled so the list shows which processes remain.
            fillProcessList();
        });
}

void ProcessManagerWindow::runProgram()
{
    const QString path = ui::Dialogs::openFile(this, QStringLiteral("请选择要打开的程序/文件"), QString(),
                                               QStringLiteral("所有文件 (*)"));
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    // A program runs in its own directory; anything else goes to the
    // desktop's handler for its type.
    if (file.isFile() && file.isExecutable())
        QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath());
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

} // namespace orvo::systools
