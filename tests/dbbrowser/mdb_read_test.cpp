// Every fixture read through the Access module says what mdbtools' own tools
// print for it: the tables, and every value of the first rows of each table.
#include "mdb_fixture.h"

#include "dbbrowser/valuetext.h"

#include <QDir>
#include <QRegularExpression>

namespace orvo::dbbrowser::test {
namespace {

// Only this many leading rows of each table are compared cell by cell. The row count is still
// compared for the whole table.
constexpr int SampleRows = 60;

// Values mdbtools itself prints wrongly: the calculated columns of ACE files
// (it takes their wrapper for the value) and dates before 1900.
bool exportKnownWrong(const QString &file, const FieldInfo &field, const QString &exported)
{
    // Columns of calcFieldTestV2010.accdb whose exported text is not compared, matched by field
    // name.
    static const QStringList calculated = {
        QStringLiteral("LastFirst"),  QStringLiteral("LastFirstLen"), QStringLiteral("MonthlySalary"),
        QStringLiteral("IsRich"),     QStringLiteral("AllNames"),     QStringLiteral("WeeklySalary"),
        QStringLiteral("SalaryTest"), QStringLiteral("BoolTest"),     QStringLiteral("DecimalTest"),
        QStringLiteral("FloatTest"),  QStringLiteral("BigNumTest")};
    if (file.endsWith(QStringLiteral("calcFieldTestV2010.accdb")) && calculated.contains(field.name))
        return true;
    // Any exported date containing "-00 " is treated as one mdbtools prints wrongly, in every
    // file, and its cell is skipped.
    return field.kind == FieldKind::DateTime && exported.contains(QStringLiteral("-00 "));
}

// mdbtools prints a character beyond the 16-bit range as "??"; we keep it.
QString asMdbToolsPrints(QString text)
{
    static const QRegularExpression beyond(QStringLiteral("[\\x{10000}-\\x{10FFFF}]"));
    return text.replace(beyond, QStringLiteral("??"));
}

QStringList fixtureFiles()
{
    // Sorting by name makes the fixtures, and so any failures, come in a fixed order.
    return QDir(mdbDir()).entryList({QStringLiteral("*.mdb"), QStringLiteral("*.accdb")}, QDir::Files,
                                    QDir::Name);
}

void expectTableMatches(DatabaseAccess &access, const QString &file, const QString &table)
{
    Result<TableData> data = access.readTable(file, table);
    ASSERT_TRUE(data.ok()) << data.error().toStdString();
    const std::vector<QStringList> expected = exportedRows(file, table);
    // Row counts must agree for the whole table before any cell is compared. Each sampled row must
    // then have as many exported cells as we have fields.
    ASSERT_EQ(size_t(data->rows), expected.size()) << table.toStdString();
    for (int row = 0; row < std::min(SampleRows, data->rows); ++row) {
        ASSERT_EQ(expected[size_t(row)].size(), data->fieldCount());
        for (int field = 0; field < data->fieldCount(); ++field) {
            const QString ours = asMdbToolsPrints(valueText(*data, row, field));
            const QString theirs = expected[size_t(row)][field];
            // Cells that mdbtools is known to print wrongly are skipped rather than compared.
            if (exportKnownWrong(file, data->fields[size_t(field)], theirs))
                continue;
            EXPECT_TRUE(sameValue(data->fields[size_t(field)].kind, ours, theirs))
                << file.section(QLatin1Char('/'), -1).toStdString() << " " << table.toStdString() << " row "
                << row << " " << data->fields[size_t(field)].name.toStdString() << ": ours '"
                << ours.toStdString() << "' mdb-export '" << theirs.toStdString() << "'";
        }
    }
}

TEST(MdbRead, EveryFixtureListsItsTablesAndReadsTheirRows)
{
    DatabaseAccess *access = accessModule();
    ASSERT_TRUE(access);
    const QStringList files = fixtureFiles();
    // Requiring at least 20 fixtures stops a missing or empty data directory from passing with
    // nothing checked.
    ASSERT_GE(files.size(), 20);
    for (const QString &name : files) {
        const QString file = fixture(name);
        Result<QStringList> tables = access->listTables(file);
        ASSERT_TRUE(tables.ok()) << name.toStdString();
        // mdb-tables -1 prints one table name per line. Our list must equal it, in the same order.
        const QStringList expected = runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file})
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(*tables, expected) << name.toStdString();
        if (name == QStringLiteral("gen_20k.mdb"))
            continue; // the same table as gen_small, larger
        for (const QString &table : *tables)
            expectTableMatches(*access, file, table);
    }
}

TEST(MdbRead, AFileThatIsNoDatabaseListsNoTables)
{
    DatabaseAccess *access = accessModule();
    ASSERT_TRUE(access);
    orvo::test::ScratchRunDirectory dir;
    // 5000 bytes of 'x', a file name that does not exist, and a table absent from a real fixture
    // must each give a failed result.
    orvo::test::writeBytes(dir.file(QStringLiteral("not.mdb")), QByteArray(5000, 'x'));
    EXPECT_FALSE(access->listTables(dir.file(QStringLiteral("not.mdb"))).ok());
    EXPECT_FALSE(access->listTables(dir.file(QStringLiteral("missing.mdb"))).ok());
    EXPECT_FALSE(
        access->readTable(fixture(QStringLiteral("testV2000.mdb")), QStringLiteral("NoSuchTable")).ok());
}

} // namespace
} // namespace orvo::dbbrowser::test
