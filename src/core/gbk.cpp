#include "core/gbk.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace orvo::gbk {
namespace {

// The tables are glibc's GB18030 as the Linux program read and wrote it
// through iconv; the codec carries them itself because the Windows code
// pages have no such table (or one that differs from glibc's).
struct TwoByteSupplementary {
    std::uint16_t code;
    char32_t codePoint;
};
struct FourByteRange {
    std::uint16_t index;
    char16_t codePoint;
    std::uint16_t length;
};
#include "core/gb18030table.inc"

constexpr int TrailsPerLead = 190;
constexpr std::uint32_t BmpIndexEnd = 4 * 10 * 126 * 10;         // leads 0x81-0x84
constexpr std::uint32_t SupplementaryIndex = 15 * 10 * 126 * 10; // 0x90308130 is U+10000

bool inRange(unsigned char c, unsigned char lo, unsigned char hi)
{
    return c >= lo && c <= hi;
}

bool isTrail(unsigned char c)
{
    return inRange(c, 0x40, 0x7E) || inRange(c, 0x80, 0xFE);
}

int twoByteSlot(unsigned char lead, unsigned char trail)
{
    return (lead - 0x81) * TrailsPerLead + trail - (trail < 0x80 ? 0x40 : 0x41);
}

std::uint32_t linearIndex(const unsigned char *p)
{
    return (((p[0] - 0x81) * 10u + (p[1] - 0x30)) * 126u + (p[2] - 0x81)) * 10u + (p[3] - 0x30);
}

std::uint32_t fourByteCode(std::uint32_t linear)
{
    return (0x81 + linear / 12600) << 24 | (0x30 + linear / 1260 % 10) << 16 |
           (0x81 + linear / 10 % 126) << 8 | (0x30 + linear % 10);
}

// Writes a code as the encoding table holds it.
void writeCode(char *&dst, std::uint32_t code)
{
    if (code > 0xFFFF) {
        *dst++ = char(code >> 24);
        *dst++ = char(code >> 16);
    }
    *dst++ = char(code >> 8);
    *dst++ = char(code);
}

// GBK pairs that older GBK and GB18030 tables (Windows code page 936, many
// mail programs) read as private-use characters, where the GB18030 tables
// here read the vertical forms and the characters added since. Text decoded
// by those tables must still go back to the same two bytes; glibc has no
// code for these private-use characters at all (and writes U+E7C7 as four
// bytes), so these take precedence over its table when encoding.
struct LegacyPair {
    char16_t unicode;
    std::uint16_t code;
};
constexpr LegacyPair LegacyPairs[] = {
    {0xE78D, 0xA6D9}, {0xE78E, 0xA6DA}, {0xE78F, 0xA6DB}, {0xE790, 0xA6DC}, {0xE791, 0xA6DD},
    {0xE792, 0xA6DE}, {0xE793, 0xA6DF}, {0xE794, 0xA6EC}, {0xE795, 0xA6ED}, {0xE796, 0xA6F3},
    {0xE7C7, 0xA8BC}, {0xE816, 0xFE51}, {0xE817, 0xFE52}, {0xE818, 0xFE53}, {0xE81E, 0xFE59},
    {0xE826, 0xFE61}, {0xE82B, 0xFE66}, {0xE82C, 0xFE67}, {0xE831, 0xFE6C}, {0xE832, 0xFE6D},
    {0xE83B, 0xFE76}, {0xE843, 0xFE7E}, {0xE854, 0xFE90}, {0xE855, 0xFE91}, {0xE864, 0xFEA0},
};

// What each BMP character is written as: a pair as 0xB1B2, four bytes as
// 0xB1B2B3B4, 0 for a character with no code. Built when the first character
// beyond ASCII is encoded: a run that writes only ASCII never needs its 256 KiB.
const std::uint32_t *encodingTable()
{
    static const std::unique_ptr<std::uint32_t[]> table = [] {
        auto codes = std::make_unique<std::uint32_t[]>(0x10000);
        for (const FourByteRange &r : FourByteRanges) {
            for (std::uint32_t k = 0; k < r.length; ++k)
                codes[r.codePoint + k] = fourByteCode(r.index + k);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                if (const char16_t c = TwoByteTable[twoByteSlot(lead, trail)])
                    codes[c] = std::uint32_t(lead) << 8 | trail;
            }
        }
        for (const LegacyPair &pair : LegacyPairs)
            codes[pair.unicode] = pair.code;
        return codes;
    }();
    return table.get();
}

struct Decoded {
    char32_t codePoint;
    int length; // 0: the bytes form no character
};

// The character at p, with `left` bytes available (at least one, p[0] >= 0x80).
Decoded decodeAt(const unsigned char *p, qsizetype left)
{
    const unsigned char b1 = p[0];
    if (!inRange(b1, 0x81, 0xFE) || left < 2)
        return {0, 0};
    const unsigned char b2 = p[1];
    if (isTrail(b2)) {
        if (const char16_t c = TwoByteTable[twoByteSlot(b1, b2)])
            return {c, 2};
        const std::uint16_t code = std::uint16_t(b1 << 8 | b2);
        for (const TwoByteSupplementary &s : TwoByteSupplementaries) {
            if (s.code == code)
                return {s.codePoint, 2};
        }
        return {0, 0};
    }
    if (!inRange(b2, 0x30, 0x39) || left < 4 || !inRange(p[2], 0x81, 0xFE) || !inRange(p[3], 0x30, 0x39))
        return {0, 0};
    const std::uint32_t linear = linearIndex(p);
    if (linear < BmpIndexEnd) {
        const auto *end = std::end(FourByteRanges);
        const auto *after =
            std::upper_bound(std::begin(FourByteRanges), end, linear,
                             [](std::uint32_t i, const FourByteRange &r) { return i < r.index; });
        if (after == std::begin(FourByteRanges))
            return {0, 0};
        const FourByteRange &r = after[-1];
        if (linear - r.index < r.length)
            return {char32_t(r.codePoint + (linear - r.index)), 4};
        return {0, 0};
    }
    if (linear >= SupplementaryIndex && linear - SupplementaryIndex <= 0x10FFFF - 0x10000)
        return {0x10000 + (linear - SupplementaryIndex), 4};
    return {0, 0};
}

std::uint32_t supplementaryCode(char32_t codePoint)
{
    for (const TwoByteSupplementary &s : TwoByteSupplementaries) {
        if (s.codePoint == codePoint)
            return s.code;
    }
    return fourByteCode(SupplementaryIndex + (codePoint - 0x10000));
}

} // namespace

QByteArray encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    const auto *s = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    // Written straight into the result, which always keeps two bytes for each
    // unit still to come and four to spare: ASCII and pairs take no more, a
    // supplementary character four for its two units; only a four-byte code
    // for one unit makes it grow.
    QByteArray out(2 * n + 4, Qt::Uninitialized);
    char *dst = out.data();
    const std::uint32_t *codes = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            *dst++ = char(c);
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                writeCode(dst, supplementaryCode(QChar::surrogateToUcs4(c, s[i + 1])));
                ++i;
            } else {
                *dst++ = '?'; // what the Linux program wrote through UTF-8 for a lone surrogate
            }
            continue;
        }
        if (!codes)
            codes = encodingTable();
        const std::uint32_t code = codes[c];
        if (code == 0) {
            *dst++ = '?';
            continue;
        }
        writeCode(dst, code);
        const qsizetype used = dst - out.data();
        const qsizetype needed = used + 2 * (n - i - 1) + 4;
        if (out.size() < needed) {
            out.resize(needed + 2 * (n - i - 1));
            dst = out.data() + used;
        }
    }
    out.truncate(dst - out.data());
    return out;
}

namespace {

QString decodeWith(const QByteArray &bytes, char16_t forLone80)
{
    if (bytes.isEmpty())
        return {};
    // Every byte gives at most one UTF-16 unit: a supplementary character
    // takes two units from two or four bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            *dst++ = p[i++];
            continue;
        }
        const Decoded d = decodeAt(p + i, n - i);
        if (d.length == 0) {
            // Like iconv's callers always did: mark the byte and read on from the next.
            *dst++ = p[i] == 0x80 ? forLone80 : char16_t(QChar::ReplacementCharacter);
            ++i;
        } else if (d.codePoint > 0xFFFF) {
            *dst++ = QChar::highSurrogate(d.codePoint);
            *dst++ = QChar::lowSurrogate(d.codePoint);
            i += d.length;
        } else {
            *dst++ = char16_t(d.codePoint);
            i += d.length;
        }
    }
    out.truncate(dst - reinterpret_cast<char16_t *>(out.data()));
    // A byte-order mark opening the text (84 31 95 33) is dropped, as the
    // Linux program's decoding through UTF-8 always did.
    if (out.startsWith(QChar::ByteOrderMark))
        out.remove(0, 1);
    return out;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    return decodeWith(bytes, QChar::ReplacementCharacter);
}

QString decodeCodePage936(const QByteArray &bytes)
{
    return decodeWith(bytes, u'\u20AC');
}

int charLengthAt(const QByteArray &bytes, qsizetype pos)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const qsizetype left = bytes.size() - pos;
    if (left <= 0)
        return 0;
    const unsigned char b1 = at(pos);
    if (b1 < 0x80 || !inRange(b1, 0x81, 0xFE) || left < 2)
        return 1;
    const unsigned char b2 = at(pos + 1);
    if (inRange(b2, 0x40, 0x7E) || inRange(b2, 0x80, 0xFE))
        return 2;
    if (inRange(b2, 0x30, 0x39) && left >= 4 && inRange(at(pos + 2), 0x81, 0xFE) &&
        inRange(at(pos + 3), 0x30, 0x39))
        return 4;
    return 1;
}

qsizetype byteLength(const QString &text)
{
    return encode(text).size();
}

QByteArray truncateBytes(const QByteArray &bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const int len = charLengthAt(bytes, pos);
        if (pos + len > maxBytes)
            break;
        pos += len;
    }
    return bytes.left(pos);
}

QString leftBytes(const QString &text, qsizetype maxBytes)
{
    return decode(truncateBytes(encode(text), maxBytes));
}

} // namespace orvo::gbk
