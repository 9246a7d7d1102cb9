// In-place changes on copies of the fixtures: after each write mdb-export of
// the whole table differs from before in the changed cell only and the file
// still reads; a refused write leaves the file byte-identical.
#include "dbbrowser/accesswriter.h"
#include "dbbrowser/valuetext.h"
#include "mdb_fixture.h"

#include <QFile>

#include <map>

namespace orvo::dbbrowser::test {
namespace {

// One write to try: the fixture file and table, a row index, a field name, the text to write, and
// the export expected afterwards.
struct Change {
    const char *file;
    const char *table;
    int row;
    const char *field;
    QString text;
    // A null value means the write must be refused. NullMark means the write must store NULL.
    QString exported; // mdb-export's text after the write; empty when refused
};

// Returns -1 after recording a failure when no field has that name, and callers assert the index
// is not negative.
int fieldIndex(const TableData &table, const char *name)
{
    for (int i = 0; i < table.fieldCount(); ++i)
        if (table.fields[size_t(i)].name == QLatin1String(name))
            return i;
    ADD_FAILURE() << "no field " << name;
    return -1;
}

class ModifyTest : public ::testing::Test {
protected:
    // Each change starts from a fresh copy of its fixture, so changes never build on one another.
    void apply(const Change &change)
    {
        SCOPED_TRACE(std::string(change.file) + " " + change.field + " <- " + change.text.toStdString());
        const QString path = scratchCopy(dir.path(), QString::fromLatin1(change.file));
        const QString table = QString::fromLatin1(change.table);
        // The bytes and the export are taken before writing. They serve both as the proof of an
        // unchanged file on refusal and as the baseline for the one-cell difference.
        const QByteArray before = orvo::test::readBytes(path);
        std::vector<QStringList> expected = exportedRows(path, table);
        Result<TableData> data = accessModule()->readTable(path, table);
        ASSERT_TRUE(data.ok());
        const int field = fieldIndex(*data, change.field);
        ASSERT_GE(field, 0);
        AccessWriter writer;
        const Status written = writer.write(path, data.value(), change.row, field, change.text);
        // A null expected export means the write must fail and leave every byte as it was.
        if (change.exported.isNull()) {
            EXPECT_FALSE(written.ok());
            EXPECT_TRUE(orvo::test::readBytes(path) == before) << "a refused write changed the file";
            return;
        }
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        // A successful write must leave a .bak beside the file holding exactly the bytes from
        // before.
        EXPECT_TRUE(orvo::test::readBytes(path + QStringLiteral(".bak")) == before);
        expected[size_t(change.row)][field] = change.exported;
        // The whole table's export is compared, so a change to any other cell or row fails here,
        // not only a wrong target cell.
        EXPECT_EQ(exportedRows(path, table), expected);
        Result<TableData> again = accessModule()->readTable(path, table);
        ASSERT_TRUE(again.ok());
        // The reread cell is compared with the cell of the table that was passed to write. So this
        // passes only if that in-memory table now holds the written value too.
        EXPECT_EQ(valueText(*again, change.row, field), valueText(*data, change.row, field))
            << "the table kept in memory says what the file says";
    }

    orvo::test::ScratchRunDirectory dir;
};

TEST_F(ModifyTest, ValuesAreRewrittenInPlaceOrRefused)
{
    const QString refused; // null: the write must fail
    // Qty takes -2147483648 but refuses 2147483648, one past the signed 32-bit maximum. Price
    // 12.34 is exported as 12.3400. Empty text writes NULL to Qty and Name but is refused for
    // Flag.
    const Change changes[] = {
        {"gen_small.mdb", "Big", 5, "Qty", QStringLiteral("12345"), QStringLiteral("12345")},
        {"gen_small.mdb", "Big", 5, "Qty", QStringLiteral("-2147483648"), QStringLiteral("-2147483648")},
        {"gen_small.mdb", "Big", 5, "Qty", QStringLiteral("2147483648"), refused},
        {"gen_small.mdb", "Big", 5, "Qty", QStringLiteral("12x"), refused},
        {"gen_small.mdb", "Big", 5, "Amount", QStringLiteral("3.25"), QStringLiteral("3.25")},
        {"gen_small.mdb", "Big", 5, "Ratio", QStringLiteral("0.5"), QStringLiteral("0.5")},
        {"gen_small.mdb", "Big", 5, "Price", QStringLiteral("12.34"), QStringLiteral("12.3400")},
        {"gen_small.mdb", "Big", 5, "Created", QStringLiteral("2008-02-29 09:30:00"),
         QStringLiteral("2008-02-29 09:30:00")},
        {"gen_small.mdb", "Big", 5, "Created", QStringLiteral("yesterday"), refused},
        {"gen_small.mdb", "Big", 5, "Flag", QStringLiteral("TRUE"), QStringLiteral("TRUE")},
        {"gen_small.mdb", "Big", 4, "Flag", QStringLiteral("FALSE"), QStringLiteral("FALSE")},
        {"gen_small.mdb", "Big", 4, "Flag", QString(), refused},
        {"gen_small.mdb", "Big", 5, "Qty", QString(), NullMark},
        {"gen_small.mdb", "Big", 5, "Name", QStringLiteral("Nm"), QStringLiteral("Nm")},
        {"gen_small.mdb", "Big", 5, "Name", QStringLiteral("ABCDEFGHIJ"), QStringLiteral("ABCDEFGHIJ")},
        {"gen_small.mdb", "Big", 5, "Name", QStringLiteral("中文名字"), QStringLiteral("中文名字")},
        {"gen_small.mdb", "Big", 5, "Name", QStringLiteral("Name äöü 5 and much more"), refused},
        {"gen_small.mdb", "Big", 5, "Name", QString(), NullMark},
        {"gen_small.mdb", "Big", 0, "Notes", QStringLiteral("memo"), refused},
        {"gen_small.mdb", "Big", 5, "Dec", QStringLiteral("1.5"), refused},
        {"testV1997.mdb", "Table1", 1, "E", QStringLiteral("7"), QStringLiteral("7")},
        {"testV1997.mdb", "Table1", 1, "D", QStringLiteral("-3"), QStringLiteral("-3")},
        {"testV1997.mdb", "Table1", 1, "C", QStringLiteral("256"), refused},
        {"testV1997.mdb", "Table1", 1, "A", QStringLiteral("x"), refused},
        {"testV1997.mdb", "Table1", 1, "I", QStringLiteral("FALSE"), QStringLiteral("FALSE")},
        {"testV2010.accdb", "Table1", 0, "D", QStringLiteral("9"), QStringLiteral("9")},
        // Tables whose column numberings differ (libmdb's col_num against
        // row_col_num): the null-mask bit is the field's own, never its
        // neighbour's.
        {"testV2000.mdb", "Table1", 0, "I", QStringLiteral("FALSE"), QStringLiteral("FALSE")},
        {"testV2000.mdb", "Table1", 1, "I", QStringLiteral("TRUE"), QStringLiteral("TRUE")},
        {"testV2000.mdb", "Table1", 0, "H", QString(), NullMark},
        {"testV2000.mdb", "Table1", 1, "E", QStringLiteral("5"), QStringLiteral("5")},
        {"testV2010.accdb", "Table1", 1, "I", QStringLiteral("FALSE"), QStringLiteral("FALSE")},
        {"indexTestV2000.mdb", "Table1", 0, "otherfk1", QString(), NullMark},
        // A page that holds deleted rows keeps them deleted.
        {"delTestV2000.mdb", "Table", 1, "b", QStringLiteral("q"), QStringLiteral("q")},
        {"delTestV2000.mdb", "Table", 0, "a", QStringLiteral("zz"), refused},
    };
    // An ASSERT failing inside apply returns from apply only, so the later changes still run.
    for (const Change &change : changes)
        apply(change);
}

// Every row of the table, written with a value each field's kind accepts:
// the reasons given, by how often each was given.
std::map<QString, int> refusalsOverTable(const QString &path, const QString &tableName)
{
    Result<TableData> data = accessModule()->readTable(path, tableName);
    EXPECT_TRUE(data.ok());
    std::map<QString, int> reasons;
    // An unreadable table gives an empty map, after the failure has been recorded.
    if (!data)
        return reasons;
    AccessWriter writer;
    for (int row = 0; row < data->rows; ++row)
        for (int field = 0; field < data->fieldCount(); ++field) {
            const FieldKind kind = data->fields[size_t(field)].kind;
            // Each kind gets a text it accepts: TRUE for yes/no, x for text, 1 for anything else.
            // Refusals are therefore expected to come from the table or row rather than the value.
            const QString text = kind == FieldKind::YesNo  ? QStringLiteral("TRUE")
                                 : kind == FieldKind::Text ? QStringLiteral("x")
                                                           : QStringLiteral("1");
            const Status written = writer.write(path, data.value(), row, field, text);
            // Successful writes are counted under the empty string and each refusal under its
            // error text. Successful writes change the scratch copy as the loop goes on.
            ++reasons[written ? QString() : written.error()];
        }
    return reasons;
}

TEST_F(ModifyTest, RefusalsNameTheirReason)
{
    // The reason must appear for at least one cell. When only is set, it must be every cell's
    // reason and the file must stay byte-identical.
    const struct {
        const char *file, *table;
        QString reason; // given for at least one cell
        bool only;      // and for every cell
    } cases[] = {
        // libmdb cannot read which columns these indexes cover.
        {"delColTestV2000.mdb", "Table1",
         QStringLiteral("无法读出索引“id2”包含哪些字段, 修改这个表可能破坏索引"), true},
        {"testIndexPropertiesV2000.mdb", "TableIgnoreNulls2",
         QStringLiteral("无法读出索引“DataIndex”包含哪些字段, 修改这个表可能破坏索引"), true},
        // Rows that did not fit their page any more live on another one.
        {"overflowTestV2000.mdb", "Table1", QStringLiteral("记录存放在另一页, 不能就地修改"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = scratchCopy(dir.path(), QString::fromLatin1(c.file));
        const QByteArray before = orvo::test::readBytes(path);
        const std::map<QString, int> reasons = refusalsOverTable(path, QString::fromLatin1(c.table));
        // A map key counts 0 or 1, so this checks that the reason appeared at all.
        EXPECT_EQ(reasons.count(c.reason), 1u);
        // Only rows the read returned are written, so the deleted-row reason must never come up.
        EXPECT_EQ(reasons.count(QStringLiteral("记录已被删除")), 0u) << "live rows are not deleted ones";
        if (c.only) {
            EXPECT_EQ(reasons.size(), 1u);
            EXPECT_TRUE(orvo::test::readBytes(path) == before);
        }
    }
}

TEST_F(ModifyTest, IndexedFieldsReadOnlyFilesAndOpenFilesAreRefused)
{
    const QString path = scratchCopy(dir.path(), QStringLiteral("testV2000.mdb"));
    Result<TableData> data = accessModule()->readTable(path, QStringLiteral("Table1"));
    ASSERT_TRUE(data.ok());
    AccessWriter writer;
    const QByteArray before = orvo::test::readBytes(path);
    for (int field = 0; field < data->fieldCount(); ++field) {
        // Every indexed field must be refused, and no byte may change.
        if (data->fields[size_t(field)].indexed) {
            EXPECT_FALSE(writer.write(path, data.value(), 0, field, QStringLiteral("1")).ok());
        }
    }

    // Picks the first Integer field without an index, for which "1" is valid. The refusals that
    // follow then come only from the lock file and the permissions.
    const int free = [&] {
        for (int field = 0; field < data->fieldCount(); ++field)
            if (!data->fields[size_t(field)].indexed &&
                data->fields[size_t(field)].kind == FieldKind::Integer)
                return field;
        return -1;
    }();
    ASSERT_GE(free, 0);
    // A .ldb file with the database's base name beside it must make the write fail.
    orvo::test::writeBytes(dir.file(QStringLiteral("testV2000.ldb")), "lock");
    EXPECT_FALSE(writer.write(path, data.value(), 0, free, QStringLiteral("1")).ok());
    QFile::remove(dir.file(QStringLiteral("testV2000.ldb")));
    // With the lock file gone, owner-read-only permission alone must also make the write fail.
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_FALSE(writer.write(path, data.value(), 0, free, QStringLiteral("1")).ok());
    // None of the refused writes may change the file or leave a backup behind.
    EXPECT_TRUE(orvo::test::readBytes(path) == before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
}

} // namespace
} // namespace orvo::dbbrowser::test
