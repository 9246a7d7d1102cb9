// The codec against glibc's iconv, which it replaced: every file and mail the
// Linux program wrote must read and write the same, byte for byte.
#ifndef _WIN32

#include "core/gbk.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>

using namespace orvo;

namespace {

// The codec as it was: iconv over the whole input; where iconv stops, a
// replacement and one byte skipped.
QByteArray iconvConvert(const char *to, const char *from, const QByteArray &input, const char *replacement)
{
    QByteArray out;
    if (input.isEmpty())
        return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.resize(input.size() * 4 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char *dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
        EXPECT_NE(errno, E2BIG);
        for (const char *r = replacement; *r; ++r, --outLeft)
            *dst++ = *r;
        ++in;
        --inLeft;
    }
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}

QString glibcDecode(const QByteArray &bytes)
{
    return QString::fromUtf8(iconvConvert("UTF-8", "GB18030", bytes, "\xEF\xBF\xBD"));
}

QByteArray glibcEncode(const QString &text)
{
    return iconvConvert("GB18030", "UTF-8", text.toUtf8(), "?");
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

// Decodes each input both ways, stopping at the first few differences.
class SameDecoding {
public:
    void check(const QByteArray &bytes)
    {
        ++m_checked;
        const QString want = glibcDecode(bytes);
        const QString got = gbk::decode(bytes);
        if (got != want && ++m_differences <= 5)
            ADD_FAILURE() << bytes.toHex(' ').constData() << ": " << got.toUcs4().size()
                          << " characters, glibc " << want.toUcs4().size();
    }
    ~SameDecoding() { EXPECT_EQ(m_differences, 0) << "of " << m_checked; }

private:
    int m_checked = 0;
    int m_differences = 0;
};

} // namespace

// Every lead byte with every second byte: the pairs, the bytes that start
// nothing, and whatever a rejected pair leaves to be read on from.
TEST(GbkGlibc, DecodesEveryTwoBytesAsGlibc)
{
    SameDecoding same;
    for (int first = 0; first < 0x100; ++first) {
        for (int second = 0; second < 0x100; ++second)
            same.check(bytesOf({first, second}));
    }
}

// Every index under the BMP leads 0x81-0x84 (glibc reads up to 0x8431A439),
// and four-byte shapes that are cut short or broken at every place.
TEST(GbkGlibc, DecodesEveryFourByteBmpIndexAndBrokenShapeAsGlibc)
{
    SameDecoding same;
    for (int b1 = 0x81; b1 <= 0x84; ++b1) {
        for (int b2 = 0x30; b2 <= 0x39; ++b2) {
            for (int b3 = 0x81; b3 <= 0xFE; ++b3) {
                for (int b4 = 0x30; b4 <= 0x39; ++b4)
                    same.check(bytesOf({b1, b2, b3, b4}));
            }
        }
    }
    for (int b3 = 0; b3 < 0x100; ++b3) {
        for (int b4 = 0; b4 < 0x100; ++b4)
            same.check(bytesOf({0x81, 0x35, b3, b4}));
    }
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const QByteArray whole = bytesOf({lead, 0x39, 0xFE, 0x39});
        for (int cut = 1; cut < 4; ++cut) {
            same.check(whole.left(cut));
            same.check(whole.left(cut) + "A");
        }
        same.check(whole);
    }
}

// The supplementary planes are one linear run in glibc; a sample of it with
// its ends, and the leads between the two areas and after the last character.
TEST(GbkGlibc, DecodesSupplementarySampleAsGlibc)
{
    SameDecoding same;
    for (int b1 = 0x85; b1 <= 0xFE; ++b1) {
        for (int b2 = 0x30; b2 <= 0x39; ++b2) {
            for (int b3 = 0x81 + (b1 + b2) % 7; b3 <= 0xFE; b3 += 7)
                same.check(bytesOf({b1, b2, b3, 0x30 + (b1 + b3) % 10}));
        }
    }
    for (const QByteArray &edge : {bytesOf({0x90, 0x30, 0x81, 0x30}), bytesOf({0x8F, 0x39, 0xFE, 0x39}),
                                   bytesOf({0xE3, 0x32, 0x9A, 0x35}), bytesOf({0xE3, 0x32, 0x9A, 0x36})})
        same.check(edge);
}

// A byte-order mark where a text opens, alone, twice, and after a rejected byte.
TEST(GbkGlibc, DecodesByteOrderMarksAsGlibc)
{
    SameDecoding same;
    const QByteArray mark = bytesOf({0x84, 0x31, 0x95, 0x33});
    for (const QByteArray &bytes : {mark, mark + "A", mark + mark, "\x80" + mark, "A" + mark})
        same.check(bytes);
}

// Every BMP character, each surrogate alone included, a sample beyond, and
// the supplementary characters glibc reads from a pair. Only the older
// private-use readings differ: glibc cannot write them (or, U+E7C7, writes
// four bytes), the codec writes the GBK pair they came from.
TEST(GbkGlibc, EncodesEveryBmpCharacterAndSupplementarySampleAsGlibc)
{
    QStringList texts;
    for (char32_t c = 0; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 97)
        texts << (c < 0x10000 ? QString(QChar(c)) : QString::fromUcs4(&c, 1));
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const QString read = glibcDecode(bytesOf({lead, trail}));
            if (read.size() == 2 && read[0].isHighSurrogate())
                texts << read;
        }
    }
    int privatePairs = 0;
    int differences = 0;
    QString agreed; // all in one text: four-byte codes in long runs
    for (const QString &text : texts) {
        const QString surrounded = QStringLiteral("a") + text + QStringLiteral("中");
        const QByteArray got = gbk::encode(surrounded);
        if (got == glibcEncode(surrounded)) {
            agreed += text;
            continue;
        }
        if (text[0].category() == QChar::Other_PrivateUse && got.size() == 5) {
            ++privatePairs;
            continue;
        }
        if (++differences <= 5)
            ADD_FAILURE() << "U+" << std::hex << text.toUcs4().value(0) << ": " << got.toHex(' ').constData();
    }
    EXPECT_EQ(differences, 0) << "of " << texts.size();
    EXPECT_EQ(privatePairs, 25);
    EXPECT_TRUE(gbk::encode(agreed) == glibcEncode(agreed));

    // Where a character alone says too little: surrogates out of their pairs,
    // a byte-order mark opening the text.
    const QChar high(0xD83D), low(0xDE00), mark(QChar::ByteOrderMark);
    const QString runs[] = {QString(high) + 'a', QString(low) + high + low, QString(high) + high,
                            QString('b') + high, QString(mark) + 'a',       QString(mark) + mark};
    for (const QString &text : runs)
        EXPECT_EQ(gbk::encode(text), glibcEncode(text)) << text.size();
}

#endif
