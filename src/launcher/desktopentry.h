#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reading freedesktop.org ".desktop" files (UTF-8 key files).
namespace orvo::launcher {

// The value of a key in the "[Desktop Entry]" group, escapes (\s \n \t \r \\)
// resolved; nullopt when the key is absent.
std::optional<QString> desktopEntryValue(const QByteArray &content, const QString &key);

// An Exec value as program and arguments: quoting rules of the desktop entry
// format, field codes (%f, %U, ...) removed, "%%" made "%".
QStringList desktopExecArguments(const QString &exec);

// The Icon key of a .desktop file: a theme icon name or an absolute picture
// path; empty when there is none.
QString DesktopIconName(const QString &desktopFile);

// The content of a .desktop file; empty when it is unreadable or absurdly large.
QByteArray readDesktopFile(const QString &path);

bool isDesktopFile(const QString &path);

} // namespace orvo::launcher
