// The SQLite module: Qt SQL's SQLite driver behind the browser's
// DatabaseAccess. Table and field names come from the file and are quoted as
// identifiers; values only ever travel as bound parameters.
#include "dbbrowser/databaseaccess.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace orvo::dbbrowser {
namespace {

// Quotes a name as an SQLite identifier by doubling each double quote inside it and wrapping the
// whole in double quotes, so a table named my"t becomes "my""t" and cannot end the identifier
// early.
QString quoted(const QString &name)
{
    // QString(name) makes a copy because replace changes its string in place and name is const.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// One connection for the duration of one operation.
class Connection {
public:
    // Each instance registers its own Qt connection, named from the shared counter, so no two live
    // Connection objects use the same name: the first is "orvo-dbbrowser-0", the next
    // "orvo-dbbrowser-1". If the path is missing, m_open stays false and callers report that the
    // file cannot be opened.
    explicit Connection(const QString &path)
        : m_name(QStringLiteral("orvo-dbbrowser-%1").arg(s_next.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // No file is made for a path that does not exist.
        if (QFileInfo::exists(path))
            m_open = db.open();
    }
    // The inner block destroys the local QSqlDatabase handle before removeDatabase runs, because
    // Qt expects no handle to the named connection to remain when it is removed.
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Copying is forbidden because each copy's destructor would close and remove the same named
    // connection.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool open() const { return m_open; }
    // The lookup passes false, so it never opens the database. It returns the handle the
    // constructor opened, or a closed one when the file did not exist.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    // Shared by every Connection in the process. fetchAndAddRelaxed hands each constructor a
    // distinct number, even when operations run at the same time.
    static inline QAtomicInt s_next;
    QString m_name;
    bool m_open = false;
};

// Checks substrings of the upper-cased type in a fixed order, so "INT" wins first: "BIGINT" is
// Integer, and so is "FLOATING POINT" because it contains "INT". "VARCHAR(10)" or an empty type
// matches nothing and becomes Text.
FieldKind kindOfDeclared(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QStringLiteral("INT")))
        return FieldKind::Integer;
    if (type.contains(QStringLiteral("REAL")) || type.contains(QStringLiteral("FLOA")) ||
        type.contains(QStringLiteral("DOUB")))
        return FieldKind::Double;
    if (type.contains(QStringLiteral("BLOB")))
        return FieldKind::Binary;
    return FieldKind::Text;
}

// SQLite keeps any value in any column: a column whose values do not all fit
// its declared kind is shown as text.
FieldKind kindOfValues(FieldKind declared, const std::vector<QVariant> &values)
{
    // Narrows the declared kind while scanning all values and skips NULLs. Any byte array makes
    // the column Binary at once. An Integer column meeting a double becomes Double, and meeting
    // anything else non-integer becomes Text. Example: declared INTEGER with 1, 2.5 and "x"
    // becomes Double at 2.5, then Text at "x".
    for (const QVariant &value : values) {
        if (value.isNull())
            continue;
        const int type = value.typeId();
        if (type == QMetaType::QByteArray)
            return FieldKind::Binary;
        const bool integer = type == QMetaType::LongLong || type == QMetaType::Int;
        if (declared == FieldKind::Integer && !integer)
            declared = type == QMetaType::Double ? FieldKind::Double : FieldKind::Text;
        else if (declared == FieldKind::Double && !integer && type != QMetaType::Double)
            declared = FieldKind::Text;
        else if (declared == FieldKind::Binary)
            declared = FieldKind::Text;
    }
    // An empty or all-NULL column keeps its declared kind.
    return declared;
}

// Appends one row: a null flag always, and a value only to the vector the kind uses. A NULL
// integer is kept as 0 beside a set flag. A Binary column fills only nulls, and valueText never
// reads any of its vectors.
void keep(ColumnValues &column, FieldKind kind, const QVariant &value)
{
    column.nulls.push_back(value.isNull() ? 1 : 0);
    if (kind == FieldKind::Integer)
        column.ints.push_back(value.toLongLong());
    else if (kind == FieldKind::Double)
        column.reals.push_back(value.toDouble());
    else if (kind == FieldKind::Text)
        column.texts.push_back(value.isNull() ? QString() : value.toString());
}

// Overwrites an existing row in place. The row must already exist in the vectors, which holds
// because readRows keeps every row of every column.
void store(ColumnValues &column, FieldKind kind, size_t row, const QVariant &value)
{
    column.nulls[row] = value.isNull() ? 1 : 0;
    if (kind == FieldKind::Integer)
        column.ints[row] = value.toLongLong();
    else if (kind == FieldKind::Double)
        column.reals[row] = value.toDouble();
    else if (kind == FieldKind::Text)
        column.texts[row] = value.isNull() ? QString() : value.toString();
}

// The value to store for the user's text, by the affinity SQLite gives the
// column's declared type: a column declared as a number takes only a number
// (SQLite would keep any other text as text, and it would read back as 0).
// Columns declared for text, BLOB or nothing take the text as it is.
Result<QVariant> boundValue(const FieldInfo &field, const QString &text)
{
    // Empty text binds a null QVariant, so clearing a cell writes NULL, not an empty string.
    if (text.isEmpty())
        return QVariant();
    // Types that contain none of these words, such as "DATE", fall through to text below.
    const QString type = field.declaredType.toUpper();
    const bool integer = type.contains(QStringLiteral("INT"));
    const bool textual = type.contains(QStringLiteral("CHAR")) || type.contains(QStringLiteral("CLOB")) ||
                         type.contains(QStringLiteral("TEXT"));
    const bool real = type.contains(QStringLiteral("REAL")) || type.contains(QStringLiteral("FLOA")) ||
                      type.contains(QStringLiteral("DOUB"));
    const bool numeric = type.contains(QStringLiteral("NUM")) || type.contains(QStringLiteral("DEC"));
    bool ok = false;
    // INT wins over the other words. The trimmed text must be a whole 64-bit number: " 42 " binds
    // 42, while "4.2" fails with a message naming the field and its type.
    if (integer) {
        const qlonglong value = text.trimmed().toLongLong(&ok);
        if (!ok)
            return failure(QStringLiteral("字段“%1”的类型是 %2, “%3”不是整数")
                               .arg(field.name, field.declaredType, text));
        return QVariant(value);
    }
    // Text is bound untrimmed when the type names text or names no number.
    if (textual || (!real && !numeric))
        return QVariant(text);
    // For NUM/DEC columns a whole number stays an exact integer ("12" binds 12). Other text, and
    // any text for REAL columns, goes on to the double parse: "1.5" binds 1.5.
    const qlonglong whole = text.trimmed().toLongLong(&ok);
    if (ok && numeric)
        return QVariant(whole);
    const double value = text.trimmed().toDouble(&ok);
    // Rejects unparsable text and also any result that is not finite, such as infinity.
    if (!ok || !std::isfinite(value))
        return failure(
            QStringLiteral("字段“%1”的类型是 %2, “%3”不是数字").arg(field.name, field.declaredType, text));
    return QVariant(value);
}

class SqliteAccess : public QObject, public DatabaseAccess {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvoDatabaseAccess_iid)
    Q_INTERFACES(orvo::dbbrowser::DatabaseAccess)

public:
    // Reads user tables in rowid order of sqlite_master; views are left out because only type
    // 'table' is kept. The '!' escape makes '_' literal, so only names beginning "sqlite_" are
    // dropped, and a table named "sqliteX" is still listed.
    Result<QStringList> listTables(const QString &path) override
    {
        Connection connection(path);
        if (!connection.open())
            return failure(QStringLiteral("无法打开数据库文件 %1").arg(path));
        QSqlQuery query(connection.db());
        if (!query.exec(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                               "'sqlite!_%' ESCAPE '!' ORDER BY rowid")))
            return failure(query.lastError().text());
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

    // Tries a SELECT that includes rowid first. If that fails, it re-reads without rowid, and the
    // result then has no rowIds. Forward-only stops Qt from caching rows for scrolling back, which
    // matters for large tables.
    Result<TableData> readTable(const QString &path, const QString &tableName) override
    {
        Connection connection(path);
        if (!connection.open())
            return failure(QStringLiteral("无法打开数据库文件 %1").arg(path));
        QSqlQuery query(connection.db());
        query.setForwardOnly(true);
        // Tables made WITHOUT ROWID are read, but cannot be written.
        bool withRowIds = query.exec(QStringLiteral("SELECT rowid, * FROM %1").arg(quoted(tableName)));
        if (!withRowIds && !query.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(tableName))))
            return failure(query.lastError().text());
        return readRows(connection, query, tableName, withRowIds);
    }

    // Checks the row and field bounds and that rowIds covers the row, which fails for tables read
    // without rowid. The text is converted before the file is opened, so bad input never touches
    // it. After the UPDATE, the cell is read back and stored, so the table holds the value SQLite
    // actually kept after its type affinity conversion.
    Status writeValue(const QString &path, TableData &table, int row, int field, const QString &text) override
    {
        if (row < 0 || row >= table.rows || field < 0 || field >= table.fieldCount() ||
            size_t(row) >= table.rowIds.size())
            return failure(QStringLiteral("这个表的记录不能单独修改"));
        if (!table.sourcePath.isEmpty() && table.sourcePath != path)
            return failure(QStringLiteral("这个表不是从 %1 读出的").arg(path));
        ORVO_TRY(value, boundValue(table.fields[size_t(field)], text));
        Connection connection(path);
        if (!connection.open())
            return failure(QStringLiteral("无法打开数据库文件 %1").arg(path));
        const FieldInfo &info = table.fields[size_t(field)];
        QSqlQuery update(connection.db());
        update.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                           .arg(quoted(table.tableName), quoted(info.name)));
        update.addBindValue(*value);
        update.addBindValue(table.rowIds[size_t(row)]);
        if (!update.exec())
            return failure(update.lastError().text());
        // Zero rows affected means the rowid no longer exists in the file, because the row was
        // deleted after it was read.
        if (update.numRowsAffected() != 1)
            return failure(QStringLiteral("记录已不在文件中"));
        QSqlQuery stored(connection.db());
        stored.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                           .arg(quoted(info.name), quoted(table.tableName)));
        stored.addBindValue(table.rowIds[size_t(row)]);
        if (!stored.exec() || !stored.next())
            return failure(stored.lastError().text());
        store(table.columns[size_t(field)], info.kind, size_t(row), stored.value(0));
        return success();
    }

private:
    // Collects every column's values before choosing its kind, because kindOfValues needs all of
    // them. With rowids, column 0 is the rowid and first skips it. Example: a table (a INTEGER, b
    // TEXT) gives record count 3 and fields 2, with a at value(1). sourcePath is the path the
    // connection was given, which writeValue compares.
    static Result<TableData> readRows(Connection &connection, QSqlQuery &query, const QString &tableName,
                                      bool withRowIds)
    {
        TableData data;
        data.tableName = tableName;
        data.sourcePath = connection.db().databaseName();
        const int first = withRowIds ? 1 : 0;
        const QSqlRecord record = query.record();
        const int fields = record.count() - first;
        std::vector<std::vector<QVariant>> values(size_t(std::max(fields, 0)));
        while (query.next()) {
            if (withRowIds)
                data.rowIds.push_back(query.value(0).toLongLong());
            for (int i = 0; i < fields; ++i)
                values[size_t(i)].push_back(query.value(first + i));
            ++data.rows;
        }
        // Runs a second query on the same connection only after the row loop has finished.
        const QStringList declaredTypes = declaredTypesOf(connection, tableName, fields);
        data.columns.resize(size_t(fields));
        for (int i = 0; i < fields; ++i) {
            FieldInfo field;
            field.name = record.fieldName(first + i);
            // Indexing is in range because declaredTypesOf always returns exactly fields entries.
            field.declaredType = declaredTypes[i];
            field.kind = kindOfValues(kindOfDeclared(field.declaredType), values[size_t(i)]);
            for (const QVariant &value : values[size_t(i)])
                keep(data.columns[size_t(i)], field.kind, value);
            data.fields.push_back(field);
        }
        return data;
    }

    static QStringList declaredTypesOf(Connection &connection, const QString &tableName, int fields)
    {
        QStringList types;
        QSqlQuery info(connection.db());
        if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(tableName))))
            while (info.next() && types.size() < fields)
                types << info.value(2).toString();
        while (types.size() < fields)
            types << QString();
        return types;
    }
};

} // namespace
} // namespace orvo::dbbrowser

#include "sqliteaccess.moc"
