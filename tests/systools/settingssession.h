#pragma once

// The system's settings database as the backup tests use it: test values
// read and written by name, the database object that backs it up, and a
// private temporary folder where the export files must come and go.

#include "systools/registrybackup.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <QSettings>
#else
#include "dconfsession.h"
#endif

namespace orvo::systools::test {

#ifdef Q_OS_WIN
// The current user's registry, under a key of the tests' own, removed again
// at the end (under Wine: the prefix's registry).
class PrivateSettings {
public:
    PrivateSettings()
    {
        QDir().mkpath(tmpDir());
        // Where QTemporaryDir makes the backup's private folder.
        qputenv("TMP", QDir::toNativeSeparators(tmpDir()).toUtf8());
        qputenv("TEMP", QDir::toNativeSeparators(tmpDir()).toUtf8());
    }
    ~PrivateSettings() { QSettings(Key, QSettings::NativeFormat).remove(QString()); }

    bool ok() const { return m_dir.isValid(); }
    QString tmpDir() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString scratch(const QString &name) const { return m_dir.filePath(name); }

    static QString read(const char *name)
    {
        return QSettings(Key, QSettings::NativeFormat).value(QString::fromUtf8(name)).toString();
    }
    static void write(const char *name, const QString &value)
    {
        QSettings(Key, QSettings::NativeFormat).setValue(QString::fromUtf8(name), value);
    }
    static std::shared_ptr<SettingsDatabase> database() { return std::make_shared<RegeditDatabase>(); }
    static std::shared_ptr<SettingsDatabase> missingProgram()
    {
        return std::make_shared<RegeditDatabase>(QStringLiteral("C:/nonexistent/regedit.exe"));
    }
    // An export file the editor is known to refuse; the editor imports what
    // it can of any file without a word, so there is none.
    static std::optional<QByteArray> refusedExport() { return std::nullopt; }

private:
    static inline const QString Key = QStringLiteral("HKEY_CURRENT_USER\\Software\\OrvoBackupTest");
    QTemporaryDir m_dir;
};
#else
// dconf on a private session bus, keys under /org/orvo/test/.
class PrivateSettings {
public:
    bool ok() const { return m_session.ok(); }
    QString tmpDir() const { return m_session.tmpDir(); }
    QString scratch(const QString &name) const { return m_session.scratch(name); }

    static QString read(const char *name)
    {
        QString value = PrivateDconfSession::dconf({QStringLiteral("read"), key(name)});
        return value.startsWith(u'\'') && value.endsWith(u'\'') ? value.mid(1, value.size() - 2) : value;
    }
    static void write(const char *name, const QString &value)
    {
        PrivateDconfSession::dconf({QStringLiteral("write"), key(name), u'\'' + value + u'\''});
    }
    static std::shared_ptr<SettingsDatabase> database() { return std::make_shared<DconfDatabase>(); }
    static std::shared_ptr<SettingsDatabase> missingProgram()
    {
        return std::make_shared<DconfDatabase>(QStringLiteral("/nonexistent/dconf"));
    }
    static std::optional<QByteArray> refusedExport()
    {
        return QByteArray("[org/orvo/test]\ncount=not a value(\n");
    }

private:
    static QString key(const char *name)
    {
        return QStringLiteral("/org/orvo/test/") + QString::fromUtf8(name);
    }
    PrivateDconfSession m_session;
};
#endif

} // namespace orvo::systools::test
