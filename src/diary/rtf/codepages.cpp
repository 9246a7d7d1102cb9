#include "diary/rtf/codepages.h"

#include "core/gbk.h"

#include <QSet>

#include <iconv.h>

#include <cerrno>

namespace orvo::rtf {
namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

QByteArray iconvName(int codePage)
{
    switch (codePage) {
    case 936:
        return "GB18030";
    case 65001:
        return "UTF-8";
    case 10000:
        return "MACINTOSH";
    default:
        return "CP" + QByteArray::number(codePage);
    }
}

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// One conversion step into a stack buffer, appended to out; a null input
// flushes the character the converter holds back. Returns iconv's result with
// errno as iconv left it.
size_t convertStep(iconv_t cd, char **in, size_t *inLeft, QByteArray &out)
{
    char buffer[4096];
    char *dst = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = iconv(cd, in, inLeft, &dst, &outLeft);
    const int error = errno;
    out.append(buffer, dst - buffer);
    errno = error;
    return result;
}

// The converters of code pages with combining marks (1255, 1258) hold the last
// character back until they see what follows it: without this flush every
// piece would lose its last character.
void flushHeldCharacter(iconv_t cd, QByteArray &out)
{
    while (convertStep(cd, nullptr, nullptr, out) == static_cast<size_t>(-1) && errno == E2BIG) {
    }
}

// Converts to UTF-8; a byte that starts no character becomes U+FFFD and is skipped.
QByteArray convertLeniently(iconv_t cd, const QByteArray &input, bool euroAt80)
{
    QByteArray out;
    out.reserve(input.size() * 2 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (convertStep(cd, &in, &inLeft, out) != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        flushHeldCharacter(cd, out);
        out.append(euroAt80 && static_cast<unsigned char>(*in) == 0x80 ? "\xE2\x82\xAC" : "\xEF\xBF\xBD");
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    flushHeldCharacter(cd, out);
    return out;
}

} // namespace

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
    case 2:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

CodePageDecoder::~CodePageDecoder()
{
    // An unknown code page shares the converter of 936: close each one once.
    const QList<void *> converters = m_converters.values();
    for (void *cd : QSet<void *>(converters.begin(), converters.end()))
        if (cd != NoConverter)
            iconv_close(static_cast<iconv_t>(cd));
}

void *CodePageDecoder::converterFor(int codePage)
{
    auto found = m_converters.constFind(codePage);
    if (found != m_converters.constEnd())
        return *found;
    iconv_t cd = iconv_open("UTF-8", iconvName(codePage).constData());
    if (cd == NoConverter && codePage != 936)
        cd = static_cast<iconv_t>(converterFor(936));
    m_converters.insert(codePage, cd);
    return cd;
}

QString CodePageDecoder::decode(int codePage, const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // Chinese text is read by the program's own GB18030 table, so that both
    // systems read (and write back) the same characters.
    if (codePage == 936)
        return gbk::decodeCodePage936(bytes);
    iconv_t cd = static_cast<iconv_t>(converterFor(codePage));
    if (cd == NoConverter)
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(convertLeniently(cd, bytes, codePage == 936));
}

GbkEncoder::GbkEncoder() : m_converter(iconv_open("GBK", "UTF-8")) {}

GbkEncoder::~GbkEncoder()
{
    if (m_converter != NoConverter)
        iconv_close(static_cast<iconv_t>(m_converter));
}

QByteArray GbkEncoder::bytesOf(char32_t code)
{
    const auto known = m_known.constFind(code);
    if (known != m_known.constEnd())
        return *known;
    const QString character = QString::fromUcs4(&code, 1);
    QByteArray bytes;
    if (m_converter != NoConverter && code >= 0x80 && !QChar::isSurrogate(code)) {
        QByteArray utf8 = character.toUtf8();
        char buffer[8];
        char *in = utf8.data();
        size_t inLeft = static_cast<size_t>(utf8.size());
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        iconv(static_cast<iconv_t>(m_converter), nullptr, nullptr, nullptr, nullptr);
        if (iconv(static_cast<iconv_t>(m_converter), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            bytes = QByteArray(buffer, out - buffer);
        if (m_decoder.decode(936, bytes) != character)
            bytes.clear();
    }
    m_known.insert(code, bytes);
    return bytes;
}

} // namespace orvo::rtf
