/*
 * Parses one IMAP server response, already gathered together with the bytes of any literals it
 * announces, into an ImapResponse, and builds the quoted strings and folder names that commands
 * send. parseImapResponse reads the head (tag, optional number, keyword) with headAtom. It then
 * reads either the status text with its bracketed code, or, through a ValueReader, the list of
 * values; ValueReader::values and next call each other for nested lists. The reader's public pos
 * is the one cursor that the head helpers and the value reader move in turn. Every parse error
 * comes from garbage, so all of them carry the same message with a short reason.
 */
#include "mail/imapresponse.h"

namespace orvo::mail {

namespace {

// The message is the same for every parse error; only the short reason in brackets tells them
// apart.
Error garbage(const char *what)
{
    return failure(QStringLiteral("服务器的 IMAP 回复无法识别 (%1)").arg(QLatin1String(what)));
}

// Printable ASCII other than the blank and the bytes that open or close lists, strings, literals
// and sections; "[" passes here because atom counts brackets itself.
bool isAtomChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f && c != '(' && c != ')' && c != '{' && c != '"' && c != ']';
}

// "{123}" (or the "{123+}" of a non-synchronising literal): 123.
std::optional<qint64> literalSize(QByteArrayView braces)
{
    // At least "{", one digit and "}"; "{}" and "{+}" fail later at the empty-digits check. For
    // "{123+}" the result is 123.
    if (braces.size() < 3 || braces.front() != '{' || braces.back() != '}')
        return std::nullopt;
    QByteArrayView digits = braces.sliced(1, braces.size() - 2);
    if (digits.endsWith('+'))
        digits.chop(1);
    // Twelve digits at most, so the sum below cannot overflow a qint64.
    if (digits.isEmpty() || digits.size() > 12)
        return std::nullopt;
    qint64 size = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        size = size * 10 + (c - '0');
    }
    return size;
}

// Reads the values of a response from a position, one list level at a time.
class ValueReader {
public:
    explicit ValueReader(QByteArrayView bytes) : m_bytes(bytes) {}

    // Public so that headAtom and readStatusText can move the same cursor before values takes
    // over.
    qsizetype pos = 0;

    bool atLineEnd() const
    {
        // A line ends at the end of the bytes, at CRLF or at a bare LF.
        return pos >= m_bytes.size() || m_bytes.sliced(pos).startsWith("\r\n") || m_bytes[pos] == '\n';
    }
    bool skipSpace()
    {
        const qsizetype start = pos;
        while (pos < m_bytes.size() && m_bytes[pos] == ' ')
            ++pos;
        return pos > start;
    }
    // The values up to the line end, or up to a closing bracket at depth > 0.
    Result<QList<ImapValue>> values(int depth)
    {
        // Depth counts open brackets; stopping past ImapMaxDepth keeps the recursion through next
        // from growing the stack without bound.
        if (depth > ImapMaxDepth)
            return garbage("nesting");
        QList<ImapValue> out;
        for (;;) {
            skipSpace();
            if (atLineEnd()) {
                // Reaching the line end inside a list means a "(" was never closed.
                if (depth > 0)
                    return garbage("unclosed list");
                return out;
            }
            if (m_bytes[pos] == ')') {
                if (depth == 0)
                    return garbage("stray bracket");
                ++pos;
                return out;
            }
            // m_count belongs to the reader, so ImapMaxValues limits all values of the response
            // together, not those of one list.
            if (++m_count > ImapMaxValues)
                return garbage("too many values");
            ORVO_TRY(value, next(depth));
            out.append(std::move(*value));
        }
    }
    QByteArrayView rest() const { return pos < m_bytes.size() ? m_bytes.sliced(pos) : QByteArrayView(); }

private:
    Result<ImapValue> next(int depth)
    {
        const char c = m_bytes[pos];
        if (c == '(') {
            ++pos;
            ORVO_TRY(items, values(depth + 1));
            return ImapValue{ImapValue::Kind::List, {}, std::move(*items)};
        }
        if (c == '"')
            return quoted();
        if (c == '{')
            return literal();
        return atom();
    }
    Result<ImapValue> quoted()
    {
        QByteArray text;
        for (++pos; pos < m_bytes.size(); ++pos) {
            char c = m_bytes[pos];
            if (c == '"') {
                ++pos;
                return ImapValue{ImapValue::Kind::String, std::move(text), {}};
            }
            if (c == '\r' || c == '\n')
                break;
            if (c == '\\') {
                if (++pos >= m_bytes.size())
                    break;
                c = m_bytes[pos];
            }
            text.append(c);
        }
        return garbage("unterminated string");
    }
    Result<ImapValue> literal()
    {
        // For "{5}\r\nhello", close is the index of "}", the size is 5, start skips the CRLF and
        // pos ends just after "hello".
        const qsizetype close = m_bytes.indexOf('}', pos);
        const std::optional<qint64> size =
            close < 0 ? std::nullopt : literalSize(m_bytes.sliced(pos, close + 1 - pos));
        if (!size)
            return garbage("literal");
        qsizetype start = close + 1;
        if (m_bytes.sliced(start).startsWith("\r\n"))
            start += 2;
        else if (m_bytes.sliced(start).startsWith("\n"))
            start += 1;
        else
            return garbage("literal");
        // Checking the size against what remains keeps the slice inside bytes, so nothing past
        // them is read.
        if (*size > m_bytes.size() - start)
            return garbage("literal size");
        pos = start + *size;
        return ImapValue{ImapValue::Kind::String, m_bytes.sliced(start, *size).toByteArray(), {}};
    }
    Result<ImapValue> atom()
    {
        const qsizetype start = pos;
        // Inside brackets any byte but a line break belongs to the atom, so BODY[HEADER.FIELDS
        // (SUBJECT)] stays one atom with its blank and parentheses.
        int brackets = 0;
        while (pos < m_bytes.size()) {
            const char c = m_bytes[pos];
            if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                // A "]" outside brackets ends the atom, as at the end of a response code's last
                // word.
                if (brackets == 0)
                    break;
                --brackets;
            } else if (brackets == 0 && !isAtomChar(c)) {
                break;
            } else if (brackets > 0 && (c == '\r' || c == '\n')) {
                return garbage("section");
            }
            ++pos;
        }
        // An empty atom or an unbalanced "[" is an error.
        if (pos == start || brackets != 0)
            return garbage("atom");
        QByteArray text = m_bytes.sliced(start, pos - start).toByteArray();
        // NIL in any case becomes its own kind, not an atom.
        if (text.compare("NIL", Qt::CaseInsensitive) == 0)
            return ImapValue{ImapValue::Kind::Nil, {}, {}};
        return ImapValue{ImapValue::Kind::Atom, std::move(text), {}};
    }

    QByteArrayView m_bytes;
    int m_count = 0;
};

QByteArray upper(QByteArrayView text)
{
    return text.toByteArray().toUpper();
}

// An atom of a response's head (tag, number, keyword).
QByteArrayView headAtom(ValueReader &reader, QByteArrayView bytes)
{
    const qsizetype start = reader.pos;
    // Unlike atom, this stops at "[", so a head word never swallows a response code that follows
    // it.
    while (reader.pos < bytes.size() && isAtomChar(bytes[reader.pos]) && bytes[reader.pos] != '[')
        ++reader.pos;
    return bytes.sliced(start, reader.pos - start);
}

QByteArray lineText(QByteArrayView rest)
{
    QByteArray text = rest.toByteArray();
    // Both CRLF and bare LF endings are dropped from the text.
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text;
}

Status readStatusText(ValueReader &reader, QByteArrayView bytes, ImapResponse &out)
{
    reader.skipSpace();
    if (reader.pos < bytes.size() && bytes[reader.pos] == '[') {
        // "* OK [UIDVALIDITY 3] ready" gives code "UIDVALIDITY 3" and text "ready"; a "]" only on
        // a later line is an error.
        const qsizetype close = bytes.indexOf(']', reader.pos);
        const qsizetype lineEnd = bytes.indexOf('\n', reader.pos);
        if (close < 0 || (lineEnd >= 0 && close > lineEnd))
            return garbage("response code");
        out.code = bytes.sliced(reader.pos + 1, close - reader.pos - 1).toByteArray();
        reader.pos = close + 1;
        reader.skipSpace();
    }
    out.text = lineText(reader.rest());
    return success();
}

} // namespace

bool ImapValue::isAtom(QByteArrayView name) const
{
    return kind == Kind::Atom && QByteArrayView(text).compare(name, Qt::CaseInsensitive) == 0;
}

const ImapValue *ImapValue::valueOf(QByteArrayView key) const
{
    // Keys sit at even indices with their values after them; for (UID 7 FLAGS (\Seen)),
    // valueOf("FLAGS") is the list (\Seen). A trailing unpaired item is never taken as a key.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        if (items[i].isAtom(key))
            return &items[i + 1];
    return nullptr;
}

qint64 ImapValue::number() const
{
    // Eighteen digits always fit a qint64, so the conversion cannot overflow.
    if (kind != Kind::Atom || text.isEmpty() || text.size() > 18)
        return -1;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // The conversion would accept a sign, so "+5" is refused here and "-5" by the range check;
    // both give -1.
    return ok && value >= 0 && text[0] != '+' ? value : -1;
}

bool ImapResponse::isStatus() const
{
    return keyword == "OK" || keyword == "NO" || keyword == "BAD" || keyword == "BYE" || keyword == "PREAUTH";
}

std::optional<qint64> announcedLiteral(QByteArrayView line)
{
    if (!line.endsWith('}'))
        return std::nullopt;
    // Takes the text from the last "{"; without one it passes just "}", which literalSize rejects.
    // "* 1 FETCH (BODY[] {42}" gives 42.
    return literalSize(line.sliced(line.lastIndexOf('{') < 0 ? line.size() - 1 : line.lastIndexOf('{')));
}

Result<ImapResponse> parseImapResponse(QByteArrayView bytes)
{
    ImapResponse out;
    ValueReader reader(bytes);
    // A continuation has no tag or keyword; everything after "+" and its blanks is its text.
    if (bytes.startsWith("+")) {
        out.type = ImapResponse::Type::Continuation;
        reader.pos = 1;
        reader.skipSpace();
        out.text = lineText(reader.rest());
        return out;
    }
    const QByteArrayView tag = headAtom(reader, bytes);
    // A tag must be followed by at least one blank.
    if (tag.isEmpty() || !reader.skipSpace())
        return garbage("tag");
    if (tag == "*") {
        out.type = ImapResponse::Type::Untagged;
    } else {
        out.type = ImapResponse::Type::Tagged;
        out.tag = tag.toByteArray();
    }
    QByteArrayView word = headAtom(reader, bytes);
    // Only untagged responses carry a leading number, as in "* 12 EXISTS"; a number that does not
    // parse is an error rather than a keyword.
    if (!word.isEmpty() && out.type == ImapResponse::Type::Untagged && word.front() >= '0' &&
        word.front() <= '9') {
        const qint64 n = ImapValue{ImapValue::Kind::Atom, word.toByteArray(), {}}.number();
        if (n < 0)
            return garbage("number");
        out.number = n;
        reader.skipSpace();
        word = headAtom(reader, bytes);
    }
    if (word.isEmpty())
        return garbage("keyword");
    out.keyword = upper(word);
    if (out.isStatus()) {
        ORVO_TRY_STATUS(readStatusText(reader, bytes, out));
        return out;
    }
    // Tagged responses are accepted only with status keywords.
    if (out.type == ImapResponse::Type::Tagged)
        return garbage("tagged data");
    ORVO_TRY(values, reader.values(0));
    out.values = std::move(*values);
    return out;
}

std::optional<QByteArray> imapQuoted(QByteArrayView text)
{
    QByteArray out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters and 8-bit bytes cannot go quoted, so the caller must send them as a
        // literal; a"b becomes "a\"b".
        if (u < 0x20 || u > 0x7e)
            return std::nullopt;
        if (c == '"' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    return out + '"';
}

QByteArray imapFolderName(const QString &name)
{
    QByteArray out;
    QString pending;
    // Writes the pending non-ASCII run as big-endian UTF-16, base64 without padding and with ","
    // for "/", between "&" and "-". Characters outside the BMP arrive as their two surrogate
    // units, as UTF-16 needs.
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        QByteArray utf16;
        for (const QChar c : pending) {
            utf16.append(char(c.unicode() >> 8));
            utf16.append(char(c.unicode() & 0xff));
        }
        QByteArray b64 = utf16.toBase64(QByteArray::OmitTrailingEquals);
        b64.replace('/', ',');
        out += '&' + b64 + '-';
        pending.clear();
    };
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u <= 0x7e) {
            flush();
            // A plain "&" is written as "&-" so it is not read as the start of an encoded run.
            out += u == '&' ? QByteArray("&-") : QByteArray(1, char(u));
        } else {
            pending.append(c);
        }
    }
    flush();
    return out;
}

} // namespace orvo::mail
