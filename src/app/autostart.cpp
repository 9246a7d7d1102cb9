#include "app/autostart.h"

#include "core/atomicfile.h"
#include "core/rundir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace orvo {
namespace {

// The value of one "Key=" line of the [Desktop Entry] group.
QString desktopValue(const QString &text, const QString &key)
{
    bool inGroup = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.startsWith(key + u'='))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// Exec values with blanks or quoting characters are quoted as the desktop entry
// format asks.
QString quoteExec(const QString &command)
{
    static const QString special = QStringLiteral(" \t\"'\\$`");
    if (std::none_of(command.begin(), command.end(), [](QChar c) { return special.contains(c); }))
        return command;
    QString quoted = command;
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    for (QChar c : {u'"', u'`', u'$'})
        quoted.replace(c, QStringLiteral("\\") + c);
    return u'"' + quoted + u'"';
}

QString unquoteExec(const QString &value)
{
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
        return value;
    QString out;
    const QString inner = value.mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\\' && i + 1 < inner.size())
            ++i;
        out += inner[i];
    }
    return out;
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

QString XdgAutostart::filePath() const { return m_directory + QStringLiteral("/orvo.desktop"); }

QString XdgAutostart::read() const
{
    auto bytes = readWholeFile(filePath());
    if (!bytes)
        return {};
    const QString text = QString::fromUtf8(*bytes);
    if (desktopValue(text, QStringLiteral("Hidden")) == QLatin1String("true"))
        return {};
    return unquoteExec(desktopValue(text, QStringLiteral("Exec")));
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
                            on ? QStringLiteral("false") : QStringLiteral("true"), quoteExec(command));
    return writeFileAtomically(filePath(), text.toUtf8());
}

QString autostartCommand()
{
    return RunDirectory() + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

} // namespace orvo
