/*
 * Reads what the launcher needs from .desktop files: a key of the [Desktop Entry] group with its
 * escapes resolved, the Icon key, and an Exec line split into arguments. readDesktopFile supplies
 * the bytes that desktopEntryValue scans line by line, and DesktopIconName chains the two.
 * desktopExecArguments works in two passes: it splits on unquoted blanks while honouring quotes
 * and backslashes, then strips field codes word by word.
 */
#include "launcher/desktopentry.h"

#include <QFile>
#include <QFileInfo>

namespace orvo::launcher {

namespace {

QString unescapeValue(QStringView value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end is kept as it is, so "a\" stays "a\".
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else
            out += QString(u'\\') + next; // left for the Exec quoting to read
    }
    return out;
}

// Removes field codes; a word made of field codes alone disappears.
std::optional<QString> withoutFieldCodes(const QString &word)
{
    static const QString codes = QStringLiteral("fFuUdDnNickvm");
    QString out;
    bool hadCode = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        // A "%" as the last character is copied as it is, and "%%" gives a literal "%" that never
        // counts as a field code.
        if (word[i] == u'%' && i + 1 < word.size()) {
            const QChar code = word[i + 1];
            if (code == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // Other letters such as "%x" are kept whole: the loop falls through, copies "%", then
            // copies the letter on the next pass.
            if (codes.contains(code)) {
                hadCode = true;
                ++i;
                continue;
            }
        }
        out += word[i];
    }
    // "%U" disappears, "--file=%f" keeps "--file=", and an empty quoted word "" stays an empty
    // argument because it had no code.
    if (hadCode && out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QString> desktopEntryValue(const QByteArray &content, const QString &key)
{
    bool inEntryGroup = false;
    const QString text = QString::fromUtf8(content);
    // Splitting on LF alone suffices because trimmed() removes a trailing CR.
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other header stops matching until [Desktop Entry] appears again, and keys before
            // the first header are ignored.
            inEntryGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // The first match wins; a localised key such as "Icon[de]" never matches "Icon", since the
        // whole name before "=" must equal key.
        if (!inEntryGroup || equals < 0 || line.left(equals).trimmed() != key)
            continue;
        return unescapeValue(line.mid(equals + 1).trimmed());
    }
    return std::nullopt;
}

QStringList desktopExecArguments(const QString &exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // A backslash takes the next character literally, inside quotes or out. Quotes toggle
        // without ending the word, so a"b c"d is the single word "ab cd".
        if (c == u'\\' && i + 1 < exec.size()) {
            word += exec[++i];
            inWord = true;
        } else if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            // Runs of blanks add no empty words, because only a word that was started is appended.
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    QStringList args;
    for (const QString &w : words)
        if (auto kept = withoutFieldCodes(w))
            args.append(*kept);
    return args;
}

QString DesktopIconName(const QString &desktopFile)
{
    return desktopEntryValue(readDesktopFile(desktopFile), QStringLiteral("Icon")).value_or(QString());
}

QByteArray readDesktopFile(const QString &path)
{
    constexpr qint64 Limit = 1024 * 1024; // far more than any real entry
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.read(Limit + 1);
    // Reading one byte past Limit tells a file of exactly Limit bytes from a larger one; a larger
    // file gives empty content, not a cut-off entry.
    return content.size() > Limit ? QByteArray() : content;
}

bool isDesktopFile(const QString &path)
{
    // Judged by the name alone, case-insensitively: "App.DESKTOP" counts.
    return path.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive);
}

} // namespace orvo::launcher
