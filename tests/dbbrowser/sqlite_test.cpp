// SQLite files through the SQLite module: tables, values, and writes that
// take the user's text as a value, never as SQL.
#include "core/modules.h"
#include "dbbrowser/databaseaccess.h"
#include "dbbrowser/valuetext.h"
#include "support/testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace orvo::dbbrowser::test {
namespace {

// Writes the fixture through Qt's SQLite driver under its own connection name: people with one
// filled row and one all-NULL row, and a table whose name holds a double quote and whose column
// holds a single quote.
void makeDatabase(const QString &path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char *sql : {
                 "CREATE TABLE people (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, score REAL, photo "
                 "BLOB)",
                 "INSERT INTO people (name, score, photo) VALUES ('张三', 1.5, x'00ff')",
                 "INSERT INTO people (name, score, photo) VALUES (NULL, NULL, NULL)",
                 "CREATE TABLE \"we\"\"ird\" (\"na'me\" TEXT)",
                 "INSERT INTO \"we\"\"ird\" VALUES ('x')",
             })
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        db.close();
    }
    // The handle lives in the inner block so it is destroyed before removeDatabase; Qt warns if a
    // connection is removed while a QSqlDatabase for it still exists.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// On failure this records a non-fatal failure with the module's error and returns nullptr, so each
// caller asserts the pointer before use.
DatabaseAccess *sqliteModule()
{
    Result<DatabaseAccess *> module = loadModule<DatabaseAccess>(QStringLiteral("orvo_sqlite"));
    EXPECT_TRUE(module.ok()) << (module.ok() ? "" : module.error().toStdString());
    return module.ok() ? *module : nullptr;
}

TEST(Sqlite, ListsAndReadsTables)
{
    orvo::test::ScratchRunDirectory dir;
    const QString path = dir.file(QStringLiteral("people.db"));
    makeDatabase(path);
    DatabaseAccess *db = sqliteModule();
    ASSERT_TRUE(db);
    // Names come back unquoted: the SQL name "we""ird" lists as we"ird, after people.
    EXPECT_EQ(db->listTables(path).valueOr({}),
              (QStringList{QStringLiteral("people"), QStringLiteral("we\"ird")}));
    Result<TableData> people = db->readTable(path, QStringLiteral("people"));
    ASSERT_TRUE(people.ok()) << people.error().toStdString();
    ASSERT_EQ(people->rows, 2);
    const QStringList first = {valueText(*people, 0, 0), valueText(*people, 0, 1), valueText(*people, 0, 2),
                               valueText(*people, 0, 3)};
    // REAL values show with eight decimals, and a BLOB shows as a marker, not as its bytes.
    EXPECT_EQ(first, (QStringList{QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("1.50000000"),
                                  QStringLiteral("[BLOB]")}));
    // Row 1 was inserted with NULL in every column but the id; field 1 is name.
    EXPECT_TRUE(people->isNull(1, 1));
    Result<TableData> weird = db->readTable(path, QStringLiteral("we\"ird"));
    ASSERT_TRUE(weird.ok());
    EXPECT_EQ(weird->fields[0].name, QStringLiteral("na'me"));
    EXPECT_FALSE(db->listTables(dir.file(QStringLiteral("missing.db"))).ok());
    // Listing must not create the missing file, which SQLite does by default when it opens a path.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("missing.db"))));
}

TEST(Sqlite, WritesValuesAsParameters)
{
    orvo::test::ScratchRunDirectory dir;
    const QString path = dir.file(QStringLiteral("people.db"));
    makeDatabase(path);
    DatabaseAccess *db = sqliteModule();
    ASSERT_TRUE(db);
    // writeValue updates this in-memory table as well as the file, so each write is checked in the
    // table and again after a fresh read.
    TableData people = db->readTable(path, QStringLiteral("people")).value();
    const QString hostile = QStringLiteral("x'; DROP TABLE people; --");
    const struct {
        int row, field;
        QString text, shown;
    } writes[] = {
        {0, 1, hostile, hostile},
        {1, 1, QStringLiteral("李四"), QStringLiteral("李四")},
        {0, 2, QStringLiteral("2.25"), QStringLiteral("2.25000000")},
        {1, 1, QString(), QString()},
    };
    // Writes apply in order to the same table: row 1's name becomes 李四 and then NULL through a
    // null QString, and the text full of quotes and SQL is stored verbatim as a value.
    for (const auto &w : writes) {
        ASSERT_TRUE(db->writeValue(path, people, w.row, w.field, w.text).ok()) << w.text.toStdString();
        EXPECT_EQ(valueText(people, w.row, w.field), w.shown);
        const TableData again = db->readTable(path, QStringLiteral("people")).value();
        EXPECT_EQ(valueText(again, w.row, w.field), w.shown);
    }
    EXPECT_TRUE(people.isNull(1, 1));
    // Row 5 is past the table's two rows, so the write fails.
    EXPECT_FALSE(db->writeValue(path, people, 5, 1, QStringLiteral("x")).ok());
}

// A text that is no value of the column's declared type is refused (SQLite
// would store it as text and the browser would show 0); numbers are stored as
// numbers; columns declared for text or for nothing take any text.
TEST(Sqlite, ValuesMustConvertToTheDeclaredType)
{
    orvo::test::ScratchRunDirectory dir;
    const QString path = dir.file(QStringLiteral("typed.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("typed"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Columns n, r, d, s, b and u are fields 0 to 5; u has no declared type, and b is never
        // written.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (n INTEGER, r REAL, d DECIMAL(10,2), s VARCHAR(9), "
                                          "b BLOB, u)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t VALUES (1, 1.5, 2.5, 'a', NULL, 'u')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("typed"));
    DatabaseAccess *db = sqliteModule();
    ASSERT_TRUE(db);
    // Traces: in INTEGER, " 42 " is trimmed to 42 and 1.5 is refused; in REAL, 7 reads 7.00000000;
    // DECIMAL keeps 3.75 as written; VARCHAR and the untyped column take 123 and 12 unchanged.
    const struct {
        int field;
        QString text;
        QString shown; // null: refused
    } writes[] = {
        {0, QStringLiteral("abc"), QString()},
        {0, QStringLiteral("1.5"), QString()},
        {0, QStringLiteral(" 42 "), QStringLiteral("42")},
        {1, QStringLiteral("abc"), QString()},
        {1, QStringLiteral("2.25"), QStringLiteral("2.25000000")},
        {1, QStringLiteral("7"), QStringLiteral("7.00000000")},
        {2, QStringLiteral("ten"), QString()},
        {2, QStringLiteral("3.75"), QStringLiteral("3.75")},
        {3, QStringLiteral("123"), QStringLiteral("123")},
        {5, QStringLiteral("anything"), QStringLiteral("anything")},
        {5, QStringLiteral("12"), QStringLiteral("12")},
        {0, QString(), QString()}, // NULL is no conversion: stored
    };
    // Each case rereads the table and snapshots the file, so that a refusal can be shown to leave
    // every byte as it was.
    for (const auto &w : writes) {
        SCOPED_TRACE(w.text.toStdString());
        TableData table = db->readTable(path, QStringLiteral("t")).value();
        const QByteArray before = orvo::test::readBytes(path);
        const Status written = db->writeValue(path, table, 0, w.field, w.text);
        const TableData again = db->readTable(path, QStringLiteral("t")).value();
        // A null shown text with a non-empty text marks a refusal; the last case has a null text
        // and goes on as a NULL write.
        if (w.shown.isNull() && !w.text.isEmpty()) {
            EXPECT_FALSE(written.ok());
            EXPECT_TRUE(orvo::test::readBytes(path) == before);
            continue;
        }
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        EXPECT_EQ(valueText(again, 0, w.field), w.shown);
        EXPECT_EQ(valueText(table, 0, w.field), w.shown);
    }
}

} // namespace
} // namespace orvo::dbbrowser::test
