#pragma once

#include "dbbrowser/databaseaccess.h"
#include "support/testenv.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace orvo::dbbrowser::test {

inline QString mdbDir()
{
    return orvo::test::sharedDir() + QStringLiteral("/testdata/mdb");
}

inline QString fixture(const QString &name)
{
    return mdbDir() + QLatin1Char('/') + name;
}

// The Access module, loaded as the browser loads it.
DatabaseAccess *accessModule();

// What an mdbtools program prints, as UTF-8.
QString runTool(const QString &program, const QStringList &arguments);

// mdb-export of a whole table: one list of cells per row; NULL is NullMark,
// dates "%Y-%m-%d %H:%M:%S", yes/no "TRUE"/"FALSE".
inline const QString NullMark = QStringLiteral("\x02|NULL|\x02");
std::vector<QStringList> exportedRows(const QString &file, const QString &table);

// Whether our text of a value says the same as mdb-export's.
bool sameValue(FieldKind kind, const QString &ours, const QString &exported);

// Copies a fixture into a scratch directory, writable.
QString scratchCopy(const QString &dir, const QString &name);

} // namespace orvo::dbbrowser::test
