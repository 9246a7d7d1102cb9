#pragma once

#include "core/result.h"

#include <QString>

#include <memory>

namespace orvo {

// Where the "start with the computer" entry lives. It holds the full path of
// the executable while autostart is on and the empty text while it is off (the
// entry itself stays).
class AutostartStore {
public:
    virtual ~AutostartStore() = default;
    virtual QString read() const = 0;
    virtual Status write(const QString &command) = 0;
};

// The freedesktop autostart entry "orvo.desktop" in $XDG_CONFIG_HOME/autostart
// (default ~/.config/autostart). Off is written as Hidden=true with an empty
// command. Exec is written with the format's quoting and escapes, and read()
// gives the program only of an entry the session would run: hidden, disabled
// or malformed entries read as off.
class XdgAutostart : public AutostartStore {
public:
    explicit XdgAutostart(QString directory = defaultDirectory());
    QString read() const override;
    Status write(const QString &command) override;

    QString filePath() const;
    static QString defaultDirectory();

private:
    QString m_directory;
};

#ifdef Q_OS_WIN
// The value "Orvo" of HKEY_CURRENT_USER's key
// Software\Microsoft\Windows\CurrentVersion\Run, which the system runs at
// log-on: the program's quoted path while autostart is on; off removes it.
class RunKeyAutostart : public AutostartStore {
public:
    QString read() const override;
    Status write(const QString &command) override;
};
#endif

// The data of the Run value for a program: its path with Windows' "\"
// separators, quoted, since the system splits unquoted data at blanks.
QString runValueData(const QString &program);
// The program a Run value's data starts, with Qt's "/" separators: the
// text inside the first quotes, or without quotes the whole data.
QString programOfRunValue(const QString &data);

// The executable's own path, as the autostart entry must name it.
QString autostartCommand();

} // namespace orvo
