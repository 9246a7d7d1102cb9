// Damaged or forged Access files made from gen_small.mdb: reading them ends,
// with the damaged value left empty, and costs memory by what the file holds.
#include "dbbrowser/longvalue.h"
#include "dbbrowser/valuetext.h"
#include "mdb_fixture.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

namespace orvo::dbbrowser::test {
namespace {

// Pages of the fixture, and the pages built by pageOf, are this many bytes long; a page's file
// offset is its number times this.
constexpr int PageSize = 4096;

// The long-value page of gen_small.mdb that gets one more row.
constexpr int LongValuePage = 23;

// Reads the little-endian 16-bit value at byte at; the caller keeps at + 2 within the array.
int u16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Like put32, this overwrites bytes in place, so the array must already be long enough. The value
// is cut to 16 bits, so 0x12345 is stored as 0x2345.
void put16(QByteArray &bytes, qsizetype at, int value)
{
    qToLittleEndian<quint16>(quint16(value), bytes.data() + at);
}

void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

// The memo "memo text 7", kept inside its row, becomes a memo kept on other
// pages whose chain names a four-byte row that names itself: a reader that
// follows the chain blindly never ends (mdb-export does not).
QByteArray withLoopingMemo(QByteArray file)
{
    // The explicit length of 22 keeps the embedded zero bytes, so this matches the text as
    // UTF-16LE, two bytes per character.
    const QByteArray text = QByteArray("m\0e\0m\0o\0 \0t\0e\0x\0t\0 \0"
                                       "7\0",
                                       22);
    const qsizetype memo = file.indexOf(text);
    const qsizetype page = qsizetype(LongValuePage) * PageSize;
    // The memo's header words are written at memo - 12 and memo - 8, so a match before byte 12
    // cannot be patched. Either failed check returns an empty array.
    if (memo < 12 || file.mid(page + 4, 4) != "LVAL")
        return {};
    // The row count sits at page offset 12, and the row offsets follow from offset 14, two bytes
    // each.
    const int rows = u16(file, page + 12);
    int lowest = PageSize;
    // Rows fill downward from the page end, so the lowest start offset, kept to its low 13 bits,
    // is where the new four-byte row goes just below.
    for (int row = 0; row < rows; ++row)
        lowest = std::min(lowest, u16(file, page + 14 + 2 * row) & 0x1fff);
    // The new row's number equals the old count. With 3 rows, for example, this is 23 << 8 | 3 =
    // 0x1703: page 23, row 3.
    const quint32 self = quint32(LongValuePage) << 8 | quint32(rows);
    put16(file, page + 12, rows + 1);
    put16(file, page + 14 + 2 * rows, lowest - 4);
    // The new row holds only its own reference, so a chain reaching it is told to read the same
    // row again.
    put32(file, page + lowest - 4, self);
    put32(file, memo - 12, 100); // no flags: a chain, 100 bytes long
    // The memo is pointed at that row, so reading its 100 bytes can never finish by following the
    // chain.
    put32(file, memo - 8, self);
    return file;
}

// A Jet 4 data page (page 1) holding the given rows, the first at the end.
QByteArray pageOf(const std::vector<QByteArray> &rows)
{
    // Page type 1 goes at byte 0, the row count at 12 and row offsets from 14. With {"xx",
    // "hello"}, "xx" lands at 4094 and "hello" at 4089, and the offsets are 4094 and 4089.
    QByteArray page(PageSize, '\0');
    page[0] = 1;
    put16(page, 12, int(rows.size()));
    int end = PageSize;
    for (size_t i = 0; i < rows.size(); ++i) {
        end -= int(rows[i].size());
        page.replace(end, rows[i].size(), rows[i]);
        put16(page, 14 + 2 * int(i), end);
    }
    return page;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    put32(bytes, 0, value);
    return bytes;
}

// Builds a 12-byte reference: the header word (a length in its low bits, with each case choosing
// the top bits), a pointer to row row of page 1, and a zero word.
QByteArray referenceTo(quint32 header, int row)
{
    return le32(header) + le32(1u << 8 | quint32(row)) + le32(0);
}

TEST(HostileFile, LongValueWalksEndOnEveryChain)
{
    // In "a chain of two rows" the length 8 is 4 + 4 bytes: row 0 points to row 1 and holds abcd,
    // and row 1 ends the chain with a zero pointer and holds efgh. "A chain ending early" asks for
    // 9 bytes where only 4 exist, and nullopt means no value may come back.
    const struct {
        const char *what;
        QByteArray reference;
        std::vector<QByteArray> rows;
        std::optional<QByteArray> value;
    } cases[] = {
        {"one row", referenceTo(0x40000000U | 5, 1), {"xx", "hello"}, QByteArray("hello")},
        {"a chain of two rows",
         referenceTo(8, 0),
         {le32(1u << 8 | 1) + "abcd", le32(0) + "efgh"},
         QByteArray("abcdefgh")},
        {"a chain that names itself", referenceTo(100, 0), {le32(1u << 8) + "abcd"}, std::nullopt},
        {"a chain of two rows naming each other",
         referenceTo(100, 0),
         {le32(1u << 8 | 1) + "ab", le32(1u << 8) + "cd"},
         std::nullopt},
        {"a chain ending early", referenceTo(9, 0), {le32(0) + "abcd"}, std::nullopt},
        {"a row past the page's rows", referenceTo(0x40000000U | 2, 3), {"xx"}, std::nullopt},
        {"longer than the file", referenceTo(0x3fffffffU, 0), {le32(0) + "abcd"}, std::nullopt},
        {"a memo kept in its row", referenceTo(0x80000000U | 2, 0), {"ab"}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray page = pageOf(c.rows);
        // Counts page fetches. The bound of rows + 1 shows that a looping chain is cut off instead
        // of fetching pages without end.
        int asked = 0;
        const std::optional<QByteArray> value =
            readLongValue(c.reference, PageSize, false, 2, [&](qint64 number) {
                ++asked;
                // Only page 1 exists; every other page number reads as empty.
                return number == 1 ? page : QByteArray();
            });
        EXPECT_EQ(value, c.value);
        EXPECT_LE(asked, int(c.rows.size()) + 1);
    }
}

TEST(HostileFile, AMemoChainThatLoopsEndsTheReadWithTheMemoEmpty)
{
    orvo::test::ScratchRunDirectory dir;
    const QByteArray looping =
        withLoopingMemo(orvo::test::readBytes(fixture(QStringLiteral("gen_small.mdb"))));
    // An empty result means the fixture's layout differs from what withLoopingMemo patches.
    ASSERT_FALSE(looping.isEmpty()) << "gen_small.mdb is not laid out as this test expects";
    const QString path = dir.file(QStringLiteral("looping.mdb"));
    orvo::test::writeBytes(path, looping);
    DatabaseAccess *access = accessModule();
    ASSERT_TRUE(access);
    // The untouched fixture is read first, giving every value the patched file must keep.
    const TableData before =
        access->readTable(fixture(QStringLiteral("gen_small.mdb")), QStringLiteral("Big")).value();
    const Result<TableData> after = access->readTable(path, QStringLiteral("Big"));
    ASSERT_TRUE(after.ok()) << after.error().toStdString();
    ASSERT_EQ(after->rows, before.rows);
    int differing = 0;
    // Every cell is compared. Exactly one may differ: the memo beginning "memo text 7", which must
    // now read as empty text while all other values and the row count stay as they were.
    for (int row = 0; row < before.rows; ++row)
        for (int field = 0; field < before.fieldCount(); ++field)
            if (valueText(*after, row, field) != valueText(before, row, field)) {
                ++differing;
                EXPECT_TRUE(valueText(before, row, field).startsWith(QStringLiteral("memo text 7")));
                EXPECT_EQ(valueText(*after, row, field), QString());
            }
    EXPECT_EQ(differing, 1);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC marks an AddressSanitizer build with __SANITIZE_ADDRESS__ and Clang through __has_feature;
// the forged-row-count test skips itself in such builds.
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// The first field of /proc/self/statm is the process's total size in pages, and multiplying by the
// system page size gives bytes. An unreadable file gives 0.
qint64 addressSpaceInUse()
{
    const QByteArray statm = orvo::test::readBytes(QStringLiteral("/proc/self/statm"));
    return statm.split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// Reads the table under an address-space limit 256 MiB above what the process
// uses; exits 0 when it read the file's 1000 rows.
[[noreturn]] void readUnderLimit(const QString &path)
{
    DatabaseAccess *access = accessModule();
    if (!access)
        std::_Exit(2);
    // The soft and hard limits are both set to current use plus 256 MiB (268435456 bytes), so
    // larger allocations fail inside this process.
    const rlim_t limit = rlim_t(addressSpaceInUse() + (qint64(256) << 20));
    const rlimit bound{limit, limit};
    ::setrlimit(RLIMIT_AS, &bound);
    const Result<TableData> table = access->readTable(path, QStringLiteral("Big"));
    // _Exit ends the process without running destructors or atexit handlers. The code is 0 only
    // when the read succeeded with all 1000 rows, 1 otherwise, and 2 when the module did not load.
    std::_Exit(table.ok() && table->rows == 1000 ? 0 : 1);
}

TEST(HostileFile, AForgedRowCountReservesOnlyWhatTheFileCanHold)
{
    if (AddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit an address-space limit";
    orvo::test::ScratchRunDirectory dir;
    const QString original = fixture(QStringLiteral("gen_small.mdb"));
    DatabaseAccess *access = accessModule();
    ASSERT_TRUE(access);
    // The table's definition page number comes from a normal read of the untouched fixture.
    const quint32 definition = access->readTable(original, QStringLiteral("Big")).value().definitionPage;
    QByteArray forged = orvo::test::readBytes(original);
    // Byte 16 of the definition page is taken here as the row count and set to 0xffffffff. A
    // reader reserving memory by that count would run past the limit.
    put32(forged, qsizetype(definition) * PageSize + 16, 0xffffffffU); // the row count
    const QString path = dir.file(QStringLiteral("forged.mdb"));
    orvo::test::writeBytes(path, forged);
    // The threadsafe style runs the statement in a freshly started child process, so the
    // address-space limit set there does not touch this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readUnderLimit(path), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace orvo::dbbrowser::test
