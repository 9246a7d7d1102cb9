// Random changes through the in-place writer on copies of every fixture table
// and of a generated file whose column numberings differ, each read back with
// mdb-export: a change that is done alters exactly the
// chosen cell of the table's export and no byte of the file outside the row's
// page; a refused one leaves the file byte-identical.
//
// The run is reproducible: ORVO_DB_PROPERTY_SEED (default below) and
// ORVO_DB_PROPERTY_COUNT (changes per table) choose it; bench/dbbrowser/
// write_property.sh runs it long with other seeds. A failure names the seed,
// the table and the change's number.
#include "dbbrowser/accesswriter.h"
#include "mdb_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstdio>
#include <map>
#include <random>

namespace orvo::dbbrowser::test {
namespace {

constexpr quint64 DefaultSeed = 20261214;
constexpr int DefaultCount = 30;

quint64 environmentNumber(const char *name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// One change: the text typed, and how mdb-export prints the cell when the
// change is done (a number for real kinds, compared by value).
struct Proposal {
    QString text;
    QString exported;
    bool numeric = false;
};

class ChangeMaker {
public:
    explicit ChangeMaker(quint64 seed) : m_random(seed) {}

    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    qint64 between(qint64 low, qint64 high)
    {
        return std::uniform_int_distribution<qint64>(low, high)(m_random);
    }

    Proposal propose(const FieldInfo &field, const QString &current)
    {
        if (below(8) == 0)
            return {QString(), NullMark};
        switch (field.kind) {
        case FieldKind::Integer: {
            // Now and then just outside the field's range: refused.
            const qint64 high = field.storageType == 2 ? 255 : field.storageType == 3 ? 32767 : 2147483647;
            const qint64 low = field.storageType == 2 ? 0 : -high - 1;
            const qint64 value = between(low - (below(10) == 0 ? 1 : 0), high);
            return {QString::number(value), QString::number(value)};
        }
        case FieldKind::Single:
        case FieldKind::Double: {
            // Eighths are exact in both widths.
            const QString text = QString::number(double(between(-80000, 80000)) / 8.0, 'f', 3);
            return {text, text, true};
        }
        case FieldKind::Currency: {
            const qint64 cents = between(-100000000, 100000000);
            const QString text = QString::number(double(cents) / 100.0, 'f', 2);
            return {text, text, true};
        }
        case FieldKind::DateTime: {
            const QDateTime when(QDate(1901, 1, 1).addDays(between(0, 72000)),
                                 QTime(0, 0).addSecs(int(between(0, 86399))));
            const QString text = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return {text, text};
        }
        case FieldKind::YesNo:
            return below(2) ? Proposal{QStringLiteral("TRUE"), QStringLiteral("TRUE")}
                            : Proposal{QStringLiteral("FALSE"), QStringLiteral("FALSE")};
        default: {
            // Mostly no longer than the stored text, so that most changes fit.
            static const QString letters = QStringLiteral("abcXYZ019 äöü中文字");
            const int length =
                int(between(1, std::max<qsizetype>(1, current.size()) + (below(4) == 0 ? 4 : 0)));
            QString text;
            for (int i = 0; i < length; ++i)
                text += letters[below(int(letters.size()))];
            return {text, text};
        }
        }
    }

private:
    std::mt19937_64 m_random;
};

int pageSizeOf(const QByteArray &file)
{
    return file.size() > 0x14 && file[0x14] == 0 ? 2048 : 4096;
}

bool sameOutsidePage(const QByteArray &a, const QByteArray &b, qint64 page, int pageSize)
{
    const qint64 from = page * pageSize;
    return a.size() == b.size() && a.left(from) == b.left(from) &&
           a.mid(from + pageSize) == b.mid(from + pageSize);
}

bool cellSays(const Proposal &proposal, const QString &exported)
{
    if (!proposal.numeric || exported == NullMark)
        return exported == proposal.exported;
    return std::abs(exported.toDouble() - proposal.exported.toDouble()) < 1e-9;
}

// Fields whose values the writer changes in place (others are refused: memo,
// binary, decimal, indexed fields, Jet 3 texts, tables with unreadable indexes).
bool mayBeWritten(const TableData &table, const FieldInfo &field, bool jet3)
{
    if (field.indexed || !table.writeRefusal.isEmpty())
        return false;
    if (field.kind != FieldKind::Text && !field.fixed)
        return false; // e.g. calculated columns
    switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Single:
    case FieldKind::Currency:
    case FieldKind::DateTime:
    case FieldKind::YesNo:
        return true;
    case FieldKind::Double:
        return field.storageType == 7;
    case FieldKind::Text:
        return field.storageType == 10 && !field.fixed && !jet3;
    default:
        return false;
    }
}

struct Tally {
    int done = 0;
    int refused = 0;
    int yesNoDone = 0;
};

// count changes on one table of a fresh copy of the file source.
void changeTable(const QString &dir, const QString &source, const QString &tableName, quint64 seed, int count,
                 Tally &tally)
{
    const QString name = QFileInfo(source).fileName();
    const QString path = dir + QStringLiteral("/") + name;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".bak"));
    ASSERT_TRUE(QFile::copy(source, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Result<TableData> read = accessModule()->readTable(path, tableName);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    TableData &table = read.value();
    if (table.rows == 0 || table.fieldCount() == 0)
        return;
    std::vector<QStringList> expected = exportedRows(path, tableName);
    ASSERT_EQ(int(expected.size()), table.rows);
    ChangeMaker maker(seed ^ qHash(name + QLatin1Char('/') + tableName));
    const bool jet3 = pageSizeOf(orvo::test::readBytes(path)) == 2048;
    std::vector<int> writable;
    for (int field = 0; field < table.fieldCount(); ++field)
        if (mayBeWritten(table, table.fields[size_t(field)], jet3))
            writable.push_back(field);
    AccessWriter writer;
    for (int i = 0; i < count; ++i) {
        const int row = maker.below(table.rows);
        // Mostly fields the writer may change; now and then any field.
        const int field = !writable.empty() && maker.below(5) != 0
                              ? writable[size_t(maker.below(int(writable.size())))]
                              : maker.below(table.fieldCount());
        const FieldInfo &info = table.fields[size_t(field)];
        const Proposal proposal = maker.propose(info, expected[size_t(row)][field]);
        SCOPED_TRACE(QStringLiteral("seed %1, %2 %3, change %4: row %5 field %6 <- \"%7\"")
                         .arg(seed)
                         .arg(name, tableName)
                         .arg(i)
                         .arg(row)
                         .arg(info.name, proposal.text)
                         .toStdString());
        const QByteArray before = orvo::test::readBytes(path);
        const Status written = writer.write(path, table, row, field, proposal.text);
        const QByteArray after = orvo::test::readBytes(path);
        if (!written) {
            ++tally.refused;
            if (qEnvironmentVariableIsSet("ORVO_DB_PROPERTY_VERBOSE"))
                std::printf("refused %s %s.%s: %s\n", qPrintable(name), qPrintable(tableName),
                            qPrintable(info.name), qPrintable(written.error()));
            ASSERT_TRUE(after == before)
                << "a refused change altered the file: " << written.error().toStdString();
            continue;
        }
        ++tally.done;
        tally.yesNoDone += info.kind == FieldKind::YesNo ? 1 : 0;
        ASSERT_TRUE(sameOutsidePage(before, after, table.places[size_t(row)].page, pageSizeOf(before)))
            << "bytes outside the row's page changed";
        const std::vector<QStringList> now = exportedRows(path, tableName);
        ASSERT_EQ(now.size(), expected.size());
        ASSERT_TRUE(cellSays(proposal, now[size_t(row)][field]))
            << "the cell reads back as '" << now[size_t(row)][field].toStdString() << "'";
        expected[size_t(row)][field] = now[size_t(row)][field];
        for (size_t r = 0; r < now.size(); ++r)
            ASSERT_EQ(now[r], expected[r]) << "row " << r << " changed besides the chosen cell";
    }
}

quint16 get16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// A copy of gen_small.mdb whose table Big has Qty and Ratio, Created and Flag
// swapped in libmdb's column numbering (col_num, the null-mask bit), as after
// re-ordering columns, while the row numbering (row_col_num) stays: each
// row's null-mask bits of the pairs are swapped to match. mdb-export must
// print the same table with these columns swapped.
void writeReordered(const QString &source, const QString &target)
{
    constexpr int PageSize = 4096;
    QByteArray file = orvo::test::readBytes(source);
    Result<TableData> original = accessModule()->readTable(source, QStringLiteral("Big"));
    ASSERT_TRUE(original.ok());
    const qsizetype definition = qsizetype(original->definitionPage) * PageSize;
    ASSERT_EQ(file[definition], char(2)) << "no table definition";
    // Jet 4 table definition: column count at 45, real index count at 51,
    // 12 bytes per real index from 63, then 25 bytes per column, col_num at 5.
    const int columns = get16(file, definition + 45);
    const qsizetype descriptors =
        definition + 63 + 12 * qFromLittleEndian<qint32>(file.constData() + definition + 51);
    const std::map<int, int> swapped = {{4, 5}, {5, 4}, {6, 7}, {7, 6}};
    for (int i = 0; i < columns; ++i) {
        const qsizetype at = descriptors + 25 * i + 5;
        const auto other = swapped.find(get16(file, at));
        if (other != swapped.end())
            qToLittleEndian<quint16>(quint16(other->second), file.data() + at);
    }
    int rows = 0;
    for (qsizetype page = 0; page + PageSize <= file.size(); page += PageSize) {
        if (file[page] != 1 ||
            qFromLittleEndian<quint32>(file.constData() + page + 4) != original->definitionPage)
            continue;
        const int count = get16(file, page + 12);
        for (int row = 0; row < count; ++row) {
            const int entry = get16(file, page + 14 + 2 * row);
            if (entry & 0xc000)
                continue;
            const int end = row == 0 ? PageSize : get16(file, page + 12 + 2 * row) & 0x1fff;
            const int maskSize = (get16(file, page + (entry & 0x1fff)) + 7) / 8;
            char &mask = file[page + end - maskSize]; // bits 0 to 7
            auto bit = [&](int n) { return (quint8(mask) >> n) & 1; };
            quint8 value = quint8(mask) & 0x0f;
            value |= quint8(bit(5) << 4 | bit(4) << 5 | bit(7) << 6 | bit(6) << 7);
            mask = char(value);
            ++rows;
        }
    }
    ASSERT_EQ(rows, original->rows);
    orvo::test::writeBytes(target, file);
    const std::vector<QStringList> before = exportedRows(source, QStringLiteral("Big"));
    std::vector<QStringList> after = exportedRows(target, QStringLiteral("Big"));
    ASSERT_EQ(after.size(), before.size());
    for (QStringList &row : after) {
        row.swapItemsAt(4, 5);
        row.swapItemsAt(6, 7);
    }
    ASSERT_TRUE(after == before) << "the re-ordered copy does not read as gen_small.mdb";
}

TEST(WriteProperty, RandomChangesAlterExactlyTheChosenCell)
{
    const quint64 seed = environmentNumber("ORVO_DB_PROPERTY_SEED", DefaultSeed);
    const int count = int(environmentNumber("ORVO_DB_PROPERTY_COUNT", DefaultCount));
    orvo::test::ScratchRunDirectory dir;
    DatabaseAccess *access = accessModule();
    ASSERT_TRUE(access);
    Tally tally;
    const QStringList files = QDir(mdbDir()).entryList({QStringLiteral("*.mdb"), QStringLiteral("*.accdb")},
                                                       QDir::Files, QDir::Name);
    for (const QString &name : files) {
        if (name == QStringLiteral("gen_20k.mdb"))
            continue; // gen_small's table, larger
        const Result<QStringList> tables = access->listTables(fixture(name));
        ASSERT_TRUE(tables.ok()) << name.toStdString();
        for (const QString &table : *tables) {
            changeTable(dir.path(), fixture(name), table, seed, count, tally);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // gen_small.mdb with columns re-ordered: a table of every kind whose
    // column numberings differ.
    QDir(dir.path()).mkdir(QStringLiteral("generated"));
    const QString reordered = dir.file(QStringLiteral("generated/reordered.mdb"));
    writeReordered(fixture(QStringLiteral("gen_small.mdb")), reordered);
    if (::testing::Test::HasFatalFailure())
        return;
    changeTable(dir.path(), reordered, QStringLiteral("Big"), seed, 5 * count, tally);
    std::printf("seed %llu, %d changes per table: %d done, %d refused, %d of them yes/no\n",
                static_cast<unsigned long long>(seed), count, tally.done, tally.refused, tally.yesNoDone);
    // Most proposals fit; yes/no fields of tables whose column numberings
    // differ are among them.
    EXPECT_GE(tally.done, 300);
    EXPECT_GT(tally.yesNoDone, 0);
}

} // namespace
} // namespace orvo::dbbrowser::test
