// In-place changes on copies of the fixtures: after each write mdb-export of
// the whole table differs from before in the changed cell only and the file
// still reads; a refused write leaves the file byte-identical.
#include "dbbrowser/accesswriter.h"
#include "dbbrowser/valuetext.h"
#include "mdb_fixture.h"

#include <QFile>

namespace orvo::dbbrowser::test {
namespace {

struct Change {
    const char *file;
    const char *table;
    int row;
    const char *field;
    QString text;
    QString exported; // mdb-export's text after the write; empty when refused
};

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
    void apply(const Change &change)
    {
        SCOPED_TRACE(std::string(change.file) + " " + change.field + " <- " + change.text.toStdString());
        const QString path = scratchCopy(dir.path(), QString::fromLatin1(change.file));
        const QString table = QString::fromLatin1(change.table);
        const QByteArray before = orvo::test::readBytes(path);
        std::vector<QStringList> expected = exportedRows(path, table);
        Result<TableData> data = accessModule()->readTable(path, table);
        ASSERT_TRUE(data.ok());
        const int field = fieldIndex(*data, change.field);
        ASSERT_GE(field, 0);
        AccessWriter writer;
        const Status written = writer.write(path, data.value(), change.row, field, change.text);
        if (change.exported.isNull()) {
            EXPECT_FALSE(written.ok());
            EXPECT_TRUE(orvo::test::readBytes(path) == before) << "a refused write changed the file";
            return;
        }
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        EXPECT_TRUE(orvo::test::readBytes(path + QStringLiteral(".bak")) == before);
        expected[size_t(change.row)][field] = change.exported;
        EXPECT_EQ(exportedRows(path, table), expected);
        Result<TableData> again = accessModule()->readTable(path, table);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(valueText(*again, change.row, field), valueText(*data, change.row, field))
            << "the table kept in memory says what the file says";
    }

    orvo::test::ScratchRunDirectory dir;
};

TEST_F(ModifyTest, ValuesAreRewrittenInPlaceOrRefused)
{
    const QString refused; // null: the write must fail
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
        // A page that holds deleted rows keeps them deleted.
        {"delTestV2000.mdb", "Table", 1, "b", QStringLiteral("q"), QStringLiteral("q")},
        {"delTestV2000.mdb", "Table", 0, "a", QStringLiteral("zz"), refused},
    };
    for (const Change &change : changes)
        apply(change);
}

TEST_F(ModifyTest, IndexedFieldsReadOnlyFilesAndOpenFilesAreRefused)
{
    const QString path = scratchCopy(dir.path(), QStringLiteral("testV2000.mdb"));
    Result<TableData> data = accessModule()->readTable(path, QStringLiteral("Table1"));
    ASSERT_TRUE(data.ok());
    AccessWriter writer;
    const QByteArray before = orvo::test::readBytes(path);
    for (int field = 0; field < data->fieldCount(); ++field) {
        if (data->fields[size_t(field)].indexed)
            EXPECT_FALSE(writer.write(path, data.value(), 0, field, QStringLiteral("1")).ok());
    }

    const int free = [&] {
        for (int field = 0; field < data->fieldCount(); ++field)
            if (!data->fields[size_t(field)].indexed &&
                data->fields[size_t(field)].kind == FieldKind::Integer)
                return field;
        return -1;
    }();
    ASSERT_GE(free, 0);
    orvo::test::writeBytes(dir.file(QStringLiteral("testV2000.ldb")), "lock");
    EXPECT_FALSE(writer.write(path, data.value(), 0, free, QStringLiteral("1")).ok());
    QFile::remove(dir.file(QStringLiteral("testV2000.ldb")));
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_FALSE(writer.write(path, data.value(), 0, free, QStringLiteral("1")).ok());
    EXPECT_TRUE(orvo::test::readBytes(path) == before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
}

} // namespace
} // namespace orvo::dbbrowser::test
