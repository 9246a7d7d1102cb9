#include "mail/mailheaders.h"

#include <cstring>

namespace orvo::mail {

namespace {

// The longest stretch of a line the MIME engine holds while it looks for the
// end of a field name (its read-ahead plus its read buffer); it refuses a mail
// whose field name runs past it.
constexpr qsizetype EngineLineWindow = 128 + 4096;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isControl(char c)
{
    const auto byte = uchar(c);
    return byte < 0x20 || byte == 0x7f;
}

struct NameScan {
    enum Kind { Valid, Invalid, Unfinished };
    Kind kind;
    qsizetype stop; // offset of the colon or of the byte that spoilt the name
};

// The field name at the start of text: letters up to a colon, blanks allowed
// only between the name and the colon. A line end is a control character, so
// only text without one (the last line of the input) can be Unfinished.
NameScan scanFieldName(QByteArrayView text)
{
    bool sawBlank = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':')
            return {i == 0 ? NameScan::Invalid : NameScan::Valid, i};
        if (isBlank(c))
            sawBlank = true;
        else if (sawBlank || isControl(c))
            return {NameScan::Invalid, i};
    }
    return {NameScan::Unfinished, text.size()};
}

// A mailbox separator line ("From sender date", or its quoted ">From ")
// that may stand before the first header.
bool isFromLine(QByteArrayView scanned)
{
    if (scanned.startsWith('>'))
        scanned = scanned.sliced(1);
    return scanned.startsWith("From ");
}

bool equalsIgnoringCase(QByteArrayView a, const char *b)
{
    return a.compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

qsizetype lineEnd(QByteArrayView text, qsizetype from)
{
    const void *found = std::memchr(text.data() + from, '\n', size_t(text.size() - from));
    return found ? static_cast<const char *>(found) - text.data() : -1;
}

// Keeps one whole header (its first line and continuations) when it is the
// first of a name the scan reads.
void keepHeader(QByteArrayView header, RawMailHeaders &found, bool (&seen)[5])
{
    const NameScan scan = scanFieldName(header);
    if (scan.kind != NameScan::Valid)
        return;
    QByteArrayView name = header.first(scan.stop);
    while (!name.isEmpty() && isBlank(name.back()))
        name.chop(1);
    static constexpr const char *Names[5] = {"Subject", "From", "Date", "To", "X-Orvo-Part"};
    QByteArray *const fields[5] = {&found.subject, &found.from, &found.date, &found.to, &found.part};
    for (int i = 0; i < 5; ++i) {
        if (seen[i] || !equalsIgnoringCase(name, Names[i]))
            continue;
        QByteArrayView value = header.sliced(scan.stop + 1);
        if (const void *nul = std::memchr(value.data(), '\0', size_t(value.size())))
            value = value.first(static_cast<const char *>(nul) - value.data());
        *fields[i] = value.trimmed().toByteArray();
        seen[i] = true;
        return;
    }
}

} // namespace

std::optional<RawMailHeaders> readRawMailHeaders(QByteArrayView mail)
{
    RawMailHeaders found;
    bool seen[5] = {};
    bool anyHeader = false;
    qsizetype header = -1; // start of the header whose lines are being read
    auto finishHeader = [&](qsizetype end) {
        if (header >= 0)
            keepHeader(mail.sliced(header, end - header), found, seen);
        header = -1;
    };
    const qsizetype size = mail.size();
    if (size == 0)
        return std::nullopt; // the engine takes no input for no mail
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype newline = lineEnd(mail, pos);
        const qsizetype next = newline < 0 ? size : newline + 1;
        if (header >= 0 && isBlank(mail[pos])) { // a folded line
            pos = next;
            continue;
        }
        finishHeader(pos);
        const bool emptyLine =
            mail[pos] == '\n' || (mail[pos] == '\r' && (pos + 1 == size || mail[pos + 1] == '\n'));
        if (emptyLine)
            return found;
        const NameScan scan = scanFieldName(mail.sliced(pos, next - pos));
        if (scan.kind == NameScan::Unfinished || scan.stop >= EngineLineWindow)
            return std::nullopt;
        if (scan.kind == NameScan::Invalid && !anyHeader) {
            if (!isFromLine(mail.sliced(pos, scan.stop)))
                return std::nullopt;
            pos = next;
            continue;
        }
        anyHeader = anyHeader || scan.kind == NameScan::Valid;
        header = pos;
        pos = next;
    }
    finishHeader(size);
    return found;
}

} // namespace orvo::mail
