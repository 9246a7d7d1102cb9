// The IMAP response parser on the shapes the disk relies on, and on replies
// no server should send.
#include "mail/imapresponse.h"
#include "mail/imapsession.h"

#include <gtest/gtest.h>

using namespace orvo::mail;

// The FETCH reply carries a {12} literal: the 12 bytes "Subject: a\r\n" become the section item's
// text, and parsing resumes after them at FLAGS.
TEST(ImapResponse, ReadsTheRepliesTheDiskUses)
{
    const auto fetch =
        parseImapResponse("* 3 FETCH (UID 17 RFC822.SIZE 2048 BODY[HEADER.FIELDS (SUBJECT FROM)] "
                          "{12}\r\nSubject: a\r\n FLAGS (\\Seen))\r\n");
    ASSERT_TRUE(fetch.ok()) << fetch.error().toStdString();
    EXPECT_EQ(fetch->number, 3);
    EXPECT_EQ(fetch->keyword, "FETCH");
    ASSERT_EQ(fetch->values.size(), 1);
    const ImapValue &items = fetch->values[0];
    EXPECT_EQ(items.valueOf("UID")->number(), 17);
    // Item names match whatever their case, so the lower-case "rfc822.size" finds the RFC822.SIZE
    // the server sent.
    EXPECT_EQ(items.valueOf("rfc822.size")->number(), 2048);
    // A section name keeps its brackets and the parenthesised field list inside them as one key.
    EXPECT_EQ(items.valueOf("BODY[HEADER.FIELDS (SUBJECT FROM)]")->text, "Subject: a\r\n");
    EXPECT_EQ(items.valueOf("FLAGS")->items.value(0).text, "\\Seen");

    const auto selected = parseImapResponse("* OK [UIDVALIDITY 1712345] UIDs valid\r\n");
    ASSERT_TRUE(selected.ok());
    // The response code comes back without its brackets, and the human text after it is kept
    // apart.
    EXPECT_EQ(selected->code, "UIDVALIDITY 1712345");
    EXPECT_EQ(selected->text, "UIDs valid");

    const auto tagged = parseImapResponse("O7 NO [TRYCREATE] Mailbox doesn't exist: Orvo\r\n");
    ASSERT_TRUE(tagged.ok());
    EXPECT_EQ(tagged->type, ImapResponse::Type::Tagged);
    EXPECT_EQ(tagged->tag, "O7");
    EXPECT_EQ(tagged->keyword, "NO");

    // Each number after SEARCH becomes its own value, so three UIDs give three values.
    const auto search = parseImapResponse("* SEARCH 1 5 900000\r\n");
    ASSERT_TRUE(search.ok());
    ASSERT_EQ(search->values.size(), 3);
    EXPECT_EQ(search->values[2].number(), 900000);

    const auto quoted = parseImapResponse("* LIST (\\HasNoChildren) \"/\" \"a \\\"b\\\" \\\\c\"\r\n");
    ASSERT_TRUE(quoted.ok());
    EXPECT_EQ(quoted->values[2].text, "a \"b\" \\c");
    EXPECT_EQ(quoted->values[2].kind, ImapValue::Kind::String);

    EXPECT_EQ(parseImapResponse("+ go ahead\r\n")->type, ImapResponse::Type::Continuation);
    // NIL is its own kind rather than an empty string, so an absent body can be told from an empty
    // one.
    EXPECT_EQ(parseImapResponse("* 1 FETCH (BODY[] NIL)\r\n")->values[0].items[1].kind, ImapValue::Kind::Nil);
}

TEST(ImapResponse, RefusesGarbage)
{
    // Each reply is malformed in one way. The {10} case announces ten literal bytes where only six
    // follow.
    const char *cases[] = {
        "",
        "*",
        "* 3 FETCH (UID 1",                 // unclosed list
        "* 3 FETCH (UID 1))",               // stray bracket
        "* 3 FETCH (BODY[] {10}\r\nshort)", // literal beyond the bytes
        "* 3 FETCH (BODY[] {x}\r\nab)",
        "* 3 FETCH (BODY[HEADER {2}\r\nab)", // section never closed
        "* LIST \"never closed\r\n",
        "O1 FETCH (UID 1)", // data in a tagged reply
        "* 99999999999999999999 EXISTS",
        "* OK [UIDVALIDITY 1 no bracket",
    };
    for (const char *c : cases)
        EXPECT_FALSE(parseImapResponse(QByteArrayView(c)).ok()) << c;

    QByteArray deep = "* X ";
    // Nesting two levels past ImapMaxDepth must be refused.
    deep += QByteArray(ImapMaxDepth + 2, '(') + QByteArray(ImapMaxDepth + 2, ')');
    EXPECT_FALSE(parseImapResponse(deep).ok());
}

TEST(ImapResponse, CommandArgumentsAndFolderNames)
{
    // The count is read from a {n} that ends the line, with or without the non-synchronising '+'.
    // Non-digits or a count too large for the result give nothing.
    EXPECT_EQ(announcedLiteral("* 1 FETCH (BODY[] {1234}"), 1234);
    EXPECT_EQ(announcedLiteral("* 1 FETCH (BODY[] {12+}"), 12);
    EXPECT_FALSE(announcedLiteral("* OK {done} ").has_value());
    EXPECT_FALSE(announcedLiteral("* OK {9999999999999}").has_value());

    EXPECT_EQ(imapQuoted("a\"b\\c"), QByteArray("\"a\\\"b\\\\c\""));
    // A quoted argument cannot carry CR or LF, so text that would split the command line is
    // refused. Non-ASCII text is refused as well.
    EXPECT_FALSE(imapQuoted("pass\r\nO2 DELETE INBOX").has_value()) << "a line break goes as a literal";
    EXPECT_FALSE(imapQuoted("口令").has_value());

    // RFC 3501 5.1.3 and its example.
    EXPECT_EQ(imapFolderName(QStringLiteral("Orvo")), "Orvo");
    // '&' becomes "&-". A run of non-ASCII characters becomes modified base64 between '&' and '-',
    // with ',' in place of '/'.
    EXPECT_EQ(imapFolderName(QStringLiteral("a&b")), "a&-b");
    EXPECT_EQ(imapFolderName(QStringLiteral("~peter/mail/台北/日本語")), "~peter/mail/&U,BTFw-/&ZeVnLIqe-");

    // UIDs are sorted and consecutive ones merged: 1,2,3,4 become 1:4, 9,10 become 9:10, and the
    // lone 7 stays.
    EXPECT_EQ(ImapSession::uidSet({7, 1, 2, 3, 4, 9, 10}), "1:4,7,9:10");
    EXPECT_EQ(ImapSession::uidSet({5}), "5");
    // Scattered UIDs split into sets a server takes on one line; runs never split.
    EXPECT_EQ(ImapSession::uidSets({1, 2, 3, 10, 12, 14, 15}, 8), (QList<QByteArray>{"1:3,10", "12,14:15"}));
    QList<qint64> scattered;
    // Odd UIDs leave no runs to merge, so each costs its own digits and the list must span several
    // sets.
    for (qint64 uid = 1; uid < 40000; uid += 2)
        scattered << uid;
    const QList<QByteArray> sets = ImapSession::uidSets(scattered);
    EXPECT_GT(sets.size(), 1);
    for (const QByteArray &set : sets)
        EXPECT_LE(set.size(), ImapSession::MaxSetLength);
    QList<qint64> contiguous;
    for (qint64 uid = 1; uid <= 100000; ++uid)
        contiguous << uid;
    // Any number of consecutive UIDs collapses to one range and never needs splitting.
    EXPECT_EQ(ImapSession::uidSets(contiguous), QList<QByteArray>{"1:100000"});
}
