/*
 * Maps the numbered setting kinds to sections of Config.ini in the run directory and reads or
 * writes single keys there. Every call opens a fresh IniFile on the path from dataPath, so nothing
 * is cached between calls. The SettingKey overloads convert their views and go through the
 * numbered functions; the SettingTable overloads name their section directly. Write failures are
 * dropped throughout.
 */
#include "core/settings.h"

#include "core/inifile.h"
#include "core/rundir.h"

namespace orvo {

QString settingsSection(int kind)
{
    switch (kind) {
    // Kinds 0 and 1 fall through to the same section, so a key written under one reads back under
    // the other.
    case int(SettingsKind::Program):
    case int(SettingsKind::MiniWindow):
        return QStringLiteral("小窗口位置");
    case int(SettingsKind::Account):
        return QStringLiteral("帐号设置");
    case int(SettingsKind::Weather):
        return QStringLiteral("天气预报设置");
    default:
        return {};
    }
}

QString settingsFilePath()
{
    return dataPath(QStringLiteral("/Config.ini"));
}

QString ReadSetting(int kind, const QString &key, const QString &fallback)
{
    const QString section = settingsSection(kind);
    // An unknown kind reads as an empty text, not as the caller's fallback.
    if (section.isEmpty())
        return {};
    return IniFile(settingsFilePath()).read(section, key, fallback);
}

void WriteSetting(int kind, const QString &key, const QString &value)
{
    const QString section = settingsSection(kind);
    if (section.isEmpty())
        return;
    // A failed write is not reported.
    (void)IniFile(settingsFilePath()).write(section, key, value);
}

QString readSetting(const SettingKey &key)
{
    return ReadSetting(int(key.kind), key.name.toString(), key.fallback.toString());
}

void writeSetting(const SettingKey &key, const QString &value)
{
    WriteSetting(int(key.kind), key.name.toString(), value);
}

QString readSetting(const SettingTable &table, const QString &key)
{
    // The table's section skips the kind mapping, so any section name reaches the file.
    return IniFile(settingsFilePath()).read(table.section.toString(), key, table.fallback.toString());
}

void writeSetting(const SettingTable &table, const QString &key, const std::optional<QString> &value)
{
    // A failed write is not reported, as for the numbered kinds.
    (void)IniFile(settingsFilePath()).write(table.section.toString(), key, value);
}

} // namespace orvo
