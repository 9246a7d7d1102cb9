#include "core/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace orvo::gbk {
namespace {

// GB18030 where the system has it. One without the table (Wine has none)
// still has GBK: only the characters beyond GBK are lost then, not the text.
iconv_t openConverter(const char *to, const char *from)
{
    const iconv_t cd = iconv_open(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1))
        return cd;
    const auto gbkFor = [](const char *name) { return std::strcmp(name, "GB18030") == 0 ? "GBK" : name; };
    return iconv_open(gbkFor(to), gbkFor(from));
}

// Runs iconv over the whole input. On a byte sequence that forms no character
// it calls onInvalid (which may append a replacement) and skips one byte.
template <typename OnInvalid>
QByteArray convert(const char *to, const char *from, const QByteArray &input, OnInvalid onInvalid)
{
    QByteArray out;
    if (input.isEmpty())
        return out;
    iconv_t cd = openConverter(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.resize(input.size() * 2 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char *dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        const auto used = dst - out.data();
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL (truncated at the end): replace and move on.
        out.resize(used);
        onInvalid(out);
        ++in;
        --inLeft;
        const auto grown = out.size();
        out.resize(grown + static_cast<qsizetype>(inLeft) * 2 + 16);
        dst = out.data() + grown;
        outLeft = static_cast<size_t>(out.size() - grown);
    }
    iconv(cd, nullptr, nullptr, &dst, &outLeft);
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}

bool inRange(unsigned char c, unsigned char lo, unsigned char hi)
{
    return c >= lo && c <= hi;
}

// GBK pairs that older GBK and GB18030 tables (Windows code page 936, many
// mail programs) read as private-use characters, where the GB18030 tables
// here read the vertical forms and the characters added since. Text decoded
// by those tables must still go back to the same two bytes; iconv alone has
// no code for these private-use characters at all.
struct LegacyPair {
    char16_t unicode;
    char bytes[3];
};
constexpr LegacyPair LegacyPairs[] = {
    {0xE78D, "\xA6\xD9"}, {0xE78E, "\xA6\xDA"}, {0xE78F, "\xA6\xDB"}, {0xE790, "\xA6\xDC"},
    {0xE791, "\xA6\xDD"}, {0xE792, "\xA6\xDE"}, {0xE793, "\xA6\xDF"}, {0xE794, "\xA6\xEC"},
    {0xE795, "\xA6\xED"}, {0xE796, "\xA6\xF3"}, {0xE7C7, "\xA8\xBC"}, {0xE816, "\xFE\x51"},
    {0xE817, "\xFE\x52"}, {0xE818, "\xFE\x53"}, {0xE81E, "\xFE\x59"}, {0xE826, "\xFE\x61"},
    {0xE82B, "\xFE\x66"}, {0xE82C, "\xFE\x67"}, {0xE831, "\xFE\x6C"}, {0xE832, "\xFE\x6D"},
    {0xE83B, "\xFE\x76"}, {0xE843, "\xFE\x7E"}, {0xE854, "\xFE\x90"}, {0xE855, "\xFE\x91"},
    {0xE864, "\xFE\xA0"},
};

const char *legacyPair(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0xE78D || u > 0xE864)
        return nullptr;
    for (const LegacyPair &pair : LegacyPairs) {
        if (pair.unicode == u)
            return pair.bytes;
    }
    return nullptr;
}

QByteArray encodeRun(QStringView text)
{
    if (text.isEmpty())
        return {};
    // QString::toUtf8 already turns lone surrogates into U+FFFD; with the
    // legacy pairs taken out, every character is representable in GB18030.
    return convert("GB18030", "UTF-8", text.toUtf8(), [](QByteArray &out) { out.append('?'); });
}

} // namespace

QByteArray encode(const QString &text)
{
    QByteArray out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const char *pair = legacyPair(text[i])) {
            out += encodeRun(QStringView(text).mid(run, i - run));
            out.append(pair, 2);
            run = i + 1;
        }
    }
    if (run == 0)
        return encodeRun(text);
    out += encodeRun(QStringView(text).mid(run));
    return out;
}

QString decode(const QByteArray &bytes)
{
    return QString::fromUtf8(
        convert("UTF-8", "GB18030", bytes, [](QByteArray &out) { out.append("\xEF\xBF\xBD"); }));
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
