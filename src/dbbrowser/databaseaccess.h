#pragma once

#include "core/result.h"
#include "dbbrowser/tabledata.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

namespace orvo::dbbrowser {

// The database library behind the browser, in a module loaded when the browser
// first opens a file. Only reading lives here: writes to Access files are the
// browser's own page writer.
class DatabaseAccess {
public:
    virtual ~DatabaseAccess() = default;

    // The user tables in catalogue order; an unreadable file is an error.
    virtual Result<QStringList> listTables(const QString &path) = 0;
    // All rows of a table. Long values (memo) are read whole, binary values
    // not at all (they are shown as a mark).
    virtual Result<TableData> readTable(const QString &path, const QString &table) = 0;
};

} // namespace orvo::dbbrowser

#define OrvoDatabaseAccess_iid "org.orvo.DatabaseAccess/1"
Q_DECLARE_INTERFACE(orvo::dbbrowser::DatabaseAccess, OrvoDatabaseAccess_iid)
