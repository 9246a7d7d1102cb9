/*
 * Tests the process manager's formatting and version-resource code against version blocks and PE
 * images built byte by byte with pebuilder.h. It covers hex and kilobyte column text, labels
 * padded to a fixed GBK width, parsing version blocks and picking the string table the translation
 * entry names, and reading version lines from a PE file on disk. It also covers turning tool help
 * process and module entries into rows without reading names past their fixed arrays.
 */
#include "pebuilder.h"
#include "support/testenv.h"
#include "systools/processes.h"
#include "systools/processformat.h"
#include "systools/toolhelprows.h"
#include "systools/versioninfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace orvo::systools;
using namespace orvo::systools::test;

namespace {

TEST(ProcessFormat, NumbersAsTheColumnsShowThem)
{
    // hex8 pads to at least eight upper-case hex digits: 1240 is 0x4D8, which becomes 000004D8.
    // Wider values keep all their digits, as the 12-digit address shows.
    EXPECT_EQ(hex8(1240), "000004D8");
    EXPECT_EQ(hex8(0), "00000000");
    EXPECT_EQ(hex8(0x7f12ab340000ULL), "7F12AB340000");
    const struct {
        quint64 bytes;
        const char *text;
    } sizes[] = {{65536, "64 KB"}, {1000, "0.98 KB"}, {12800, "12.5 KB"}, {126423, "123.46 KB"}, {0, "0 KB"}};
    for (const auto &size : sizes)
        EXPECT_EQ(kbText(size.bytes), QString::fromUtf8(size.text)) << size.bytes;
}

TEST(ProcessFormat, VersionLabelsPaddedToTwelveGbkBytes)
{
    // The label and its full-width colon count two GBK bytes per character, and spaces fill up to
    // twelve bytes. 内部名称 plus the colon is 10 bytes, so two spaces are added; 版权 plus the colon is
    // 6, so six; a label already past twelve gets none.
    EXPECT_EQ(versionLine(QStringLiteral("内部名称"), QStringLiteral("x")), QStringLiteral("内部名称：  x"));
    EXPECT_EQ(versionLine(QStringLiteral("个人用编译版说明"), QStringLiteral("x")),
              QStringLiteral("个人用编译版说明：x"));
    EXPECT_EQ(versionLine(QStringLiteral("版权"), QStringLiteral("x")), QStringLiteral("版权：      x"));
}

TEST(VersionBlock, TranslationEntryNamesTheStringTable)
{
    const struct {
        quint16 language, codePage;
        const char *key;
    } cases[] = {{0x0804, 0x04B0, "080404B0"}, {0x0409, 0x04E4, "040904E4"}, {0, 0, "00000000"}};
    for (const auto &c : cases) {
        const QByteArray block =
            versionInfo(c.language, c.codePage, QString::fromLatin1(c.key),
                        {versionString(QStringLiteral("ProductName"), QStringLiteral("Demo"))});
        const auto resource = parseVersionBlock(block);
        ASSERT_TRUE(resource) << c.key;
        EXPECT_EQ(resource->translationKey, QString::fromLatin1(c.key));
        EXPECT_EQ(resource->strings.value(QStringLiteral("ProductName")), "Demo") << c.key;
        // The Windows back end reads the entry as one number, language in its low word.
        EXPECT_EQ(stringTableKey(quint32(c.language) | quint32(c.codePage) << 16),
                  QString::fromLatin1(c.key));
    }
    // The query path to one string value inside the named table, with parts separated by
    // backslashes.
    EXPECT_EQ(versionStringQuery(QStringLiteral("080404B0"), QStringLiteral("CompanyName")),
              QStringLiteral("\\StringFileInfo\\080404B0\\CompanyName"));
}

TEST(VersionBlock, OnlyTheTableOfTheTranslationIsRead)
{
    // The translation names 040904E4 but the only table is 080404B0, so the block parses yet
    // yields no strings.
    const QByteArray block =
        versionInfo(0x0409, 0x04E4, QStringLiteral("080404B0"),
                    {versionString(QStringLiteral("ProductName"), QStringLiteral("Other"))});
    const auto resource = parseVersionBlock(block);
    ASSERT_TRUE(resource);
    EXPECT_TRUE(resource->strings.isEmpty());
    // versionBlock writes the whole size into the first 16 bits, so the first 40 bytes are shorter
    // than the declared length. That, and an empty array, give no result.
    EXPECT_FALSE(parseVersionBlock(block.left(40)));
    EXPECT_FALSE(parseVersionBlock(QByteArray()));
}

TEST(VersionBlock, PeFileOnDiskGivesLinesInLabelOrder)
{
    orvo::test::ScratchRunDirectory dir;
    const QByteArray block =
        versionInfo(0x0804, 0x04B0, QStringLiteral("080404b0"),
                    {versionString(QStringLiteral("ProductName"), QStringLiteral("演示")),
                     versionString(QStringLiteral("Comments"), QString()),
                     versionString(QStringLiteral("InternalName"), QStringLiteral("demo")),
                     versionString(QStringLiteral("PrivateBuild"), QStringLiteral("p1")),
                     versionString(QStringLiteral("CompanyName"), QStringLiteral("Orvo"))});
    const QString exe = dir.file(QStringLiteral("demo.exe"));
    orvo::test::writeBytes(exe, peWithResource(16, block));
    // Lines come in a fixed label order, not the order the strings were stored in, and the empty
    // Comments value gives no line.
    EXPECT_EQ(versionLinesOfFile(exe),
              QStringList({QStringLiteral("公司名：    Orvo"), QStringLiteral("内部名称：  demo"),
                           QStringLiteral("个人用编译版说明：p1"), QStringLiteral("产品名称：  演示")}));
    // A PE file without a version block shows nothing.
    const QString bare = dir.file(QStringLiteral("bare.exe"));
    // Resource type 16 is RT_VERSION; this image holds only a type 3 resource, so no version block
    // is found.
    orvo::test::writeBytes(bare, peWithResource(3, QByteArray(8, 'x')));
    EXPECT_TRUE(versionLinesOfFile(bare).isEmpty());
}

// The fields of the tool help entries the rows are made of, with names of
// eight units; each name is followed by a field whose bytes read as text, so
// a name read past its array shows.
struct ProcessEntry {
    // Eight units leave no room for a terminator when a name fills the array.
    char16_t szExeFile[8];
    // th32ProcessID directly follows the name; the test gives it a value whose bytes read as
    // printable UTF-16, so an overrun would show up in the name.
    quint32 th32ProcessID, th32ParentProcessID;
    qint32 pcPriClassBase;
    quint32 cntThreads, cntUsage;
};
struct ModuleEntry {
    char16_t szModule[8];
    char16_t szExePath[8];
    quint32 th32ModuleID;
    // The row turns this pointer into a 64-bit number.
    const quint8 *modBaseAddr;
    quint32 modBaseSize, ProccntUsage, GlblcntUsage;
};

TEST(ToolhelpRows, EntriesFillTheirColumnsAndNamesStayInTheirArrays)
{
    const struct {
        const char16_t *name; // as the system left the array, 8 units
        const char *shown;
    } names[] = {{u"a.exe\0xx", "a.exe"}, {u"full.exe", "full.exe"}, {u"\U0001F600.exe\0", "\U0001F600.exe"}};
    for (const auto &name : names) {
        ProcessEntry process{{}, 0x00420041, 4, 13, 7, 2};
        // Exactly eight units are copied, so the full.exe case has no terminator inside the array.
        std::copy_n(name.name, 8, process.szExeFile);
        const ProcessRow row = processRowOf(process);
        EXPECT_EQ(row.name, QString::fromUtf8(name.shown));
        EXPECT_EQ(std::tuple(row.pid, row.parentPid, row.priority, row.threads, row.usage),
                  std::tuple(0x00420041u, 4u, 13, 7, 2));
    }
    ModuleEntry module{{},     {}, 1,     reinterpret_cast<const quint8 *>(quintptr(0x7FF612340000)),
                       0x2000, 3,  0xFFFF};
    // Both module strings fill all eight units, so each must stop at its own array's end instead
    // of running into the next field.
    std::copy_n(u"k32.dllC", 8, module.szModule);
    std::copy_n(u"C:\\k.dll", 8, module.szExePath);
    const ModuleRow row = moduleRowOf(module);
    EXPECT_EQ(std::tuple(row.name, row.path),
              std::tuple(QStringLiteral("k32.dllC"), QStringLiteral("C:\\k.dll")));
    EXPECT_EQ(std::tuple(row.id, row.base, row.size, row.usage, row.globalUsage),
              std::tuple(1ull, 0x7FF612340000ull, 0x2000ull, 3, 0xFFFF));
}

} // namespace
