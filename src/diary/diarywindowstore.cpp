// The diary window's work on the store: new entries, saving, deleting, the
// keyword search, backup and restore.

#include "diary/datetexts.h"
#include "diary/diarydelete.h"
#include "diary/diarysearch.h"
#include "diary/diarytables.h"
#include "diary/diarywindow.h"

#include "diary/monthtree.h"
#include "ui/busyindicator.h"
#include "ui/dialogs.h"
#include "ui_diarywindow.h"
#include <QPointer>

#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include <tuple>

namespace orvo::diary {
namespace {

// The file dialogs' filter: the part of "name(*.DBAK)|*.DBAK" that Qt reads.
QString dialogFilter()
{
    return QString::fromUtf16(BackupFilter).section(u'|', 0, 0);
}

// A name typed without extension gets ".DBAK".
QString withDefaultExtension(const QString &path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QString::fromUtf16(BackupExtension) : path;
}

} // namespace

void DiaryWindow::connectStore()
{
    auto &ui = *m_ui;
    connect(ui.按钮_编写日记, &QAbstractButton::clicked, this, &DiaryWindow::writeNewEntry);
    connect(ui.按钮_保存日记, &QAbstractButton::clicked, this, &DiaryWindow::saveEntry);
    connect(ui.按钮_删除, &QAbstractButton::clicked, this, &DiaryWindow::deleteEntry);
    connect(ui.按钮_搜索日记, &QAbstractButton::clicked, this, &DiaryWindow::startSearch);
    connect(ui.编辑框_搜索关键字, &QLineEdit::returnPressed, this, &DiaryWindow::startSearch);
    connect(m_search, &DiarySearchTask::finished, this, &DiaryWindow::showSearchResults);
    connect(ui.列表框_搜索结果显示, &QListWidget::currentItemChanged, this, &DiaryWindow::pickResult);
    connect(ui.列表框_搜索结果显示, &QListWidget::itemActivated, this, &DiaryWindow::pickResult);
    connect(ui.按钮_隐藏搜索结果, &QAbstractButton::clicked, this, &DiaryWindow::hideSearchResults);

    connect(ui.按钮_备份菜单, &QAbstractButton::clicked, this, [this] {
        m_ui->菜单_日记备份->setVisible(!m_ui->菜单_日记备份->isVisible());
        m_ui->菜单_日记备份->raise();
    });
    const std::pair<QAbstractButton *, DiaryBackupKind> kinds[] = {{ui.按钮_备份_日, DiaryBackupKind::Day},
                                                                   {ui.按钮_备份_月, DiaryBackupKind::Month},
                                                                   {ui.按钮_备份_年, DiaryBackupKind::Year},
                                                                   {ui.按钮_备份_全部, DiaryBackupKind::All}};
    for (auto [button, kind] : kinds)
        connect(button, &QAbstractButton::clicked, this, [this, kind = kind] { backUp(kind); });
    connect(ui.按钮_备份_取消, &QAbstractButton::clicked, ui.菜单_日记备份, &QWidget::hide);
    connect(ui.按钮_还原, &QAbstractButton::clicked, this, &DiaryWindow::restore);
}

bool DiaryWindow::isSearching() const
{
    return m_search->isRunning();
}

bool DiaryWindow::isStoreWorkRunning() const
{
    return m_storeWork != nullptr;
}

// Writes the template for the selected date when it has no entry yet, adds its
// day node and shows it; a date with an entry is only shown.
void DiaryWindow::writeNewEntry()
{
    const QDate date = selectedDate();
    const DiarySession::NewEntry entry = m_session->writeNewEntry(date, saveQuestion());
    if (m_tree->shownYear() != date.year()) {
        buildTree(date.year());
    } else if (entry.created) {
        m_programSelecting = true;
        m_tree->appendDay(date);
        m_programSelecting = false;
    }
    showEntryResult(entry.shown);
    selectDateNode(date);
}

void DiaryWindow::saveEntry()
{
    // The store reports its own failures to the window.
    std::ignore = m_session->save();
}

// Deletes the selected day, or its whole month while a month node is current.
void DiaryWindow::deleteEntry()
{
    const QDate date = selectedDate();
    const DeleteScope scope =
        MonthTree::isMonthNode(m_ui->树型框_日历显示->currentItem()) ? DeleteScope::Month : DeleteScope::Day;
    const DeleteQuestion question = deleteQuestion(date, scope);
    if (ui::Dialogs::ask(this, question.text, question.title) != ui::Answer::Yes)
        return;
    // A deletion that fails is not reported: the tree forgets the node all
    // the same, and the next rebuild from the disk shows what is left.
    std::ignore = deleteEntries(m_session->store(), date, scope);
    forgetVanishedEntry();
    if (scope == DeleteScope::Month) {
        m_tree->forgetYear();
        ShowSelectedDate();
        return;
    }
    m_programSelecting = true;
    m_tree->removeDay(date);
    m_programSelecting = false;
    selectDateNode(date);
}

// An entry removed from the store is not written back by a later save: the
// editor keeps its text but is bound to no file any more.
void DiaryWindow::forgetVanishedEntry()
{
    const QString &path = m_session->currentEntryPath();
    if (!path.isEmpty() && !QFileInfo::exists(path))
        m_session->close();
}

// --- Search ---

// The search runs on a worker thread; the window stays responsive and the
// busy picture shows until the results arrive.
void DiaryWindow::startSearch()
{
    {
        m_fillingResults = true;
        m_ui->列表框_搜索结果显示->clear();
        m_fillingResults = false;
    }
    m_ui->按钮_搜索日记->setEnabled(false);
    ui::BusyIndicator(1);
    m_search->start(m_session->store().root(), m_ui->编辑框_搜索关键字->text());
}

void DiaryWindow::showSearchResults(const QStringList &results)
{
    ui::BusyIndicator(0);
    m_ui->按钮_搜索日记->setEnabled(!isStoreWorkRunning());
    m_fillingResults = true;
    const QIcon picture(QStringLiteral(":/diary/node_day.svg"));
    for (const QString &result : results)
        new QListWidgetItem(picture, result, m_ui->列表框_搜索结果显示);
    m_fillingResults = false;
    if (!results.isEmpty()) {
        m_ui->按钮_隐藏搜索结果->show();
        m_ui->列表框_搜索结果显示->show();
        m_ui->树型框_日历显示->hide();
    } else {
        // The box runs its own event loop; the window may be gone when it returns.
        const QPointer<DiaryWindow> alive(this);
        ui::Dialogs::inform(this, QString::fromUtf16(NothingFoundText),
                            QString::fromUtf16(NothingFoundTitle));
        if (!alive)
            return;
    }
    Q_EMIT searchFinished();
}

void DiaryWindow::pickResult()
{
    const QListWidgetItem *item = m_ui->列表框_搜索结果显示->currentItem();
    if (m_fillingResults || !item)
        return;
    const std::optional<QDate> date = dateOfResultText(item->text());
    if (!date)
        return;
    setSelectedDate(*date);
    ShowSelectedDate();
    if (selectedDate() != *date) {
        setSelectedDate(*date);
        ShowSelectedDate();
    }
}

void DiaryWindow::hideSearchResults()
{
    m_ui->按钮_隐藏搜索结果->hide();
    m_ui->列表框_搜索结果显示->hide();
    m_ui->树型框_日历显示->show();
}

// --- Backup and restore ---

void DiaryWindow::backUp(DiaryBackupKind kind)
{
    m_ui->菜单_日记备份->hide();
    const QString chosen =
        ui::Dialogs::saveFile(this, QString::fromUtf16(BackupDialogTitle), {}, dialogFilter());
    if (chosen.isEmpty())
        return;
    const DiaryBackup backup(m_session->store());
    // As before, a backup or restore that fails says nothing; the tree shows the store.
    runStoreWork(
        [backup, kind, date = selectedDate(), archive = withDefaultExtension(chosen)] {
            std::ignore = backup.backUp(kind, date, archive);
        },
        {});
}

// Restores an archive, keeping (Yes) or dropping (No) the entries in the
// store, then shows the store again.
void DiaryWindow::restore()
{
    const QString archive =
        ui::Dialogs::openFile(this, QString::fromUtf16(RestoreDialogTitle), {}, dialogFilter());
    if (archive.isEmpty())
        return;
    const ui::Answer answer = ui::Dialogs::ask(this, QString::fromUtf16(RestoreQuestionText),
                                               QString::fromUtf16(RestoreQuestionTitle), true);
    if (answer != ui::Answer::Yes && answer != ui::Answer::No)
        return;
    const RestoreAnswer keep =
        answer == ui::Answer::Yes ? RestoreAnswer::KeepExisting : RestoreAnswer::DropExisting;
    const DiaryBackup backup(m_session->store());
    // As before, a backup or restore that fails says nothing; the tree shows the store.
    runStoreWork([backup, archive, keep] { std::ignore = backup.restore(archive, keep); },
                 [this] {
                     forgetVanishedEntry();
                     m_tree->forgetYear();
                     ShowSelectedDate();
                 });
}

// Store work runs on a worker thread. Meanwhile the controls that read or
// write the store are disabled and the busy picture shows.
void DiaryWindow::runStoreWork(std::function<void()> work, std::function<void()> done)
{
    setStoreControlsEnabled(false);
    ui::BusyIndicator(1);
    m_storeWork = Job::run(this, std::move(work), [this, done = std::move(done)] {
        m_storeWork = nullptr;
        ui::BusyIndicator(0);
        setStoreControlsEnabled(true);
        if (done)
            done();
        Q_EMIT storeWorkFinished();
        if (m_closeWhenDone)
            close();
    });
}

void DiaryWindow::setStoreControlsEnabled(bool enabled)
{
    auto &ui = *m_ui;
    for (QWidget *control :
         {static_cast<QWidget *>(ui.按钮_保存日记), static_cast<QWidget *>(ui.按钮_编写日记),
          static_cast<QWidget *>(ui.按钮_删除), static_cast<QWidget *>(ui.按钮_备份菜单),
          static_cast<QWidget *>(ui.按钮_还原), static_cast<QWidget *>(ui.日期框),
          static_cast<QWidget *>(ui.组合框_最近年份显示), static_cast<QWidget *>(ui.按钮_所有年份),
          static_cast<QWidget *>(ui.按钮_写过日记年份), static_cast<QWidget *>(ui.日记按钮_回到今天),
          static_cast<QWidget *>(ui.树型框_日历显示), static_cast<QWidget *>(ui.列表框_搜索结果显示)})
        control->setEnabled(enabled);
    ui.按钮_搜索日记->setEnabled(enabled && !isSearching());
    ui.日记编辑区->setReadOnly(!enabled);
    ui.菜单_日记备份->hide();
    if (enabled)
        unsetCursor();
    else
        setCursor(Qt::BusyCursor);
}

} // namespace orvo::diary
