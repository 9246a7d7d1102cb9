// The header-only reading of TOP replies against the full MIME parse: a scan
// must list exactly the mails, names and dates that a full parse would.
#include "core/gbk.h"
#include "mail/mailinfo.h"
#include "support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::mail;

namespace {

// name labels the failure trace, and mail holds the raw bytes given to both parsers.
struct Fixture {
    std::string name;
    QByteArray mail;
};

// A literal with its NUL bytes.
template <qsizetype N> QByteArray bytes(const char (&text)[N])
{
    // The length comes from the array size, so embedded NULs are kept and only the terminating NUL
    // is dropped.
    return QByteArray(text, N - 1);
}

QByteArray b64(const QString &text, const char *charset = "gb2312")
{
    // Only "utf-8" encodes as UTF-8. Any other label, "gb2312" included, is given GBK bytes.
    const QByteArray bytes = QByteArray(charset) == "utf-8" ? text.toUtf8() : gbk::encode(text);
    // Builds a base64 encoded-word of the form =?charset?B?data?=.
    return "=?" + QByteArray(charset) + "?B?" + bytes.toBase64() + "?=";
}

QByteArray diskSubject(const QString &directory)
{
    return "Subject: " + b64(QStringLiteral("#:::$-Card-Farnwick-Plumo-Soft:::#") + directory) + "\r\n";
}

// "Name: value" headers, each ended with CRLF, then a blank line and a body.
QByteArray mailOf(const QByteArray &headers)
{
    // The body holds its own Subject line, so a reader that does not stop at the blank line would
    // pick up the wrong subject.
    return headers + "\r\nbody line\r\nSubject: in the body\r\n";
}

std::vector<Fixture> headerFixtures()
{
    const QByteArray date = "Date: Tue, 05 Mar 2024 09:07:00 +0800\r\n";
    const QByteArray disk = diskSubject(QStringLiteral("我的图片"));
    const QByteArray from = "From: " + b64(QStringLiteral("照片 1.jpg")) + " <me@example.com>\r\n";
    // The cases cover folding, encoded words, malformed and truncated lines, NULs, odd line ends,
    // duplicates and very long lines. Both readers must agree on each.
    return {
        {"disk mail", mailOf(disk + from + date)},
        {"utf-8 words", mailOf("Subject: " + b64(QStringLiteral("目录 ✓"), "utf-8") + "\r\nFrom: \"" +
                               b64(QStringLiteral("名字.txt"), "utf-8") + "\" <a@b.c>\r\n" + date)},
        {"q words", mailOf("Subject: =?gbk?Q?=CE=D2=B5=C4_x?= =?utf-8?q?=E2=9C=93?=\r\nFrom: "
                           "=?iso-8859-1?Q?Caf=E9?= <c@d.e>\r\n" +
                           date)},
        {"unknown charset", mailOf("Subject: =?x-nothing?B?" + QByteArray("abc").toBase64() + "?=\r\n")},
        {"folded", mailOf("Subject: =?gb2312?B?" + gbk::encode(QStringLiteral("长长的")).toBase64() +
                          "?=\r\n =?gb2312?B?" + gbk::encode(QStringLiteral("目录")).toBase64() +
                          "?=\r\n\tplain tail\r\nFrom: \"a\r\n b\" <x@y>\r\nDate: Tue, 05 Mar 2024\r\n "
                          "09:07:00 +0800\r\n")},
        {"lf line ends", QByteArray(disk + from + date + "\r\nbody\r\n").replace("\r\n", "\n")},
        {"bare cr line ends", "Subject: a\rFrom: b\r\r\nDate: x\r\n\r\n"},
        {"missing headers", mailOf("To: me@example.com\r\n")},
        {"only subject", mailOf(disk)},
        {"name case",
         mailOf("SUBJECT: upper\r\nfrom: lower <l@x>\r\nDATE: Wed, 6 Mar 2024 10:00:00 GMT\r\n")},
        {"duplicates", mailOf("Subject: first\r\nSubject: second\r\nFrom: one <1@x>\r\nFrom: two <2@x>\r\n" +
                              date + "Date: Thu, 07 Mar 2024 09:07:00 +0800\r\n")},
        {"blank before colon", mailOf("Subject : spaced\r\nFrom\t: tabbed <t@x>\r\n")},
        {"blank inside name", mailOf("To: x\r\nSub ject: no\r\nSubject: yes\r\n")},
        {"bad first line", mailOf("garbage line\r\n" + disk)},
        {"first line starts with colon", mailOf(":x\r\n" + disk)},
        {"folded first line", mailOf(" Subject: x\r\n" + disk)},
        {"blank colon first", mailOf(" : odd\r\ngarbage\r\n" + disk)},
        {"mbox from lines",
         mailOf("From someone@example.com Tue Mar  5 09:07:00 2024\r\n>From x\r\n" + disk)},
        {"from line with tab", mailOf("From\tx\r\n" + disk)},
        {"from line folded", mailOf("From x\r\n y\r\n" + disk)},
        {"line without colon later", mailOf("To: x\r\nno colon here\r\n continued\r\n" + disk + from)},
        {"cr cr lf line", mailOf("To: x\r\n\r\r\n" + disk)},
        {"control in name", mailOf("To: x\r\nSubj\x01"
                                   "ect: a\r\n" +
                                   disk)},
        {"8-bit name", mailOf("To: x\r\nSubj\xe9"
                              "ct: a\r\n" +
                              disk)},
        {"nul in value", mailOf(bytes("Subject: before\0after\r\n more\r\n") + from)},
        {"nul in name", mailOf(bytes("To: x\r\nSub\0ject: a\r\n") + disk)},
        {"nul in first name", mailOf(bytes("Sub\0ject: a\r\n") + disk)},
        {"no blank line, no newline", disk + "From: last <l@x>"},
        {"ends inside a field name", disk + "Fro"},
        {"ends inside a bad name", disk + "Fro m"},
        {"ends on a folded blank", disk + " "},
        {"ends with a cr", disk + "\r"},
        {"empty", {}},
        {"only a blank line", "\r\nSubject: body\r\n"},
        {"only a from line", "From x y"},
        {"empty values", mailOf("Subject:\r\nFrom:   \r\nDate:\r\n")},
        {"bare address", mailOf(disk + "From: me@example.com\r\n")},
        {"empty name before address", mailOf(disk + "From: <me@example.com>\r\n")},
        {"quoted name", mailOf(disk + "From: \"" + b64(QStringLiteral("报告.doc")) + "\" <me@x>\r\n")},
        {"unclosed quote", mailOf(disk + "From: \"half <me@x>\r\n")},
        {"raw gbk",
         mailOf("Subject: " + gbk::encode(QStringLiteral("#:::$-Card-Farnwick-Plumo-Soft:::#我的日记")) +
                "\r\nFrom: " + gbk::encode(QStringLiteral("日记.txt")) + " <me@x>\r\n")},
        {"raw utf-8", mailOf(QStringLiteral("Subject: 目录\r\nFrom: 名 <me@x>\r\n").toUtf8())},
        {"long subject", mailOf("Subject: " + QByteArray(40000, 'x') + "\r\n")},
        {"long name", mailOf(QByteArray(5000, 'X') + ": v\r\n" + disk)},
        {"long name later", mailOf("To: x\r\n" + QByteArray(5000, 'X') + ": v\r\n" + disk)},
        {"name near the engine's window", mailOf(QByteArray(4223, 'X') + ": v\r\n" + disk)},
        {"name at the engine's window", mailOf(QByteArray(4224, 'X') + ": v\r\n" + disk)},
        {"long bad line later", mailOf("To: x\r\n" + QByteArray(9000, 'X') + "\r\n" + disk)},
        {"multipart reply",
         "From: =?gb2312?B?" + gbk::encode(QStringLiteral("a.zip")).toBase64() + "?= <me@x>\r\n" + disk +
             date +
             "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
             "Content-Type: text/plain\r\n\r\nbody\r\n"},
    };
}

std::vector<Fixture> dateFixtures()
{
    // Valid, partial, out-of-range and unparsable dates alike: both readers must agree on the date
    // they produce, whatever it is.
    const std::vector<QByteArray> dates = {
        "Tue, 05 Mar 2024 09:07:00 +0800",
        "5 Mar 2024 09:07:00 +0800",
        "Fri, 05 Mar 2024 09:07:00 +0800",
        "Tue, 05 Mar 24 09:07:00 +0800",
        "Tue, 05 Mar 99 09:07:00 +0800",
        "Tue, 05 Mar 2024 09:07 -0130",
        "Tue, 05 Mar 2024 09:07:00 GMT",
        "Tue, 05 Mar 2024 09:07:00 UT",
        "Tue, 05 Mar 2024 09:07:00 EST",
        "Tue, 05 Mar 2024 09:07:00 +0800 (CST)",
        "Tue, 5 Mar 2024 9:7:0 +0800",
        "2024-03-05 09:07:00",
        "Tue, 30 Feb 2024 09:07:00 +0800",
        "Tue, 05 Mar 2024 25:61:61 +0800",
        "Tue, 05 Mar 2024 09:07:00",
        "Tue, 05 Mar 2024 09:07:00 +9999",
        "Tue, 31 Dec 1969 23:59:59 +0000",
        "Sat, 01 Jan 10000 00:00:00 +0000",
        "not a date",
        "Tue,\r\n 05 Mar 2024 09:07:00 +0800",
        "  ",
    };
    std::vector<Fixture> fixtures;
    for (const QByteArray &date : dates)
        fixtures.push_back({"date " + date.toStdString(), mailOf("Subject: d\r\nDate: " + date + "\r\n")});
    return fixtures;
}

// The seeds of the mail fuzz targets: whole mails, and header values placed
// into every header the scan reads.
std::vector<Fixture> corpusFixtures()
{
    std::vector<Fixture> fixtures;
    const QString corpus = test::sourceDir() + QStringLiteral("/fuzz/corpus/");
    // mime seeds are used as whole mails. mailheader seeds are placed as a value into each header
    // the scan reads.
    for (const QString &dir : {QStringLiteral("mime"), QStringLiteral("mailheader")}) {
        const QDir seeds(corpus + dir);
        for (const QString &file : seeds.entryList(QDir::Files)) {
            const QByteArray bytes = test::readBytes(seeds.filePath(file));
            const std::string name = (dir + QLatin1Char('/') + file).toStdString();
            if (dir == QStringLiteral("mime")) {
                fixtures.push_back({name, bytes});
                continue;
            }
            // The value is what follows the first NUL. A seed with no NUL gives indexOf -1, so
            // mid(0) takes the whole file.
            const QByteArray value = bytes.mid(bytes.indexOf('\0') + 1);
            fixtures.push_back({name, mailOf("Subject: " + value + "\r\nFrom: " + value +
                                             "\r\nDate: " + value + "\r\nTo: " + value + "\r\n")});
        }
    }
    // At least six seeds must be found, so a wrong path fails instead of quietly testing nothing.
    EXPECT_GE(fixtures.size(), 6u) << "fuzz seeds not found under " << corpus.toStdString();
    return fixtures;
}

// Both readers must succeed or fail together. On a mismatch, the error of the one that failed is
// printed.
void expectSameReading(const Fixture &fixture)
{
    SCOPED_TRACE(fixture.name);
    const Result<MailInfo> full = parseMail(fixture.mail);
    const Result<MailInfo> headers = parseMailHeaders(fixture.mail);
    ASSERT_EQ(headers.ok(), full.ok()) << (full.ok() ? headers.error() : full.error()).toStdString();
    if (!full.ok())
        return;
    EXPECT_EQ(headers->subject, full->subject);
    EXPECT_EQ(headers->senderName, full->senderName);
    EXPECT_EQ(headers->senderAddress, full->senderAddress);
    EXPECT_EQ(headers->to, full->to);
    EXPECT_EQ(headers->date, full->date);
    // QDateTime equality compares instants, so the time spec is checked apart from them.
    EXPECT_EQ(headers->date.timeSpec(), full->date.timeSpec());
}

} // namespace

TEST(MailHeadersTest, HeaderOnlyReadingEqualsTheFullParse)
{
    // Each group of fixtures is built and run in turn.
    for (const auto &fixtures : {headerFixtures(), dateFixtures(), corpusFixtures()}) {
        for (const Fixture &fixture : fixtures)
            expectSameReading(fixture);
    }
}

TEST(MailHeadersTest, DiskMailReadsBackItsNameDirectoryAndDate)
{
    const Result<MailInfo> info = parseMailHeaders(
        mailOf(diskSubject(QStringLiteral("我的图片")) + "From: " + b64(QStringLiteral("照片 1.jpg")) +
               " <me@example.com>\r\nDate: Tue, 05 Mar 2024 09:07:00 +0800\r\n"));
    ASSERT_TRUE(info.ok()) << info.error().toStdString();
    EXPECT_EQ(info->subject, QStringLiteral("#:::$-Card-Farnwick-Plumo-Soft:::#我的图片"));
    EXPECT_EQ(info->senderName, QStringLiteral("照片 1.jpg"));
    // 09:07:00 at +0800 is 01:07:00 UTC on 5 March 2024: 1709596800 for midnight plus 4020 seconds
    // gives 1709600820.
    EXPECT_EQ(info->date.toSecsSinceEpoch(), 1709600820);
}
