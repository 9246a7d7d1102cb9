#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace orvo::dbbrowser {

// How a field's value is kept and shown.
enum class FieldKind { Integer, Single, Double, Currency, DateTime, YesNo, Text, Binary, Other };

// A field of a table, and for Access files where the in-place writer finds
// its value inside a stored row.
struct FieldInfo {
    QString name;
    FieldKind kind = FieldKind::Other;
    int storageType = 0;   // the file's column type code
    int size = 0;          // declared size in bytes
    bool fixed = false;    // kept in the row's fixed part
    int nullBit = 0;       // bit of the null mask: the column number, deleted columns counted
    int fixedOffset = 0;   // offset in the fixed part
    int variableIndex = 0; // index among the row's variable fields
    bool indexed = false;  // part of an index: changes would need the index too
    bool required = false; // NULL not allowed
    QString declaredType;  // SQLite files: the type the column was declared with
};

// Where a row is stored in an Access file.
struct RowPlace {
    quint32 page = 0;
    quint16 row = 0;
};

// One field's values, one per row; only the vector its kind needs is filled.
// Integers, yes/no (0/1) and currency (in 1/10000) are ints; single, double,
// decimal and date/time (days since 1899-12-30) are reals.
struct ColumnValues {
    std::vector<qint64> ints;
    std::vector<double> reals;
    std::vector<QString> texts;
    std::vector<quint8> nulls;
};

// A table as read: its fields and all of its rows, kept by field so that a
// large table costs little memory; the text of a value is made when shown.
struct TableData {
    QString tableName;
    std::vector<FieldInfo> fields;
    std::vector<ColumnValues> columns;
    std::vector<RowPlace> places; // Access files only
    std::vector<qint64> rowIds;   // SQLite files only
    int rows = 0;
    quint32 definitionPage = 0; // Access files: the page of the table definition
    // Why no value of this table may be changed (empty: changes are allowed),
    // e.g. an index whose columns could not be read.
    QString writeRefusal;
    QString sourcePath; // the file the rows were read from

    int fieldCount() const { return int(fields.size()); }
    bool isNull(int row, int field) const { return columns[size_t(field)].nulls[size_t(row)] != 0; }
};

// Where a kind keeps its values.
inline bool keptAsInteger(FieldKind kind)
{
    return kind == FieldKind::Integer || kind == FieldKind::YesNo || kind == FieldKind::Currency;
}
inline bool keptAsReal(FieldKind kind)
{
    return kind == FieldKind::Single || kind == FieldKind::Double || kind == FieldKind::DateTime;
}

} // namespace orvo::dbbrowser
