/*
 * Tests the INI reader and writer that work on raw bytes, and the IniFile wrapper that applies
 * them to a file on disk. ini::read takes the file bytes, a section and a key, and returns the
 * value or nullopt. ini::write takes the bytes and returns new bytes or an error; a nullopt value
 * removes the key. Section and key names match without regard to ASCII case, and GBK names and
 * values are decoded, so g and u build GBK bytes and QStrings from UTF-8 literals. IniFile creates
 * its file on the first write and leaves it untouched when a write is refused.
 */
#include "core/gbk.h"
#include "core/inifile.h"
#include "support/testenv.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvo;

namespace {
// Encodes a UTF-8 literal as GBK bytes, for file contents the reader must decode.
QByteArray g(const char *utf8)
{
    return gbk::encode(QString::fromUtf8(utf8));
}
// Turns a UTF-8 literal into the QString form that read and write take for names and values.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

// One lookup: the file bytes, the section and key asked for, and the expected value, which is
// nullopt when the key must not be found.
struct ReadCase {
    const char *name;
    QByteArray file;
    const char *section, *key;
    std::optional<QString> expected;
};

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValue)
{
    const auto &c = GetParam();
    // The whole optional is compared, so a found empty value (emptyValue) and a key that is not
    // there (nullopt) are told apart.
    EXPECT_EQ(ini::read(c.file, u(c.section), u(c.key)), c.expected);
}

// The cases cover names in any case, GBK names and values, and blanks trimmed around names and
// values. They also cover splitting only at the first '=', outer double quotes stripped, and CR
// LF, LF or no final line ending. The last cases are keys that must not be found: before any
// section header, in another section, or behind a ';'.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(ReadCase{"plain", "[A]\r\nk=v\r\n", "A", "k", u("v")},
                    ReadCase{"mixedCaseNames", "[Main]\r\nKey=v\r\n", "mAIN", "kEY", u("v")},
                    ReadCase{"gbkNames", g("[小窗口位置]\r\n横向位置=12\r\n"), "小窗口位置", "横向位置",
                             u("12")},
                    ReadCase{"gbkValue", g("[s]\r\nk=城市\r\n"), "s", "k", u("城市")},
                    ReadCase{"blanksTrimmed", "  [ A ]  \r\n  k  =  v w  \r\n", "A", "k", u("v w")},
                    ReadCase{"valueWithEquals", "[A]\r\nk=a=b\r\n", "A", "k", u("a=b")},
                    ReadCase{"quotesStripped", "[A]\r\nk=\"q\"\r\n", "A", "k", u("q")},
                    ReadCase{"emptyValue", "[A]\r\nk=\r\n", "A", "k", u("")},
                    ReadCase{"lfOnly", "[A]\nk=v\n", "A", "k", u("v")},
                    ReadCase{"noFinalNewline", "[A]\r\nk=v", "A", "k", u("v")},
                    ReadCase{"otherSection", "[A]\r\nk=v\r\n[B]\r\nk=w\r\n", "B", "k", u("w")},
                    ReadCase{"keyOutsideSection", "k=v\r\n[A]\r\n", "A", "k", std::nullopt},
                    ReadCase{"missingKey", "[A]\r\nx=v\r\n", "A", "k", std::nullopt},
                    ReadCase{"missingSection", "[A]\r\nk=v\r\n", "B", "k", std::nullopt},
                    ReadCase{"emptyFile", "", "A", "k", std::nullopt},
                    ReadCase{"commentIsNoKey", "[A]\r\n;k=v\r\n", "A", "k", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// A value longer than ini::ValueLimit bytes is cut at the limit, so the 20000-byte run of 'x'
// comes back with exactly ValueLimit characters.
TEST(IniRead, CutsValuesAtTheByteLimit)
{
    const QByteArray longValue(20000, 'x');
    const auto value = ini::read("[A]\r\nk=" + longValue + "\r\n", u("A"), u("k"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->size(), ini::ValueLimit);

    // A two-byte character straddling the limit is left out whole.
    const QByteArray chinese = QByteArray(ini::ValueLimit - 1, 'x') + g("中");
    // ValueLimit - 1 ASCII bytes plus a two-byte GBK character make ValueLimit + 1 bytes. A cut at
    // the limit would split the character, so only the ValueLimit - 1 'x' characters remain.
    EXPECT_EQ(ini::read("[A]\r\nk=" + chinese + "\r\n", u("A"), u("k"))->size(), ini::ValueLimit - 1);
}

// One edit: the bytes before, the section, the key, the value to write (nullopt removes the key),
// and the exact bytes expected after.
struct WriteCase {
    const char *name;
    QByteArray before;
    const char *section, *key;
    std::optional<QString> value;
    QByteArray after;
};

class IniWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyThatKey)
{
    const auto &c = GetParam();
    // write returns new bytes and changes nothing in place; the error text is printed if a case
    // fails.
    const Result<QByteArray> written = ini::write(c.before, u(c.section), u(c.key), c.value);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(*written, c.after);
}

// Each case checks bytes exactly. Comments, other lines and undecodable bytes survive. A replaced
// key keeps its spelling but loses its blanks. A new key goes after the section's last key and
// before its blank lines. An added key on an unterminated last line stays unterminated, while a
// new section is written with line endings. Removing a missing key, or removing from a missing
// section, leaves the bytes as they were.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    testing::Values(
        WriteCase{"newFile", "", "A", "k", u("v"), "[A]\r\nk=v\r\n"},
        WriteCase{"gbkNewFile", "", "小窗口位置", "显示窗口", u("1"), g("[小窗口位置]\r\n显示窗口=1\r\n")},
        WriteCase{"replaceInPlace", "; top\r\n[A]\r\nk=old\r\nz=1\r\n", "A", "k", u("new"),
                  "; top\r\n[A]\r\nk=new\r\nz=1\r\n"},
        WriteCase{"keepsKeySpelling", "[A]\r\n  Key = old\r\n", "a", "KEY", u("n"), "[A]\r\nKey=n\r\n"},
        WriteCase{"keepsLfEndings", "[A]\nk=1\n[B]\nx=2\n", "A", "j", u("3"), "[A]\nk=1\nj=3\n[B]\nx=2\n"},
        WriteCase{"appendsBeforeBlankLines", "[A]\r\nk=1\r\n\r\n[B]\r\n", "A", "j", u("2"),
                  "[A]\r\nk=1\r\nj=2\r\n\r\n[B]\r\n"},
        WriteCase{"newSectionAtEnd", "[A]\r\nk=1", "B", "j", u("2"), "[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
        WriteCase{"lastLineWithoutEnding", "[A]\r\nk=1", "A", "j", u("2"), "[A]\r\nk=1\r\nj=2"},
        WriteCase{"foreignBytesKept", "[X]\r\nq=\xFF\xFE\r\n[A]\r\nk=1\r\n", "A", "k", u("2"),
                  "[X]\r\nq=\xFF\xFE\r\n[A]\r\nk=2\r\n"},
        WriteCase{"valueWithEquals", "", "A", "k", u("a=b"), "[A]\r\nk=a=b\r\n"},
        WriteCase{"emptyValueKeepsKey", "[A]\r\nk=1\r\n", "A", "k", u(""), "[A]\r\nk=\r\n"},
        WriteCase{"removeKey", "[A]\r\nk=1\r\nz=2\r\n", "A", "K", std::nullopt, "[A]\r\nz=2\r\n"},
        WriteCase{"removeMissingKey", "[A]\r\nz=2\r\n", "A", "k", std::nullopt, "[A]\r\nz=2\r\n"},
        WriteCase{"removeFromMissingSection", "", "A", "k", std::nullopt, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Values that reading would trim, unquote or split, written and read back in
// files of either line ending.
TEST(IniWrite, EveryWritableValueReadsBack)
{
    // The values are quote pairs and lone quotes, leading and trailing blanks, and CR inside a
    // value, at its end or as the whole value, including beside GBK text.
    const char *values[] = {"\"abc\"", "'x'",  "\"a\"[%M%]\"b\"", "\"", "a\"",    " lead",
                            "trail\t", "a\rb", "ends in CR\r",    "\r", "\"\r\"", "中\r文"};
    // The starting files are empty, CR LF, LF, and LF without a final ending, so the written line
    // is checked in each style.
    const QByteArray files[] = {"", "[A]\r\nk=1\r\n", "[A]\nk=1\n", "[A]\nk=1"};
    for (const QByteArray &file : files) {
        for (const char *value : values) {
            const Result<QByteArray> written = ini::write(file, u("A"), u("k"), u(value));
            ASSERT_TRUE(written.ok()) << value << written.error().toStdString();
            EXPECT_EQ(ini::read(*written, u("A"), u("k")), u(value)) << file.constData() << "|" << value;
            // A second write to another key in the same section rewrites the file, and the first
            // value must still read back unchanged afterwards.
            const Result<QByteArray> next = ini::write(*written, u("A"), u("z"), u("2"));
            ASSERT_TRUE(next.ok());
            EXPECT_EQ(ini::read(*next, u("A"), u("k")), u(value)) << file.constData() << "|" << value;
        }
    }
}

// A line break would start a line of its own that reads back as a new section
// or key: such writes are refused and the file keeps every byte.
TEST(IniFileOnDisk, LineBreaksInNamesAndValuesAreRefused)
{
    // Each case puts CR or LF into the value, the key or the section, or into the key of a
    // removal.
    const struct {
        const char *name;
        const char *section, *key;
        std::optional<QString> value;
    } cases[] = {
        {"music path injecting a section", "A", "k", u("/home/m.mid\r\n[Hack]\r\nx=1")},
        {"LF in value", "A", "k", u("a\nz=2")},
        {"key injecting a key", "A", "k\r\nz", u("1")},
        {"section injecting a section", "A]\r\n[B", "k", u("1")},
        {"LF in section", "A\n", "k", u("1")},
        {"removal with LF in key", "A", "k\n", std::nullopt},
    };
    test::ScratchRunDirectory dir;
    IniFile existing(dir.file("x.ini"));
    // Known bytes for the existing file, compared after every refused write to show that no byte
    // changed.
    const QByteArray before = "; keep\r\n[A]\r\nk=old\r\n";
    test::writeBytes(existing.path(), before);
    IniFile missing(dir.file("missing.ini"));
    for (const auto &c : cases) {
        // A refusal is checked three ways: the pure ini::write, an IniFile over an existing file,
        // and an IniFile whose file does not exist, which a refused write must not create.
        EXPECT_FALSE(ini::write(before, u(c.section), u(c.key), c.value).ok()) << c.name;
        EXPECT_FALSE(existing.write(u(c.section), u(c.key), c.value).ok()) << c.name;
        EXPECT_EQ(test::readBytes(existing.path()), before) << c.name;
        EXPECT_FALSE(missing.write(u(c.section), u(c.key), c.value).ok()) << c.name;
        EXPECT_FALSE(QFile::exists(missing.path())) << c.name;
    }
}

TEST(IniFileOnDisk, MissingFileReadsDefaultAndFirstWriteCreatesIt)
{
    test::ScratchRunDirectory dir;
    IniFile file(dir.file("sub.ini"));
    // Reading a missing file gives the default and does not create the file.
    EXPECT_EQ(file.read(u("A"), u("k"), u("def")), u("def"));
    EXPECT_FALSE(QFile::exists(file.path()));
    ASSERT_TRUE(file.write(u("A"), u("k"), u("v")).ok());
    // The first write creates the file with CR LF endings.
    EXPECT_EQ(test::readBytes(file.path()), QByteArray("[A]\r\nk=v\r\n"));
    // Lookup through IniFile ignores ASCII case of the section and key, as ini::read does.
    EXPECT_EQ(file.read(u("a"), u("K"), u("def")), u("v"));
    // remove deletes the key, after which the default is read again.
    ASSERT_TRUE(file.remove(u("A"), u("k")).ok());
    EXPECT_EQ(file.read(u("A"), u("k"), u("def")), u("def"));
}

TEST(IniFileOnDisk, WriteIntoMissingDirectoryFails)
{
    test::ScratchRunDirectory dir;
    IniFile file(dir.file("no/such/dir/x.ini"));
    // The parent folders do not exist, and write reports failure.
    EXPECT_FALSE(file.write(u("A"), u("k"), u("v")).ok());
}
