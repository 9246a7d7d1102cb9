#pragma once

#include "core/job.h"
#include "dbbrowser/accesswriter.h"
#include "dbbrowser/recordmodel.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QTreeWidgetItem;

namespace Ui {
class DatabaseBrowserWindow;
}

namespace orvo::dbbrowser {

class DatabaseAccess;

// Browses an Access database: its tables in a tree, the records of the chosen
// table in a grid, one record's fields in a panel where one value can be
// changed, a keyword search on one field and the export of records to text.
// Tables are read on a worker thread; the grid shows them through a model.
class DatabaseBrowserWindow : public QWidget {
    Q_OBJECT
public:
    explicit DatabaseBrowserWindow(QWidget *parent = nullptr);
    ~DatabaseBrowserWindow() override;

    // Opens a database as the open button does after its dialog.
    void openDatabase(const QString &path);
    bool isLoading() const { return m_loader != nullptr; }
    const RecordModel &records() const { return *m_model; }

Q_SIGNALS:
    // A table's rows are in the grid (or its reading failed).
    void tableShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Margin {
        QWidget *control;
        char dimension; // 'w'idth, 'h'eight, 'l'eft, 't'op
        int distance;
    };

    void connectControls();
    void placeKeywordCaption();
    void measureMargins();
    void chooseDatabase();
    void closeDatabase();
    void selectTable(QTreeWidgetItem *node);
    void loadTable(const QString &tableName);
    void showTable(std::shared_ptr<TableData> table, const QString &error);
    void clearRecordPanel();
    bool panelIsCurrent() const;
    void disableChange();
    void search();
    void gridRowChanged();
    void goToRecord(int viewRow);
    void showRecord(int viewRow);
    void loadField(int fieldRow);
    void modifyField();
    void exportRecords(bool single);
    void setStatus(const QString &text);
    int selectedGridRow() const;
    DatabaseAccess *access();

    std::unique_ptr<Ui::DatabaseBrowserWindow> m_ui;
    RecordModel *m_model;
    DatabaseAccess *m_access = nullptr; // Access files
    DatabaseAccess *m_sqlite = nullptr; // SQLite files
    AccessWriter m_writer;
    QString m_path;
    QString m_tableName;
    int m_rememberedRow = -1;
    int m_panelRow = -1;
    bool m_movingByButton = false;
    std::vector<Margin> m_margins;
    QPointer<Job> m_loader;
};

} // namespace orvo::dbbrowser
