#include "app/autostart.h"

#include "core/atomicfile.h"
#include "core/rundir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace orvo {
namespace {

// The value of the first "Key=" line of the [Desktop Entry] group, blanks
// around "=" ignored.
QString desktopValue(const QString &text, const QString &key)
{
    bool inGroup = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && equals > 0 && QStringView(line).left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// An argument holding any of these must be quoted.
const QString ReservedInExec = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
// Inside quotes these take a backslash.
const QString EscapedInQuotes = QStringLiteral("\"`$\\");

// The quoting rules for one argument: quotes when it holds a reserved
// character, and inside them a backslash before each of EscapedInQuotes.
QString quotedArgument(const QString &argument)
{
    if (std::none_of(argument.begin(), argument.end(), [](QChar c) { return ReservedInExec.contains(c); }))
        return argument;
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (EscapedInQuotes.contains(c))
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

// The escapes of every string value of the format.
QString escapedString(const QString &text)
{
    QString value;
    for (QChar c : text) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

// The Exec value running the command as one argument. Three layers, innermost
// first: quoting, "%%" for a literal percent sign (which would start a field
// code), then the string escapes, which double the backslashes quoting added.
QString execValue(const QString &command)
{
    return escapedString(quotedArgument(command).replace(u'%', QStringLiteral("%%")));
}

// Undoes the string escapes; nullopt for an escape the format does not know,
// which makes the whole entry invalid to the session.
std::optional<QString> unescapeString(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Splits an unescaped Exec value into arguments by the quoting rules;
// nullopt for an unfinished quote or a reserved character outside quotes.
std::optional<QStringList> execArguments(const QString &exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments.append(std::exchange(current, QString()));
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c != u'"') {
            if (ReservedInExec.contains(c))
                return std::nullopt;
            current += c;
            continue;
        }
        for (++i; i < exec.size() && exec[i] != u'"'; ++i) {
            if (exec[i] == u'\\' && i + 1 < exec.size() && EscapedInQuotes.contains(exec[i + 1]))
                ++i;
            current += exec[i];
        }
        if (i == exec.size())
            return std::nullopt;
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

// "%%" is a percent sign; any other field code cannot stand in the program.
std::optional<QString> withoutFieldCodes(const QString &argument)
{
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] == u'%' && (++i == argument.size() || argument[i] != u'%'))
            return std::nullopt;
        out += argument[i];
    }
    return out;
}

// The program an Exec value runs, read as the session reads it; empty when
// the session would not run the entry.
QString programOf(const QString &value)
{
    const auto exec = unescapeString(value);
    const auto arguments = exec ? execArguments(*exec) : std::nullopt;
    if (!arguments || arguments->isEmpty())
        return {};
    return withoutFieldCodes(arguments->first()).value_or(QString());
}

} // namespace

XdgAutostart::XdgAutostart(QString directory) : m_directory(std::move(directory)) {}

QString XdgAutostart::defaultDirectory()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString XdgAutostart::filePath() const
{
    return m_directory + QStringLiteral("/orvo.desktop");
}

QString XdgAutostart::read() const
{
    auto bytes = readWholeFile(filePath());
    if (!bytes)
        return {};
    const QString text = QString::fromUtf8(*bytes);
    if (desktopValue(text, QStringLiteral("Hidden")) == QLatin1String("true") ||
        desktopValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return {};
    return programOf(desktopValue(text, QStringLiteral("Exec")));
}

Status XdgAutostart::write(const QString &command)
{
    if (!QDir().mkpath(m_directory))
        return failure(QStringLiteral("cannot create ") + m_directory);
    const bool on = !command.isEmpty();
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvo\nName[zh_CN]=Orvo超级工具箱\n"
                                  "Comment=Orvo desktop toolbox\nX-GNOME-Autostart-enabled=%1\nHidden=%2\n"
                                  "Exec=%3\n")
                       .arg(on ? QStringLiteral("true") : QStringLiteral("false"),
                            on ? QStringLiteral("false") : QStringLiteral("true"), execValue(command));
    return writeFileAtomically(filePath(), text.toUtf8());
}

QString runValueData(const QString &program)
{
    // Replaced by hand so the rule is the same wherever it is built and tested.
    return QStringLiteral("\"") + QString(program).replace(u'/', u'\\') + u'"';
}

QString programOfRunValue(const QString &data)
{
    QString program = data.trimmed();
    if (program.startsWith(u'"')) {
        const qsizetype close = program.indexOf(u'"', 1);
        program = program.mid(1, close < 0 ? -1 : close - 1);
    }
    return program.replace(u'\\', u'/');
}

QString autostartCommand()
{
    // Not the run directory: an installed copy keeps its data apart from itself.
    return QCoreApplication::applicationFilePath();
}

} // namespace orvo
