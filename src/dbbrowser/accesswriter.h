#pragma once

#include "core/result.h"
#include "dbbrowser/tabledata.h"

#include <QSet>
#include <QString>

namespace orvo::dbbrowser {

// Changes one value of one row of an Access file in place, inside the row's
// own data page: a fixed-size value, or a text whose encoding fits the space
// the row already has. Everything that would move rows or touch other pages
// (longer texts, memo, OLE and binary fields, indexed fields, encrypted files)
// is refused with the reason, leaving the file as it was. Before the first
// write to a file the file is copied to "<name>.bak"; each write is flushed to
// disk and read back.
class AccessWriter {
public:
    // On success the table holds the new value too.
    Status write(const QString &path, TableData &table, int tableRow, int field, const QString &text);

private:
    Status backUpOnce(const QString &path);
    QSet<QString> m_backedUp;
};

} // namespace orvo::dbbrowser
