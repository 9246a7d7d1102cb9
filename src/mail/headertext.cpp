/*
 * Decodes mail header values to text and encodes text into header values. decodeHeaderText unfolds
 * a value, lets WordScanner find encoded words, joins the bytes of adjacent words of one charset
 * before decoding them, and decodes the plain runs between them as UTF-8 or else GBK, capping the
 * result at MaxHeaderTextLength. Encoding keeps printable ASCII as it is and otherwise writes
 * GB2312 base64 words folded to the line limits. The remaining functions split addresses out of
 * display-name forms and read header parameters, joining RFC 2231 continuations before one charset
 * decode.
 */
#include "mail/headertext.h"

#include "core/gbk.h"

#include <QList>
#include <QStringDecoder>

#include <map>

namespace orvo::mail {

namespace {

// Line and single-word length limits used by encodeGb2312Words when fitting encoded words.
constexpr int MaxLine = 76;
constexpr int MaxWord = 75;
const QByteArray WordPrefix = "=?gb2312?B?";
const QByteArray WordSuffix = "?=";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// '_' becomes a space and "=XX" a byte; an '=' without two hex digits after it is kept as a
// literal '='.
QByteArray decodeQ(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out.append(' ');
        } else if (c == '=' && i + 2 < text.size()) {
            bool ok = false;
            const int value = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 2;
            } else {
                out.append(c);
            }
        } else {
            out.append(c);
        }
    }
    return out;
}

// Strict UTF-8 first; one invalid sequence sends the whole run to GBK instead, while pure ASCII
// always reads as UTF-8.
QString decodeRawText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return gbk::decode(bytes);
}

struct EncodedWord {
    qsizetype end = 0; // one past the closing "?="
    QByteArray charset;
    QByteArray bytes;
};

// Finds encoded words in one header value in a single pass. The searches for
// a word's closing "?=" and for blanks only ever move forward, so a value of n
// bytes costs O(n) however many "=?" it holds that never close.
class WordScanner {
public:
    explicit WordScanner(const QByteArray &value) : m_value(value) {}

    // The encoded word starting at pos, if one does.
    std::optional<EncodedWord> wordAt(qsizetype pos)
    {
        // The charset must start right after "=?" and its closing '?' lie within MaxCharsetLength
        // bytes; then come one encoding letter and another '?'.
        const qsizetype q1 = boundedIndexOf('?', pos + 2, MaxCharsetLength);
        if (q1 < 0 || q1 + 2 >= m_value.size() || m_value[q1 + 2] != '?')
            return std::nullopt;
        const char encoding = char(QChar::toUpper(uint(uchar(m_value[q1 + 1]))));
        if (encoding != 'B' && encoding != 'Q')
            return std::nullopt;
        // The "?=" search starts after the encoding's '?', so "=?x?B?=" does not close on its own
        // "?=" prefix.
        const qsizetype close =
            nextAtOrAfter(m_close, q1 + 3, [this](qsizetype from) { return m_value.indexOf("?=", from); });
        // No "?=" ahead means none will be found for any later start either, since that search
        // result is cached as final.
        if (close < 0 || close + 2 - pos > MaxEncodedWordLength)
            return std::nullopt;
        const qsizetype blank =
            nextAtOrAfter(m_blank, pos, [this](qsizetype from) { return indexOfBlank(from); });
        // An encoded word holds no blanks, so a blank before the close means this "=?" starts
        // plain text.
        if (blank >= 0 && blank < close)
            return std::nullopt;
        QByteArray charset = m_value.mid(pos + 2, q1 - pos - 2);
        // Example: "utf-8*zh" becomes "utf-8".
        if (const qsizetype star = charset.indexOf('*'); star >= 0) // RFC 2231 language suffix
            charset.truncate(star);
        const QByteArray text = m_value.mid(q1 + 3, close - q1 - 3);
        // end points past "?=", so the caller resumes scanning right after the word.
        return EncodedWord{close + 2, charset.toLower(),
                           encoding == 'B' ? QByteArray::fromBase64(text) : decodeQ(text)};
    }

private:
    // The cached hit when it is still ahead of from, else a fresh search from
    // there; a search that found nothing is final.
    template <typename Search> qsizetype nextAtOrAfter(qsizetype &cache, qsizetype from, Search search)
    {
        // Valid because callers pass non-decreasing from values: a cached hit at or after the new
        // from is still the first one there.
        if (cache == NotSearched || (cache >= 0 && cache < from))
            cache = search(from);
        return cache;
    }

    qsizetype indexOfBlank(qsizetype from) const
    {
        for (qsizetype i = from; i < m_value.size(); ++i) {
            if (isBlank(m_value[i]))
                return i;
        }
        return -1;
    }

    qsizetype boundedIndexOf(char c, qsizetype from, qsizetype limit) const
    {
        const qsizetype end = std::min(m_value.size(), from + limit);
        for (qsizetype i = from; i < end; ++i) {
            if (m_value[i] == c)
                return i;
        }
        return -1;
    }

    static constexpr qsizetype NotSearched = -2;
    // Charset names (with an RFC 2231 language) are short; longer is no word.
    static constexpr qsizetype MaxCharsetLength = 64;
    // RFC 2047 allows 75 characters, but common mailers write a long subject
    // as one word; anything longer than this is taken as plain text.
    static constexpr qsizetype MaxEncodedWordLength = 8192;

    const QByteArray &m_value;
    qsizetype m_close = NotSearched;
    qsizetype m_blank = NotSearched;
};

// Cuts text to MaxHeaderTextLength UTF-16 units without splitting a surrogate pair.
QString cappedText(QString text)
{
    // Both the size check and the cut count UTF-16 units.
    if (text.size() <= MaxHeaderTextLength)
        return text;
    text.truncate(MaxHeaderTextLength);
    // A high surrogate at the end means its low half was cut off, so it is dropped too.
    if (text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

bool isPhraseSafe(QChar c)
{
    // Only printable ASCII outside the listed specials may stand unquoted in a display name.
    if (c.unicode() < 0x20 || c.unicode() > 0x7e)
        return false;
    static const QString specials = QStringLiteral("()<>[]:;@\\,\"=?");
    return !specials.contains(c);
}

} // namespace

bool isGbFamilyCharset(const QByteArray &charset)
{
    static const QList<QByteArray> names = {"gb2312",     "gbk",     "x-gbk",  "cp936",       "euc-cn",
                                            "x-euc-cn",   "gb18030", "ms936",  "windows-936", "csgb2312",
                                            "gb_2312-80", "cn-gb",   "x-cp936"};
    // Names are compared trimmed and lower-cased, so " GB2312" matches.
    return names.contains(charset.trimmed().toLower());
}

QString decodeCharset(const QByteArray &bytes, const QByteArray &charset)
{
    const QByteArray name = charset.trimmed().toLower();
    // A missing charset is read as GBK.
    if (name.isEmpty() || isGbFamilyCharset(name))
        return gbk::decode(bytes);
    if (name == "utf-8" || name == "utf8")
        return QString::fromUtf8(bytes);
    if (name == "us-ascii" || name == "ascii" || name == "iso-8859-1" || name == "latin1")
        return QString::fromLatin1(bytes);
    // Other charsets through Qt's converters (ICU), which know the names a
    // mail may carry; an unknown one reads as GBK like an unlabelled text.
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return gbk::decode(bytes);
    return decoder.decode(bytes);
}

// Only CR and LF are removed; the blank that follows a fold stays, so "a\r\n b" becomes "a b".
QByteArray unfoldHeader(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' || c == '\n')
            continue;
        out.append(c);
    }
    return out;
}

QString decodeHeaderText(const QByteArray &raw)
{
    const QByteArray value = unfoldHeader(raw);
    WordScanner scanner(value);
    QString text;
    QByteArray plain;        // raw text waiting to be decoded
    QByteArray pendingBytes; // adjacent encoded words of one charset
    QByteArray pendingCharset;
    auto flushWords = [&] {
        if (!pendingBytes.isEmpty())
            text += decodeCharset(pendingBytes, pendingCharset);
        pendingBytes.clear();
    };
    qsizetype pos = 0;
    bool lastWasWord = false;
    // The cap is checked per loop, so one step may overshoot; cappedText trims the end result.
    while (pos < value.size() && text.size() < MaxHeaderTextLength) {
        const qsizetype start = value.indexOf("=?", pos);
        std::optional<EncodedWord> word = start < 0 ? std::nullopt : scanner.wordAt(start);
        if (!word) {
            // On a false "=?" only the '=' moves to plain text, so a real word starting at the '?'
            // after it is still found, as in "==?...".
            const qsizetype plainEnd = start < 0 ? value.size() : start + 1;
            plain.append(value.constData() + pos, plainEnd - pos);
            pos = plainEnd;
            continue;
        }
        plain.append(value.constData() + pos, start - pos);
        // Blanks between two encoded words are not part of the text.
        const bool onlyBlanks = std::all_of(plain.begin(), plain.end(), isBlank);
        if (!(lastWasWord && onlyBlanks)) {
            flushWords();
            text += decodeRawText(plain);
        } else if (word->charset != pendingCharset) {
            flushWords();
        }
        plain.clear();
        pendingCharset = word->charset;
        pendingBytes += word->bytes;
        lastWasWord = true;
        pos = word->end;
    }
    // Words and plain text left after the loop are decoded last, in order.
    flushWords();
    text += decodeRawText(plain);
    return cappedText(std::move(text));
}

// Each word's room is the smaller of MaxWord and what the line has left, less the 13 bytes of
// prefix and suffix; three bytes fit each four base64 characters.
QByteArray encodeGb2312Words(const QString &text, int lineUsed)
{
    const QByteArray bytes = gbk::encode(text);
    QByteArray out;
    int used = lineUsed;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const int room = std::min(MaxWord, MaxLine - used) - int(WordPrefix.size() + WordSuffix.size());
        // Example: lineUsed 9 gives room min(75, 67) - 13 = 54 and a budget of 39 bytes;
        // continuation lines start at 1, giving room 62 and budget 45, so a full word is 73
        // characters after the leading blank.
        const qsizetype budget = std::max(4, room) / 4 * 3;
        qsizetype take = 0;
        while (pos + take < bytes.size()) {
            const int length = gbk::charLengthAt(bytes, pos + take);
            // A character is never split between words; one larger than the budget is still taken
            // when the word is empty, so the loop always advances.
            if (take + length > budget && take > 0)
                break;
            take += length;
        }
        // Words after the first go on a folded line starting with a blank.
        if (!out.isEmpty())
            out += "\r\n ";
        const QByteArray word = WordPrefix + bytes.mid(pos, take).toBase64() + WordSuffix;
        out += word;
        used = 1 + int(word.size());
        pos += take;
        // More words follow on a new line whose only used column is the fold's blank.
        if (pos < bytes.size())
            used = 1;
    }
    return out;
}

QByteArray encodeUnstructured(const QString &text, int lineUsed)
{
    QString clean = text;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool plainAscii = std::all_of(clean.begin(), clean.end(),
                                        [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
    // Blanks at either end do not survive as plain text (readers trim a
    // header value); inside an encoded word they do.
    const bool blankEnds =
        !clean.isEmpty() && (clean.front() == QLatin1Char(' ') || clean.back() == QLatin1Char(' '));
    // "=?" in plain text would be read back as an encoded word, and blank ends would be trimmed,
    // so those cases are encoded too.
    if (plainAscii && !blankEnds && !clean.contains(QStringLiteral("=?")) && clean.size() + lineUsed <= 900)
        return clean.toLatin1();
    return encodeGb2312Words(clean, lineUsed);
}

QByteArray encodeDisplayName(const QString &name, int lineUsed)
{
    // A name with any special or non-ASCII character is encoded as a whole.
    if (std::all_of(name.begin(), name.end(), isPhraseSafe) && name.size() + lineUsed <= 900)
        return name.toLatin1();
    return encodeGb2312Words(name, lineUsed);
}

NamedAddress parseNamedAddress(const QString &text)
{
    // The address is in the last pair of brackets: a display name (a file
    // name on the disk) may hold "<" and ">" itself, but never the address.
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    // Without "<", the whole text is the address and the name is empty.
    if (open < 0)
        return {QString(), text.trimmed()};
    qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
    // A missing ">" lets the address run to the end of the text.
    if (close < 0)
        close = text.size();
    // Example: "a<b> <x@y>" gives name "a<b>" and address "x@y".
    return {text.left(open).trimmed(), text.mid(open + 1, close - open - 1).trimmed()};
}

bool isUsableAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 254)
        return false;
    static const QString forbidden = QStringLiteral("<>()[],;:\\\" ");
    return std::all_of(address.begin(), address.end(), [](QChar c) {
        // Any blank, control, non-ASCII or listed special character rejects the address.
        return c.unicode() > 0x20 && c.unicode() < 0x7f && !forbidden.contains(c);
    });
}

QString senderDisplayName(const QByteArray &rawFrom)
{
    const QByteArray value = unfoldHeader(rawFrom).trimmed();
    const qsizetype quote = value.indexOf('"');
    const qsizetype closing = quote < 0 ? -1 : value.indexOf('"', quote + 1);
    // A quoted name wins; "\"Zhang\" <z@x>" gives "Zhang" without its quotes.
    if (closing > quote)
        return decodeHeaderText(value.mid(quote + 1, closing - quote - 1));
    const qsizetype open = value.indexOf('<');
    if (open < 0)
        return decodeHeaderText(value);
    const QByteArray name = value.left(open).trimmed();
    // A bare "<a@b>" shows the address as its name.
    if (name.isEmpty())
        return senderAddress(rawFrom);
    return decodeHeaderText(name);
}

QString senderAddress(const QByteArray &rawFrom)
{
    const QByteArray value = unfoldHeader(rawFrom).trimmed();
    // The last "<" is taken, matching parseNamedAddress.
    const qsizetype open = value.lastIndexOf('<');
    if (open < 0)
        return decodeHeaderText(value);
    const qsizetype close = value.indexOf('>', open);
    return decodeHeaderText(value.mid(open + 1, (close < 0 ? value.size() : close) - open - 1).trimmed());
}

std::optional<QString> headerParameter(const QByteArray &rawValue, const QByteArray &name)
{
    const QByteArray value = unfoldHeader(rawValue);
    std::map<QByteArray, QByteArray> params; // attribute (lower case) -> raw value
    // Parameters start after the first ';'; the main value before it is skipped.
    qsizetype pos = value.indexOf(';');
    while (pos >= 0 && pos < value.size()) {
        ++pos;
        while (pos < value.size() && isBlank(value[pos]))
            ++pos;
        // "=" is looked for only up to the next ";", so that a run of empty
        // parameters costs linear time.
        const qsizetype semicolon = value.indexOf(';', pos);
        const qsizetype fieldEnd = semicolon < 0 ? value.size() : semicolon;
        const qsizetype found = QByteArrayView(value).sliced(pos, fieldEnd - pos).indexOf('=');
        if (found < 0) {
            // A field without '=' is skipped; a semicolon of -1 ends the loop.
            pos = semicolon;
            continue;
        }
        const qsizetype equals = pos + found;
        const QByteArray attribute = value.mid(pos, equals - pos).trimmed().toLower();
        pos = equals + 1;
        while (pos < value.size() && isBlank(value[pos]))
            ++pos;
        QByteArray text;
        if (pos < value.size() && value[pos] == '"') {
            // Backslash escapes the next byte; an unclosed quote runs to the end of the value.
            for (++pos; pos < value.size() && value[pos] != '"'; ++pos) {
                if (value[pos] == '\\' && pos + 1 < value.size())
                    ++pos;
                text.append(value[pos]);
            }
            // Text after the closing quote up to the next ';' is ignored.
            pos = value.indexOf(';', pos);
        } else {
            const qsizetype end = value.indexOf(';', pos);
            text = value.mid(pos, end < 0 ? -1 : end - pos).trimmed();
            pos = end;
        }
        // emplace keeps the first of duplicate attributes.
        params.emplace(attribute, text);
    }

    const QByteArray key = name.toLower();
    // RFC 2231: name*=charset'language'%XX, or the continuations name*0*, name*1 ...
    auto splitCharset = [](const QByteArray &encoded, QByteArray &charset) {
        const qsizetype first = encoded.indexOf('\'');
        const qsizetype second = first < 0 ? -1 : encoded.indexOf('\'', first + 1);
        if (second < 0)
            return QByteArray::fromPercentEncoding(encoded);
        charset = encoded.left(first);
        return QByteArray::fromPercentEncoding(encoded.mid(second + 1));
    };
    QByteArray charset;
    // A single extended "name*" value wins over continuations and the plain form.
    if (auto it = params.find(key + "*"); it != params.end())
        return cappedText(decodeCharset(splitCharset(it->second, charset), charset));
    QByteArray joined;
    int index = 0;
    // Continuations are read from 0 upward until the first missing index; only part 0's extended
    // form carries the charset.
    for (;; ++index) {
        const QByteArray base = key + "*" + QByteArray::number(index);
        if (auto encoded = params.find(base + "*"); encoded != params.end())
            joined += index == 0 ? splitCharset(encoded->second, charset)
                                 : QByteArray::fromPercentEncoding(encoded->second);
        else if (auto plainPart = params.find(base); plainPart != params.end())
            joined += plainPart->second;
        else
            break;
    }
    if (index > 0)
        return cappedText(decodeCharset(joined, charset));
    if (auto it = params.find(key); it != params.end())
        return decodeHeaderText(it->second);
    return std::nullopt;
}

} // namespace orvo::mail
