#include "core/inifile.h"

#include "core/atomicfile.h"
#include "core/gbk.h"

#include <QFile>

#include <vector>

namespace orvo::ini {
namespace {

struct Line {
    qsizetype start = 0;  // first byte of the line
    qsizetype length = 0; // bytes without the line ending
    qsizetype end = 0;    // first byte after the line ending
};

std::vector<Line> splitLines(const QByteArray &file)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < file.size()) {
        qsizetype nl = file.indexOf('\n', pos);
        Line line{pos, 0, 0};
        if (nl < 0) {
            line.length = file.size() - pos;
            line.end = file.size();
        } else {
            line.length = nl - pos;
            if (line.length > 0 && file[nl - 1] == '\r')
                --line.length;
            line.end = nl + 1;
        }
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

QByteArray trimBlanks(QByteArray bytes)
{
    qsizetype b = 0, e = bytes.size();
    while (b < e && (bytes[b] == ' ' || bytes[b] == '\t'))
        ++b;
    while (e > b && (bytes[e - 1] == ' ' || bytes[e - 1] == '\t'))
        --e;
    return bytes.mid(b, e - b);
}

char16_t asciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
}

// ASCII letters fold; everything else must match exactly.
bool sameText(const QString &name, const QString &wanted)
{
    if (name.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (asciiLower(name[i]) != asciiLower(wanted[i]))
            return false;
    }
    return true;
}

bool sameName(const QByteArray &fileName, const QString &wanted)
{
    return sameText(gbk::decode(fileName), wanted);
}

QByteArray lineText(const QByteArray &file, const Line &line)
{
    return file.mid(line.start, line.length);
}

// The first "]" that is a character of its own: the second byte of a GBK
// character may be 0x5D too, and must not end a section name.
qsizetype closingBracket(const QByteArray &text)
{
    for (qsizetype i = 0; i < text.size(); i += gbk::charLengthAt(text, i)) {
        if (text[i] == ']')
            return i;
    }
    return -1;
}

// The section name when the line is a section header.
std::optional<QByteArray> sectionName(const QByteArray &text)
{
    const QByteArray t = trimBlanks(text);
    if (!t.startsWith('['))
        return std::nullopt;
    qsizetype close = closingBracket(t);
    return trimBlanks(t.mid(1, close < 0 ? -1 : close - 1));
}

struct KeyLine {
    QByteArray name;
    QByteArray value;
};

std::optional<KeyLine> keyLine(const QByteArray &text)
{
    qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return KeyLine{trimBlanks(text.left(eq)), trimBlanks(text.mid(eq + 1))};
}

struct Found {
    qsizetype header = -1;   // index of the section's header line
    qsizetype lastLine = -1; // last line of the section that is not blank
    qsizetype key = -1;      // index of the key's line
};

Found locate(const QByteArray &file, const std::vector<Line> &lines, const QString &section,
             const QString &key)
{
    Found found;
    bool inside = false;
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
        const QByteArray text = lineText(file, lines[i]);
        if (auto name = sectionName(text)) {
            if (inside)
                break; // only the first section of that name counts
            inside = sameName(*name, section);
            if (inside)
                found.header = found.lastLine = i;
            continue;
        }
        if (!inside)
            continue;
        if (!trimBlanks(text).isEmpty())
            found.lastLine = i;
        if (found.key < 0) {
            if (auto kl = keyLine(text); kl && sameName(kl->name, key))
                found.key = i;
        }
    }
    return found;
}

QByteArray detectLineEnding(const QByteArray &file)
{
    qsizetype nl = file.indexOf('\n');
    if (nl < 0)
        return "\r\n";
    return nl > 0 && file[nl - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// A CR inside a value is read as part of it (lines end at LF), so only an LF
// would break the value's line.
Status checkWritable(const QString &section, const QString &key, const std::optional<QString> &value)
{
    if (hasLineBreak(section))
        return failure(QStringLiteral("节名含有换行符: %1").arg(section.simplified()));
    if (hasLineBreak(key))
        return failure(QStringLiteral("键名含有换行符: %1").arg(key.simplified()));
    if (value && value->contains(u'\n'))
        return failure(QStringLiteral("键 %1 的值含有换行符").arg(key));
    return success();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isQuoted(const QByteArray &value)
{
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front();
}

QByteArray unquote(const QByteArray &value)
{
    return isQuoted(value) ? value.mid(1, value.size() - 2) : value;
}

// The value as it is stored so that it reads back unchanged: one that reading
// would unquote or trim ("abc" typed with its quotes, a trailing blank) gets a
// pair of quotes of its own, and so does one ending in a CR, which would
// otherwise join the line's CR LF ending.
QByteArray storedValue(const QString &value)
{
    const QByteArray bytes = gbk::encode(value);
    if (!bytes.isEmpty() &&
        (isQuoted(bytes) || isBlank(bytes.front()) || isBlank(bytes.back()) || bytes.back() == '\r'))
        return '"' + bytes + '"';
    return bytes;
}

// A name that a lookup would take for one already listed (ASCII letters
// fold) is not listed again: reading it gives the first one's value.
void appendOnce(QStringList &names, const QByteArray &fileName)
{
    const QString name = gbk::decode(fileName);
    for (const QString &known : names) {
        if (sameText(known, name))
            return;
    }
    names.append(name);
}

} // namespace

std::optional<QString> read(const QByteArray &file, const QString &section, const QString &key)
{
    const auto lines = splitLines(file);
    const Found found = locate(file, lines, section, key);
    if (found.key < 0)
        return std::nullopt;
    const auto kl = keyLine(lineText(file, lines[found.key]));
    return gbk::decode(gbk::truncateBytes(unquote(kl->value), ValueLimit));
}

Result<QByteArray> write(const QByteArray &file, const QString &section, const QString &key,
                         const std::optional<QString> &value)
{
    if (Status writable = checkWritable(section, key, value); !writable.ok())
        return writable.takeError();
    const auto lines = splitLines(file);
    const Found found = locate(file, lines, section, key);
    const QByteArray eol = detectLineEnding(file);
    QByteArray out = file;

    if (found.key >= 0) {
        const Line &line = lines[found.key];
        if (!value) {
            out.remove(line.start, line.end - line.start);
            return out;
        }
        const QByteArray name = keyLine(lineText(file, line))->name;
        out.replace(line.start, line.length, name + '=' + storedValue(*value));
        return out;
    }
    if (!value)
        return out;

    const QByteArray entry = gbk::encode(key) + '=' + storedValue(*value);
    if (found.header >= 0) {
        const Line &after = lines[found.lastLine];
        qsizetype at = after.end;
        QByteArray insert = entry + eol;
        if (after.end == after.start + after.length) // last line of the file, no line ending
            insert = eol + entry;
        out.insert(at, insert);
        return out;
    }
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += eol;
    out += '[' + gbk::encode(section) + ']' + eol + entry + eol;
    return out;
}

QStringList sectionNames(const QByteArray &file)
{
    QStringList names;
    for (const Line &line : splitLines(file)) {
        if (auto name = sectionName(lineText(file, line)))
            appendOnce(names, *name);
    }
    return names;
}

QStringList keyNames(const QByteArray &file, const QString &section)
{
    QStringList names;
    bool inside = false;
    for (const Line &line : splitLines(file)) {
        const QByteArray text = lineText(file, line);
        if (auto name = sectionName(text)) {
            if (inside)
                break; // only the first section of that name counts
            inside = sameName(*name, section);
            continue;
        }
        if (!inside)
            continue;
        if (auto kl = keyLine(text))
            appendOnce(names, kl->name);
    }
    return names;
}

} // namespace orvo::ini

namespace orvo {

QString IniFile::read(const QString &section, const QString &key, const QString &fallback) const
{
    auto bytes = readWholeFile(m_path);
    if (!bytes)
        return fallback;
    return ini::read(*bytes, section, key).value_or(fallback);
}

QStringList IniFile::sectionNames() const
{
    return ini::sectionNames(readWholeFile(m_path).valueOr({}));
}

QStringList IniFile::keyNames(const QString &section) const
{
    return ini::keyNames(readWholeFile(m_path).valueOr({}), section);
}

Status IniFile::write(const QString &section, const QString &key, const std::optional<QString> &value) const
{
    const QByteArray before = readWholeFile(m_path).valueOr({});
    ORVO_TRY(written, ini::write(before, section, key, value));
    const QByteArray &after = *written;
    if (after == before && QFile::exists(m_path))
        return success();
    if (after.isEmpty() && !QFile::exists(m_path))
        return success();
    return writeFileAtomically(m_path, after);
}

} // namespace orvo
