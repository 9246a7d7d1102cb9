#pragma once

#include "core/result.h"
#include "dbbrowser/tabledata.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

namespace orvo::dbbrowser {

// A database library behind the browser, in a module loaded when the browser
// first opens such a file: libmdb for Access files, Qt SQL for SQLite files.
class DatabaseAccess {
public:
    virtual ~DatabaseAccess() = default;

    // The user tables in catalogue order; an unreadable file is an error.
    virtual Result<QStringList> listTables(const QString &path) = 0;
    // All rows of a table. Long values (memo) are read whole, binary values
    // not at all (they are shown as a mark).
    virtual Result<TableData> readTable(const QString &path, const QString &table) = 0;
    // Stores one value given as text (empty text: NULL) in the row the table
    // read, and puts the stored value into the table. Access files refuse:
    // their writes are the browser's own.
    virtual Status writeValue(const QString &path, TableData &table, int row, int field,
                              const QString &text) = 0;
};

} // namespace orvo::dbbrowser

#define OrvoDatabaseAccess_iid "org.orvo.DatabaseAccess/2"
Q_DECLARE_INTERFACE(orvo::dbbrowser::DatabaseAccess, OrvoDatabaseAccess_iid)
