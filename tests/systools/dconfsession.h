/*
 * Sets up a private session bus inside a temporary directory for the dconf tests. The constructor
 * makes config, runtime and tmp subdirectories, points XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR
 * at them, starts dbus-daemon and exports the address it prints. The destructor stops the daemon.
 * Tests check ok() before relying on the bus, and the environment variables stay changed for the
 * rest of the process.
 */
#pragma once

// A private settings database: XDG_CONFIG_HOME and XDG_RUNTIME_DIR point into
// a scratch directory, and a session bus of our own starts the dconf service
// there, so the tests never see or change the user's real settings.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace orvo::systools::test {

class PrivateDconfSession {
public:
    PrivateDconfSession()
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
        // The runtime directory is made owner-only (0700), the mode the XDG base directory spec
        // requires for XDG_RUNTIME_DIR.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("runtime")).toUtf8());
        qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toUtf8());
        // --print-address=1 writes the bus address to stdout as a first line, which is read below.
        // --nofork keeps the daemon as this QProcess's own child, so terminate reaches it.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        // If no address arrives within 5 seconds, DBUS_SESSION_BUS_ADDRESS is not set here.
        if (m_bus.waitForStarted() && m_bus.waitForReadyRead(5000))
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
    }
    ~PrivateDconfSession()
    {
        m_bus.terminate();
        m_bus.waitForFinished(3000);
    }

    bool ok() const
    {
        // Needs both an address in the environment and a daemon that is still running.
        return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && m_bus.state() == QProcess::Running;
    }
    QString tmpDir() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString scratch(const QString &name) const { return m_dir.filePath(name); }

    // Runs the dconf command-line tool, giving it up to 10 seconds, and returns its trimmed
    // standard output. Standard error and the exit code are not looked at.
    static QString dconf(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("dconf"), arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
};

} // namespace orvo::systools::test
