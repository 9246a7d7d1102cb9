/*
 * Runs the database browser window, built from the designed form. Opening a file fills the table
 * tree through a module loaded on demand: SQLite files go to one module and everything else to the
 * Access one. Choosing a table starts a worker read; the read's callback hands the rows to the
 * record model behind the grid. Choosing a grid row fills the record panel, and choosing a panel
 * field loads it into the editor. A change is written only while panelIsCurrent() holds: SQLite
 * files go through the module, Access files through the window's own writer, and the grid cell is
 * updated afterwards. Resizing reapplies the margins measured once when the window was built.
 */
#include "dbbrowser/databasebrowserwindow.h"

#include "core/atomicfile.h"
#include "core/modules.h"
#include "dbbrowser/databaseaccess.h"
#include "ui/busyindicator.h"
#include "ui/dialogs.h"
#include "ui_databasebrowserwindow.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QResizeEvent>

namespace orvo::dbbrowser {
namespace {

// The item value that marks the root node.
constexpr int RootMark = 9;
// Role holding each tree node's mark: RootMark on the file node and 0 on table nodes, so
// selectTable and the reload check can tell them apart.
constexpr int ItemValueRole = Qt::UserRole + 1;

const QString OpenTitle = QStringLiteral("请选择要打开的数据库");
const QString OpenFilter = QStringLiteral("数据库文件 (*.mdb *.accdb *.sqlite *.db);;所有文件 (*)");
const QString ExportTitle = QStringLiteral("请输入要保存的文件名");
const QString ExportFilter = QStringLiteral("文本文件 (*.txt)");

// The table icon has a second image for the selected state, so a chosen table node shows the
// selected picture.
QIcon tablePicture()
{
    QIcon icon(QStringLiteral(":/dbbrowser/node_table.svg"));
    icon.addFile(QStringLiteral(":/dbbrowser/node_table_selected.svg"), QSize(), QIcon::Selected);
    return icon;
}

// Chooses the module by suffix alone, case-insensitively: "a.DB" counts as SQLite, while ".mdb",
// ".accdb" or no suffix go to the Access module.
bool isSqliteFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("sqlite") || suffix == QStringLiteral("db") ||
           suffix == QStringLiteral("sqlite3");
}

// The part of a path after the last "/" or "\".
QString fileNameOf(const QString &path)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name is returned whole;
    // "C:\data\a.mdb" gives "a.mdb" and "dir/sub\b.db" gives "b.db".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

DatabaseBrowserWindow::DatabaseBrowserWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::DatabaseBrowserWindow>()),
      m_model(new RecordModel(this))
{
    // setModel must come before connectControls, because the grid's selection model it connects to
    // exists only once the model is set.
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/dbbrowser/node_database.svg")));
    m_ui->列表框_字段显示->setModel(m_model);
    m_ui->列表框_字段显示->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->列表框_字段显示->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui->列表框_字段显示->header()->setDefaultSectionSize(100);
    m_ui->列表框_字段显示->header()->setStretchLastSection(false);
    m_ui->列表框_记录显示->setColumnWidth(0, 100);
    m_ui->列表框_记录显示->setColumnWidth(1, 130);
    placeKeywordCaption();
    // Measured right after setupUi, so every margin is taken from the form's designed size before
    // any resize.
    measureMargins();
    connectControls();
    clearRecordPanel();
    setStatus(QStringLiteral("请打开一个数据库文件"));
}

DatabaseBrowserWindow::~DatabaseBrowserWindow()
{
    // A table still being read finishes on its own and its result is dropped
    // (the job's rule); the window never waits for it, as a damaged file can
    // keep a library busy.
    if (m_loader)
        ui::BusyIndicator(0);
}

void DatabaseBrowserWindow::connectControls()
{
    connect(m_ui->按钮_打开数据库, &QPushButton::clicked, this, &DatabaseBrowserWindow::chooseDatabase);
    connect(m_ui->按钮_关闭数据库, &QPushButton::clicked, this, &DatabaseBrowserWindow::closeDatabase);
    connect(m_ui->树型框_表显示, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { selectTable(node); });
    connect(m_ui->按钮_查找关键字, &QPushButton::clicked, this, &DatabaseBrowserWindow::search);
    connect(m_ui->编辑框_关键字, &QLineEdit::returnPressed, this, &DatabaseBrowserWindow::search);
    connect(m_ui->列表框_字段显示->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DatabaseBrowserWindow::gridRowChanged);
    connect(m_ui->列表框_记录显示, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            loadField(m_ui->列表框_记录显示->indexOfTopLevelItem(item));
    });
    connect(m_ui->按钮_修改记录, &QPushButton::clicked, this, &DatabaseBrowserWindow::modifyField);
    connect(m_ui->按钮_记录_首记录, &QPushButton::clicked, this, [this] { goToRecord(0); });
    connect(m_ui->按钮_记录_上一条, &QPushButton::clicked, this,
            [this] { goToRecord(selectedGridRow() - 1); });
    connect(m_ui->按钮_记录_下一条, &QPushButton::clicked, this,
            [this] { goToRecord(selectedGridRow() + 1); });
    connect(m_ui->按钮_记录_尾记录, &QPushButton::clicked, this,
            [this] { goToRecord(m_model->rowCount() - 1); });
    connect(m_ui->按钮_记录_导出单条记录, &QPushButton::clicked, this, [this] { exportRecords(true); });
    connect(m_ui->按钮_记录_导出所有记录, &QPushButton::clicked, this, [this] { exportRecords(false); });
}

// The keyword caption is placed by its 24 leading spaces, which must reach past
// the field combo box whatever the width of a space in the font.
void DatabaseBrowserWindow::placeKeywordCaption()
{
    QLabel *caption = m_ui->标签_标题背景;
    // Example: keyword box at x 400 and caption at x 100 give wanted 240; if 24 spaces measure 96
    // pixels, the caption gets a left margin of 144 so its text starts past the combo box.
    const int wanted = m_ui->编辑框_关键字->x() - caption->x() - 60;
    const int spaces = caption->fontMetrics().horizontalAdvance(QString(24, QLatin1Char(' ')));
    if (spaces < wanted)
        caption->setContentsMargins(wanted - spaces, 0, 0, 0);
}

// The window's size minus a control's size or place, kept for every resize.
void DatabaseBrowserWindow::measureMargins()
{
    const int w = width(), h = height();
    // The dimension letter selects both the control's value and which window side it is measured
    // from: width and left use the window width, height and top use its height.
    auto add = [&](QWidget *c, char dimension) {
        const int value = dimension == 'w'   ? c->width()
                          : dimension == 'h' ? c->height()
                          : dimension == 'l' ? c->x()
                                             : c->y();
        m_margins.push_back({c, dimension, (dimension == 'w' || dimension == 'l' ? w : h) - value});
    };
    add(m_ui->外形框_背景2, 'w');
    add(m_ui->外形框_背景2, 'h');
    add(m_ui->外形框_背景1, 'h');
    add(m_ui->标签_日期说明, 'w');
    add(m_ui->标签_日期说明, 't');
    add(m_ui->树型框_表显示, 'h');
    add(m_ui->按钮_修改记录, 'w');
    add(m_ui->按钮_修改记录, 't');
    add(m_ui->列表框_字段显示, 'w');
    add(m_ui->列表框_字段显示, 'h');
    add(m_ui->列表框_记录显示, 't');
    add(m_ui->编辑框_记录修改, 'w');
    add(m_ui->编辑框_记录修改, 't');
    add(m_ui->按钮_查找关键字, 'l');
    add(m_ui->标签_标题背景, 'w');
    add(m_ui->编辑框_关键字, 'w');
    add(m_ui->外形框_记录位置, 't');
}

void DatabaseBrowserWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    // Each control keeps its recorded distance to the window edge. Example: a button at x 700 in
    // an 800-wide window has distance 100; at width 1000 it moves to x 900. Widths and heights are
    // clamped at 0, while positions are not.
    for (const Margin &m : m_margins) {
        QRect g = m.control->geometry();
        switch (m.dimension) {
        case 'w':
            g.setWidth(std::max(0, w - m.distance));
            break;
        case 'h':
            g.setHeight(std::max(0, h - m.distance));
            break;
        case 'l':
            g.moveLeft(w - m.distance);
            break;
        default:
            g.moveTop(h - m.distance);
            break;
        }
        m.control->setGeometry(g);
    }
}

// The module that reads the open file: SQLite files by their name, anything
// else as an Access file.
DatabaseAccess *DatabaseBrowserWindow::access()
{
    const bool sqlite = isSqliteFile(m_path);
    // A reference to the member, so a loaded module is stored once per kind and reused for every
    // later file of that kind.
    DatabaseAccess *&module = sqlite ? m_sqlite : m_access;
    if (!module) {
        Result<DatabaseAccess *> loaded =
            loadModule<DatabaseAccess>(sqlite ? QStringLiteral("orvo_sqlite") : QStringLiteral("orvo_mdb"));
        // On a failed load the error becomes the status and nothing is cached, so the next call
        // tries loading again.
        if (!loaded) {
            setStatus(loaded.error());
            return nullptr;
        }
        module = *loaded;
    }
    return module;
}

void DatabaseBrowserWindow::chooseDatabase()
{
    const QString path = ui::Dialogs::openFile(this, OpenTitle, QString(), OpenFilter);
    if (!path.isEmpty())
        openDatabase(path);
}

void DatabaseBrowserWindow::openDatabase(const QString &path)
{
    // Set before anything else, so a table read still running for the old file no longer matches
    // m_path when it finishes and is dropped.
    m_path = path;
    // The grid and the panel may still show the previous file's record: it can
    // no longer be changed.
    disableChange();
    QTreeWidget *tree = m_ui->树型框_表显示;
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {fileNameOf(path)});
    root->setIcon(0, QIcon(QStringLiteral(":/dbbrowser/node_database.svg")));
    root->setData(0, ItemValueRole, RootMark);
    // A file the library cannot open lists no tables.
    if (DatabaseAccess *db = access()) {
        Result<QStringList> tables = db->listTables(path);
        const QIcon picture = tablePicture();
        // A failed listing adds no table nodes, but its error replaces the table count in the
        // status line.
        for (const QString &name : tables.valueOr({})) {
            auto *node = new QTreeWidgetItem(root, {name});
            node->setIcon(0, picture);
            node->setData(0, ItemValueRole, 0);
        }
        setStatus(tables ? QStringLiteral("%1 个表").arg(tables->size()) : tables.error());
    }
    root->setExpanded(true);
}

void DatabaseBrowserWindow::closeDatabase()
{
    m_path = QStringLiteral(" ");
    m_tableName.clear();
    m_ui->树型框_表显示->clear();
    m_ui->组合框_字段显示->clear();
    m_model->clear();
    clearRecordPanel();
    setStatus(QString());
}

void DatabaseBrowserWindow::selectTable(QTreeWidgetItem *node)
{
    // The file node and a cleared tree (null) are ignored, so the grid keeps whatever it showed.
    if (!node || node->data(0, ItemValueRole).toInt() == RootMark)
        return;
    // A new table forgets the field row remembered in the panel, since its fields differ.
    m_rememberedRow = -1;
    m_tableName = node->text(0);
    m_ui->组合框_字段显示->clear();
    m_model->clear();
    clearRecordPanel();
    m_ui->编辑框_关键字->clear();
    // While another table is read, this one is read when that one ends.
    if (!isLoading())
        loadTable(m_tableName);
}

// The panel's record may be changed only while it belongs to the table chosen
// in the open file.
bool DatabaseBrowserWindow::panelIsCurrent() const
{
    const std::shared_ptr<TableData> &table = m_model->records().table();
    // Compares against the table the model actually holds, so a record from an older file or
    // table, still on screen while another loads, is never edited.
    return table && m_panelRow >= 0 && !m_tableName.isEmpty() && table->sourcePath == m_path &&
           table->tableName == m_tableName;
}

void DatabaseBrowserWindow::disableChange()
{
    m_ui->编辑框_记录修改->setEnabled(false);
    m_ui->按钮_修改记录->setEnabled(false);
}

// Reading a large table takes a moment: it is read on a worker thread while the
// window stays usable, then shown at once through the model.
void DatabaseBrowserWindow::loadTable(const QString &tableName)
{
    DatabaseAccess *db = access();
    if (!db)
        return;
    const QString path = m_path;
    // The lambda captures the path and table name by value, because the worker must not read
    // members that the window can change while it runs.
    auto read = [db, path, tableName] { return db->readTable(path, tableName); };
    m_loader = Job::run(this, std::move(read), [this, path, tableName](Result<TableData> result) {
        // Cleared first so isLoading() is false for the rest of the callback, including the
        // loadTable call below.
        m_loader = nullptr;
        ui::BusyIndicator(0);
        // The rows are shown only if the file and table are still the ones this read was started
        // for.
        if (m_path == path && m_tableName == tableName) {
            if (result.ok()) {
                auto table = std::make_shared<TableData>(std::move(result).value());
                table->sourcePath = path;
                showTable(std::move(table), QString());
            } else {
                showTable(nullptr, result.error());
            }
            return;
        }
        // Closed, another file opened or another table chosen meanwhile: the
        // rows read are dropped, and a table chosen since comes next.
        QTreeWidgetItem *chosen = m_ui->树型框_表显示->currentItem();
        // selectTable skips loading while a read runs, so the table chosen meanwhile is read here;
        // if none is chosen, tableShown is still emitted so waiters are released.
        if (chosen && chosen->data(0, ItemValueRole).toInt() != RootMark && chosen->text(0) == m_tableName)
            loadTable(m_tableName);
        else
            Q_EMIT tableShown();
    });
    setStatus(QStringLiteral("正在读取表 %1 ...").arg(tableName));
    ui::BusyIndicator(1);
}

void DatabaseBrowserWindow::showTable(std::shared_ptr<TableData> table, const QString &error)
{
    if (!table) {
        setStatus(error);
        Q_EMIT tableShown();
        return;
    }
    // The field combo gets its names before the model takes ownership of the table through the
    // move, which is why the row count is also saved first.
    for (const FieldInfo &field : table->fields)
        m_ui->组合框_字段显示->addItem(field.name);
    const int rows = table->rows;
    m_model->setRecords(RecordSet(std::move(table)));
    if (m_ui->组合框_字段显示->count() > 0)
        m_ui->组合框_字段显示->setCurrentIndex(0);
    setStatus(QStringLiteral("表 %1: %2 条记录").arg(m_tableName).arg(rows));
    Q_EMIT tableShown();
}

void DatabaseBrowserWindow::clearRecordPanel()
{
    // -1 marks no record in the panel, which makes panelIsCurrent() fail until showRecord sets a
    // row.
    m_panelRow = -1;
    m_ui->列表框_记录显示->clear();
    m_ui->编辑框_记录修改->clear();
    m_ui->编辑框_记录修改->setEnabled(false);
    m_ui->按钮_修改记录->setEnabled(false);
}

// The search is done here over the values read, never by building a query
// from the user's text: the keyword is matched literally.
void DatabaseBrowserWindow::search()
{
    const std::shared_ptr<TableData> &table = m_model->records().table();
    if (!table || isLoading())
        return;
    const int field = m_ui->组合框_字段显示->currentIndex();
    // The new record set shares the same table and lists only matching rows, so view rows no
    // longer equal table rows; tableRow() maps them back.
    std::vector<int> rows = findRows(*table, field, m_ui->编辑框_关键字->text());
    const int found = int(rows.size());
    m_model->setRecords(RecordSet(table, std::move(rows)));
    clearRecordPanel();
    setStatus(QStringLiteral("找到 %1 条记录").arg(found));
}

int DatabaseBrowserWindow::selectedGridRow() const
{
    const QModelIndex current = m_ui->列表框_字段显示->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DatabaseBrowserWindow::gridRowChanged()
{
    // Suppressed while goToRecord moves the current index, which then calls showRecord itself once
    // after scrolling.
    if (!m_movingByButton)
        showRecord(selectedGridRow());
}

// The record buttons stay within the rows: "上一条" on the first row and
// "下一条" on the last keep the row shown.
void DatabaseBrowserWindow::goToRecord(int viewRow)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    // Example: with 5 rows, "上一条" on row 0 asks for -1 and stays at 0, and "下一条" on row 4 asks for
    // 5 and stays at 4; an empty grid does nothing.
    viewRow = std::clamp(viewRow, 0, count - 1);
    m_movingByButton = true;
    m_ui->列表框_字段显示->setCurrentIndex(m_model->index(viewRow, 0));
    m_movingByButton = false;
    m_ui->列表框_字段显示->scrollTo(m_model->index(viewRow, 0));
    showRecord(viewRow);
}

void DatabaseBrowserWindow::showRecord(int viewRow)
{
    // Saved before clearRecordPanel and restored after refilling, so moving to another record
    // reselects the field row chosen before.
    const int remembered = m_rememberedRow;
    clearRecordPanel();
    RecordSet &records = m_model->records();
    if (viewRow < 0 || viewRow >= records.recordCount())
        return;
    records.moveTo(viewRow);
    m_panelRow = viewRow;
    QList<QTreeWidgetItem *> rows;
    for (int field = 0; field < records.fieldCount(); ++field)
        rows << new QTreeWidgetItem({records.fieldName(field), records.readField(field)});
    m_ui->列表框_记录显示->addTopLevelItems(rows);
    m_rememberedRow = remembered;
    // Only rows above 0 are reselected, and only when the new record has that many fields.
    if (m_rememberedRow > 0 && m_rememberedRow < rows.size())
        m_ui->列表框_记录显示->setCurrentItem(rows[m_rememberedRow]);
}

void DatabaseBrowserWindow::loadField(int fieldRow)
{
    // Editing is enabled only here, when a field of a current record is chosen.
    if (!panelIsCurrent() || fieldRow < 0)
        return;
    m_ui->按钮_修改记录->setEnabled(true);
    m_ui->编辑框_记录修改->setEnabled(true);
    m_ui->编辑框_记录修改->setPlainText(m_model->records().text(m_panelRow, fieldRow));
    // Remembered so the next record shown reopens the same field.
    m_rememberedRow = fieldRow;
}

// Changes the record the panel shows, whatever record the view stands on.
void DatabaseBrowserWindow::modifyField()
{
    QTreeWidgetItem *item = m_ui->列表框_记录显示->currentItem();
    RecordSet &records = m_model->records();
    // Any failed check also turns editing off, so a stale panel cannot be submitted again.
    if (!item || !panelIsCurrent() || m_panelRow >= records.recordCount()) {
        disableChange();
        return;
    }
    const int field = m_ui->列表框_记录显示->indexOfTopLevelItem(item);
    const QString text = m_ui->编辑框_记录修改->toPlainText();
    DatabaseAccess *db = access();
    // The panel's view row is mapped to the table row, because after a search the two differ.
    const int row = records.tableRow(m_panelRow);
    // Written into the file the shown record was read from, never another.
    const QString source = records.table()->sourcePath;
    // Without a module even an Access write fails, because the writer is reached only when
    // access() succeeded. SQLite goes through its module, and anything else through the window's
    // own writer.
    const Status written = !db ? failure(QStringLiteral("数据库模块不可用"))
                           : isSqliteFile(source)
                               ? db->writeValue(source, *records.table(), row, field, text)
                               : m_writer.write(source, *records.table(), row, field, text);
    if (!written) {
        ui::Dialogs::warn(this, QStringLiteral("修改数据失败!\n\n%1").arg(written.error()),
                          QStringLiteral("修改失败"));
        return;
    }
    // The panel and the grid cell are refreshed from the table, which each writer updates on
    // success, so they show the stored form of the value.
    item->setText(1, records.text(m_panelRow, field));
    m_model->cellChanged(m_panelRow, field);
    setStatus(QStringLiteral("已修改 %1").arg(records.fieldName(field)));
}

void DatabaseBrowserWindow::exportRecords(bool single)
{
    QString file = ui::Dialogs::saveFile(this, ExportTitle, QString(), ExportFilter);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    const RecordSet &records = m_model->records();
    std::vector<int> rows;
    // Single export with no grid row selected falls back to every row in the current record set,
    // search results included.
    if (single && selectedGridRow() >= 0) {
        rows.push_back(selectedGridRow());
    } else {
        for (int row = 0; row < records.recordCount(); ++row)
            rows.push_back(row);
    }
    const QByteArray text = dbbrowser::exportRecords(records, rows);
    // Empty export text counts as a failure, and nothing is written in that case.
    if (text.isEmpty() || !writeFileAtomically(file, text)) {
        ui::Dialogs::warn(this, QStringLiteral("导出记录失败!"), QStringLiteral("导出失败"));
        return;
    }
    ui::Dialogs::inform(this, QStringLiteral("导出记录成功!"), QStringLiteral("导出成功"));
}

void DatabaseBrowserWindow::setStatus(const QString &text)
{
    // Empty text clears the label; anything else gets the " ::: " prefix.
    m_ui->标签_日期说明->setText(text.isEmpty() ? QString() : QStringLiteral(" ::: ") + text);
}

} // namespace orvo::dbbrowser
