#pragma once

#include "core/result.h"
#include "dbbrowser/tabledata.h"

#include <QByteArray>

#include <vector>

namespace orvo::dbbrowser {

// The file format's generation: Jet 3 has 2 KB pages and one-byte row
// fields, Jet 4 and ACE 4 KB pages and two-byte ones.
struct PageFormat {
    int pageSize = 4096;
    bool jet3 = false;
};

// Where the parts of one stored row lie inside its data page (page offsets;
// variable offsets relative to the row's start, the last one the end of the
// variable data).
struct RowLayout {
    int start = 0;
    int end = 0; // one past the last byte
    int columnCount = 0;
    int nullMaskStart = 0;
    int fixedStart = 0;
    std::vector<int> variableOffsets;
    int variableTableStart = 0; // lowest byte of the variable offset table
};

// Finds a live row in a data page of the table; refuses deleted rows, rows
// moved to another page, and anything that does not add up.
Result<RowLayout> locateRow(const QByteArray &page, const PageFormat &format, quint32 definitionPage, int row,
                            bool hasVariableFields);

// A field's new value for the page: its stored bytes (empty for NULL and for
// yes/no, whose value is its null-mask bit) and whether it is present.
struct StoredValue {
    QByteArray bytes;
    bool present = false;
};

// Converts the user's text to the field's stored form; empty text is NULL.
Result<StoredValue> storedValue(const FieldInfo &field, const QString &text);

// Puts the value into the row inside the page, keeping the null mask and the
// variable offsets consistent; refuses what would not fit the row's space.
Status rewriteField(QByteArray &page, const PageFormat &format, const RowLayout &row, const FieldInfo &field,
                    const StoredValue &value);

} // namespace orvo::dbbrowser
