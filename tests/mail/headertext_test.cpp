/*
 * Tests mail header text handling: decoding encoded words and raw bytes, length caps on hostile
 * input, encoding text into gb2312 B words, display names and addresses, and Content-Type and
 * Content-Disposition parameters. It also tests dot stuffing and unstuffing of message data. Most
 * cases are DecodeCase tables run in one loop, with each failure labelled by the case's name.
 */
#include "core/gbk.h"
#include "mail/dotcodec.h"
#include "mail/headertext.h"
#include "mail/mailinfo.h"

#include <QList>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::mail;

namespace {

// The label varies but the bytes are always GBK, so the label cases check that every such label is
// read as GBK.
QByteArray gbkWord(const QByteArray &label, const QString &text)
{
    return "=?" + label + "?B?" + gbk::encode(text).toBase64() + "?=";
}

struct DecodeCase {
    const char *name;
    QByteArray raw;
    QString expected;
};

} // namespace

TEST(HeaderTextTest, DecodesEncodedWordsInAnyCharset)
{
    // 镕 is in GBK but not in GB2312: senders still label it gb2312.
    const QString rong = QStringLiteral("朱镕基的文件");
    const QByteArray rongBytes = gbk::encode(rong);
    // Each Chinese character of rong is two GBK bytes, which the split case below depends on.
    const std::vector<DecodeCase> cases = {
        {"gb2312 label with a GBK-only character", gbkWord("gb2312", rong), rong},
        {"GBK label", gbkWord("GBK", rong), rong},
        {"x-gbk label", gbkWord("x-gbk", rong), rong},
        {"cp936 label", gbkWord("cp936", rong), rong},
        {"euc-cn label", gbkWord("EUC-CN", rong), rong},
        {"gb2312 Q encoding", "=?gb2312?Q?" + rongBytes.toPercentEncoding().replace('%', '=') + "?=", rong},
        {"utf-8 B", "=?UTF-8?B?5Lit5paH?=", QStringLiteral("中文")},
        {"utf-8 Q with underscore", "=?utf-8?q?caf=C3=A9_bar?=", QStringLiteral("café bar")},
        {"latin-1", "=?iso-8859-1?q?caf=E9?=", QStringLiteral("café")},
#ifndef _WIN32
        // (Wine has no KOI8-R code page for the Windows build's iconv.)
        {"koi8-r through iconv", "=?koi8-r?B?8NLJ18XU?=", QStringLiteral("Привет")},
#endif
        {"blank between words is dropped",
         gbkWord("gb2312", QStringLiteral("目录")) + " \t" + gbkWord("gb2312", QStringLiteral("名")),
         QStringLiteral("目录名")},
        {"character split across two words",
         "=?gb2312?B?" + rongBytes.left(3).toBase64() + "?= =?gb2312?B?" + rongBytes.mid(3).toBase64() + "?=",
         rong},
        {"text around a word", "Hello =?utf-8?B?5Lit?= world", QStringLiteral("Hello 中 world")},
        {"raw GBK bytes", rongBytes, rong},
        {"raw UTF-8 bytes", QStringLiteral("中文").toUtf8(), QStringLiteral("中文")},
        {"unclosed word stays as it is", "=?gb2312?B?abc", QStringLiteral("=?gb2312?B?abc")},
        {"unknown charset falls back to GBK", gbkWord("x-unknown-set", rong), rong},
        {"folded value", "first\r\n second", QStringLiteral("first second")},
    };
    // raw is printed too, so a failing case shows its input.
    for (const DecodeCase &c : cases)
        EXPECT_EQ(decodeHeaderText(c.raw), c.expected) << c.name << ": " << c.raw.constData();
}

TEST(HeaderTextTest, HostileValuesDecodeInOnePassAndAreCut)
{
    const QByteArray smile = "=?utf-8?B?8J+YgA==?="; // U+1F600, two UTF-16 units
    // A 7-byte unclosed word start, 200000 times: 1.4 million bytes that must come back as plain
    // text cut to the cap.
    const QByteArray unclosed = QByteArray("=?a?B?x").repeated(200000);
    const QByteArray overLongWord = "=?utf-8?Q?" + QByteArray(9000, 'q') + "?=";
    const QString cappedA(MaxHeaderTextLength, QLatin1Char('a'));
    const std::vector<DecodeCase> cases = {
        {"a million plain characters", QByteArray(1000000, 'a'), cappedA},
        {"words that never close", unclosed, QString::fromLatin1(unclosed.left(MaxHeaderTextLength))},
        {"the cap does not split a surrogate pair", "a" + smile.repeated(10000),
         QLatin1Char('a') + QStringLiteral("\U0001F600").repeated((MaxHeaderTextLength - 1) / 2)},
        {"a blank inside is no word", "=?utf-8?B?5L it?=", QStringLiteral("=?utf-8?B?5L it?=")},
        {"an over-long word is plain text", overLongWord, QString::fromLatin1(overLongWord)},
    };
    for (const DecodeCase &c : cases)
        EXPECT_EQ(decodeHeaderText(c.raw), c.expected) << c.name;
    // A million empty parameters before name must still be stepped over to find x.
    EXPECT_EQ(headerParameter("text/plain" + QByteArray(1000000, ';') + "name=x", "name"),
              QStringLiteral("x"))
        << "a million empty parameters";
    // An RFC 2231 value is cut to the same cap as header text.
    EXPECT_EQ(headerParameter("a; name*=utf-8''" + QByteArray(20000, 'n'), "name"),
              QString(MaxHeaderTextLength, QLatin1Char('n')));
}

TEST(HeaderTextTest, MailWithAMillionCharacterSubjectParsesWithTheSubjectCut)
{
    const QByteArray mail = "Subject: " + QByteArray(1000000, 'a') + "\r\nFrom: a@b\r\n\r\nbody\r\n";
    Result<MailInfo> parsed = parseMail(mail);
    ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
    EXPECT_EQ(parsed->subject, QString(MaxHeaderTextLength, QLatin1Char('a')));
    EXPECT_EQ(parsed->body, QStringLiteral("body\r\n"));
}

TEST(HeaderTextTest, EncodedWordsAreShortSplitBetweenCharactersAndRoundTrip)
{
    const QString text = QStringLiteral("#:::$-Card-Farnwick-Plumo-Soft:::#我的图片/朱镕基 ") +
                         QString(40, QChar(0x6587)) + QStringLiteral(" \U0001F600 end");
    // The 9 is counted as already taken on the first line; each later line is counted with one
    // column for its leading folding blank, as the checks below do.
    const QByteArray encoded = encodeGb2312Words(text, 9);
    const QList<QByteArray> lines = encoded.split('\n');
    ASSERT_GT(lines.size(), 2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        EXPECT_LE(line.size() + (i == 0 ? 9 : 1), 76) << line.constData();
        EXPECT_LE(line.size(), 75) << line.constData();
        // Every line is a complete word on its own, with no plain text in between.
        EXPECT_TRUE(line.startsWith("=?gb2312?B?") && line.endsWith("?=")) << line.constData();
        // Each word alone holds whole characters.
        EXPECT_FALSE(decodeHeaderText(line).contains(QChar(0xFFFD))) << line.constData();
    }
    // Decoding the whole folded output must give back every character, 镕 and U+1F600 included.
    EXPECT_EQ(decodeHeaderText(encoded), text);
}

TEST(HeaderTextTest, UnstructuredAndDisplayNamesStayPlainOnlyWhenSafe)
{
    EXPECT_EQ(encodeUnstructured(QStringLiteral("Plain subject"), 9), "Plain subject");
    // CR and LF each become a blank, so no line break reaches the header.
    EXPECT_EQ(encodeUnstructured(QStringLiteral("two\r\nlines"), 9), "two  lines");
    // Text that looks like an encoded word is encoded, so that a decoder cannot read it as one.
    EXPECT_TRUE(encodeUnstructured(QStringLiteral("looks =?like?= a word"), 9).startsWith("=?gb2312?B?"));
    EXPECT_EQ(encodeDisplayName(QStringLiteral("report.txt"), 6), "report.txt");
    EXPECT_EQ(encodeDisplayName(QStringLiteral("."), 6), ".");
    for (const QString &name : {QStringLiteral("a (1).txt"), QStringLiteral("a\"b"), QStringLiteral("x<y>"),
                                QStringLiteral("报告.doc")}) {
        const QByteArray encoded = encodeDisplayName(name, 6);
        EXPECT_TRUE(encoded.startsWith("=?gb2312?B?")) << encoded.constData();
        // senderDisplayName must turn each encoded name back into the original.
        EXPECT_EQ(senderDisplayName(encoded + " <me@example.com>"), name);
    }
}

TEST(HeaderTextTest, SenderDisplayNameFollowsTheQuoteThenAngleRule)
{
    const QByteArray word = gbkWord("gb2312", QStringLiteral("镕.txt"));
    const std::vector<DecodeCase> cases = {
        {"quoted", "\"" + word + "\" <me@example.com>", QStringLiteral("镕.txt")},
        {"unquoted before angle", word + " <me@example.com>", QStringLiteral("镕.txt")},
        {"directory mail", ". <me@example.com>", QStringLiteral(".")},
        {"bare address", "me@example.com", QStringLiteral("me@example.com")},
        {"only an angle address", "<me@example.com>", QStringLiteral("me@example.com")},
        {"first pair of quotes wins", "\"a\" \"b\" <me@example.com>", QStringLiteral("a")},
        {"folded", word + "\r\n <me@example.com>", QStringLiteral("镕.txt")},
    };
    for (const DecodeCase &c : cases)
        EXPECT_EQ(senderDisplayName(c.raw), c.expected) << c.name;
    EXPECT_EQ(senderAddress(word + " <me@example.com>"), QStringLiteral("me@example.com"));
    EXPECT_EQ(senderAddress("me@example.com"), QStringLiteral("me@example.com"));
}

TEST(HeaderTextTest, NamedAddressesAndUsableAddresses)
{
    // Blanks around the name and inside the angles are trimmed, while the blank inside the name
    // stays.
    const NamedAddress named = parseNamedAddress(QStringLiteral("  文件 名.txt  < me@example.com > "));
    EXPECT_EQ(named.name, QStringLiteral("文件 名.txt"));
    EXPECT_EQ(named.address, QStringLiteral("me@example.com"));
    EXPECT_EQ(parseNamedAddress(QStringLiteral(" me@example.com ")).name, QString());
    EXPECT_TRUE(isUsableAddress(QStringLiteral("a.b+c@example.com")));
    // Rejected: empty, a blank, CR LF carrying a second RCPT command, a comma-joined pair and a
    // non-ASCII local part.
    for (const QString &bad : {QString(), QStringLiteral("a b@x"), QStringLiteral("a@x>\r\nRCPT TO:<b@y"),
                               QStringLiteral("a@x,b@y"), QStringLiteral("中@x")})
        EXPECT_FALSE(isUsableAddress(bad)) << bad.toStdString();
}

TEST(HeaderTextTest, ParametersInPlainEncodedWordAndRfc2231Forms)
{
    const std::vector<DecodeCase> cases = {
        {"quoted", "application/octet-stream; name=\"a b.txt\"", QStringLiteral("a b.txt")},
        {"token", "attachment; filename=plain.bin", QStringLiteral("plain.bin")},
        {"encoded word in quotes",
         "attachment;\r\n\tfilename=\"" + gbkWord("gb2312", QStringLiteral("镕.txt")) + "\"",
         QStringLiteral("镕.txt")},
        {"RFC 2231 GBK", "attachment; filename*=gb2312''%D6%D0.txt", QStringLiteral("中.txt")},
        {"RFC 2231 continuations", "attachment; filename*0*=utf-8''%E4%B8%AD; filename*1=\".txt\"",
         QStringLiteral("中.txt")},
        {"escaped quote", "attachment; filename=\"a\\\"b\"", QStringLiteral("a\"b")},
        {"case of the attribute", "attachment; FileName=\"x.txt\"", QStringLiteral("x.txt")},
    };
    for (const DecodeCase &c : cases) {
        // filename is looked up first and name only when there is no filename, since the table
        // mixes both.
        const std::optional<QString> value = headerParameter(c.raw, "filename").has_value()
                                                 ? headerParameter(c.raw, "filename")
                                                 : headerParameter(c.raw, "name");
        ASSERT_TRUE(value.has_value()) << c.name;
        EXPECT_EQ(*value, c.expected) << c.name;
    }
    EXPECT_FALSE(headerParameter("attachment; size=3", "filename").has_value());
}

TEST(DotCodecTest, UnstufferStopsAtTheTerminatorAcrossPieces)
{
    // Traced: "..dotted" loses one dot, and ".\r\r\n" is no terminator, so it becomes "\r\r\n".
    // "end\n" has a bare LF, so no line starts with it. The ".\r\n" after "bare\r\n" ends the
    // data, and "+OK next" is left over.
    const QByteArray wire = "line\r\n..dotted\r\n.\r\r\nend\nbare\r\n.\r\n+OK next";
    const QByteArray expected = "line\r\n.dotted\r\n\r\r\nend\nbare\r\n";
    for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), wire.size()}) {
        DotUnstuffer unstuffer;
        QByteArray out;
        qsizetype consumed = 0;
        // The loop stops feeding once finished, so consumed counts bytes only up to the
        // terminator, in whatever pieces they came.
        for (qsizetype pos = 0; pos < wire.size() && !unstuffer.finished(); pos += piece)
            consumed +=
                unstuffer.feed(QByteArrayView(wire).sliced(pos, std::min(piece, wire.size() - pos)), out);
        EXPECT_TRUE(unstuffer.finished()) << "piece " << piece;
        EXPECT_EQ(out, expected) << "piece " << piece;
        EXPECT_EQ(wire.mid(consumed), "+OK next") << "piece " << piece;
    }
    DotUnstuffer empty;
    QByteArray out;
    // A terminator straight away gives no data, and exactly its 3 bytes are consumed.
    EXPECT_EQ(empty.feed(".\r\nrest", out), 3);
    EXPECT_TRUE(empty.finished());
    EXPECT_TRUE(out.isEmpty());
}

TEST(DotCodecTest, StuffedDataComesBackUnchanged)
{
    const QByteArray text = ".first\r\nmiddle\r\n.\r\n..two\r\nlast line without end";
    DotStuffer stuffer;
    QByteArray wire;
    // Five-byte pieces put line starts at piece edges, so the stuffer must carry line-start state
    // between calls.
    for (qsizetype pos = 0; pos < text.size(); pos += 5)
        wire += stuffer.stuff(text.mid(pos, 5));
    wire += stuffer.terminator();
    // Each line starting with a dot gets one more: ".first" becomes "..first", the middle "."
    // becomes "..", and "..two" becomes "...two".
    EXPECT_TRUE(wire.startsWith("..first\r\nmiddle\r\n..\r\n...two"));
    DotUnstuffer unstuffer;
    QByteArray back;
    EXPECT_EQ(unstuffer.feed(wire, back), wire.size());
    // The text has no final line end, so the round trip adds "\r\n" before the terminator.
    EXPECT_EQ(back, text + "\r\n");
}
