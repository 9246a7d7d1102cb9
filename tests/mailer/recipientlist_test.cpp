/*
 * Tests the recipient list: parsing and formatting the GBK list file byte for byte, saving and
 * loading it in a scratch run directory, and the helpers that work on entries in memory. The
 * helpers join the checked addresses, drop checked entries, change marks, and accept or refuse an
 * address for the list. Parsed results are compared as text through show, so a failure prints
 * readable rows.
 */
#include "mailer/recipientlist.h"

#include "support/testenv.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::mailer;

namespace {

// The file's separators in GBK: "⊙" between entries, "à" after the flag.
#define SEP "\xA1\xD1"
#define FLAG "\xA8\xA4"

RecipientEntry entry(const char *address, bool checked)
{
    return {QString::fromUtf8(address), checked};
}

// The address and the mark are compared together, one row per entry, so a mismatch shows which row
// differs.
std::string show(const RecipientEntries &entries)
{
    std::string text;
    for (const RecipientEntry &e : entries)
        text += (e.checked ? "[x] " : "[ ] ") + e.address.toStdString() + "\n";
    return text;
}

} // namespace

TEST(RecipientListFile, ReadsTheFileFormat)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        RecipientEntries entries;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"one entry without separator", "1" FLAG "a@x.cn", {entry("a@x.cn", true)}},
        {"checked and unchecked",
         "1" FLAG "a@x.cn" SEP "0" FLAG "b@y.cn",
         {entry("a@x.cn", true), entry("b@y.cn", false)}},
        {"pieces without flag separator are skipped",
         "a@x.cn" SEP "0" FLAG "b@y.cn" SEP "junk",
         {entry("b@y.cn", false)}},
        {"text without either separator", "a@x.cn", {}},
        {"a flag other than 1 is unchecked",
         "2" FLAG "a@x.cn" SEP FLAG "b@y.cn",
         {entry("a@x.cn", false), entry("b@y.cn", false)}},
        {"only the first flag separator splits",
         "1" FLAG "a" FLAG "b@x.cn",
         {entry("a\xC3\xA0"
                "b@x.cn",
                true)}},
        {"GBK address text", "0" FLAG "\xD5\xC5\xC8\xFD@x.cn", {entry("张三@x.cn", false)}},
        {"trailing separator leaves an empty piece", "1" FLAG "a@x.cn" SEP, {entry("a@x.cn", true)}},
    };
    // Each case carries its name, so a failure names the broken rule.
    for (const Case &c : cases)
        EXPECT_EQ(show(RecipientListFile::parse(c.bytes)), show(c.entries)) << c.name;
}

TEST(RecipientListFile, WritesByteExactWithOrWithoutCheckMarks)
{
    const RecipientEntries entries{entry("a@x.cn", true), entry("张三@y.cn", false), entry("c@z.cn", true)};
    // Keep writes each entry's mark as 1 or 0.
    EXPECT_EQ(RecipientListFile::format(entries, CheckMarks::Keep),
              QByteArray("1" FLAG "a@x.cn" SEP "0" FLAG "\xD5\xC5\xC8\xFD@y.cn" SEP "1" FLAG "c@z.cn"));
    // Drop writes 0 for every entry.
    EXPECT_EQ(RecipientListFile::format(entries, CheckMarks::Drop),
              QByteArray("0" FLAG "a@x.cn" SEP "0" FLAG "\xD5\xC5\xC8\xFD@y.cn" SEP "0" FLAG "c@z.cn"));
    // An empty list formats to zero bytes, with no separator.
    EXPECT_EQ(RecipientListFile::format({}, CheckMarks::Keep), QByteArray());
}

TEST(RecipientListFile, SaveAndLoadThroughTheRunDirectory)
{
    test::ScratchRunDirectory run;
    // A missing file loads as an empty list, not as an error.
    EXPECT_TRUE(RecipientListFile::load().isEmpty()) << "a missing file reads as empty";

    const RecipientEntries entries{entry("a@x.cn", true), entry("b@y.cn", false)};
    ASSERT_TRUE(SaveRecipientList(entries, CheckMarks::Keep).ok());
    EXPECT_EQ(test::readBytes(run.file("Email_List.xml")),
              QByteArray("1" FLAG "a@x.cn" SEP "0" FLAG "b@y.cn"));
    EXPECT_EQ(show(RecipientListFile::load()), show(entries));

    // Saving an empty list still creates the file, with zero bytes.
    ASSERT_TRUE(SaveRecipientList({}, CheckMarks::Drop).ok());
    EXPECT_TRUE(QFile::exists(run.file("Email_List.xml")));
    EXPECT_EQ(test::readBytes(run.file("Email_List.xml")), QByteArray());
}

TEST(RecipientList, EditingRules)
{
    const RecipientEntries entries{entry("a@x.cn", true), entry("b@y.cn", false), entry("c@z.cn", true),
                                   entry("d@w.cn", false)};
    // Checked addresses are joined with ';' in list order; with none checked, the result is empty.
    EXPECT_EQ(checkedRecipientsText(entries), QStringLiteral("a@x.cn;c@z.cn"));
    EXPECT_EQ(checkedRecipientsText({entry("a@x.cn", false)}), QString());
    EXPECT_EQ(show(withoutChecked(entries)), show({entry("b@y.cn", false), entry("d@w.cn", false)}));

    RecipientEntries changed = entries;
    // Invert swaps each mark, so b and d become the checked ones.
    changeChecks(changed, CheckChange::Invert);
    EXPECT_EQ(checkedRecipientsText(changed), QStringLiteral("b@y.cn;d@w.cn"));
    changeChecks(changed, CheckChange::All);
    // After All, every entry is checked, so none is left.
    EXPECT_EQ(withoutChecked(changed).size(), 0);
    changeChecks(changed, CheckChange::None);
    EXPECT_EQ(withoutChecked(changed).size(), 4);

    struct Address {
        const char *text;
        bool accepted;
    };
    for (const Address &a : {Address{"a@x.cn", true}, Address{"@", true}, Address{"ax.cn", false},
                             Address{"", false}, Address{"a@x.cn⊙b@y.cn", false}, Address{"a@x\n.cn", false}})
        EXPECT_EQ(isListAddress(QString::fromUtf8(a.text)), a.accepted) << a.text;
}
