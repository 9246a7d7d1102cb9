#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// "Config.ini" in the run directory: the one door to it. Each subsystem
// declares the keys it owns once, with the value a missing key reads as, and
// reads and writes them through the functions below.
namespace orvo {

// The section a key lives in. The numbers are the ones the program has always
// used: kind 0 is the program's own and shares the mini window's section.
enum class SettingsKind : int {
    Program = 0,    // "小窗口位置"
    MiniWindow = 1, // "小窗口位置"
    Account = 2,    // "帐号设置"
    Weather = 3,    // "天气预报设置"
};

// One key of a fixed section and what it reads as when missing.
struct SettingKey {
    SettingsKind kind;
    QStringView name;
    QStringView fallback;
};

// A section whose keys are chosen at run time (one per server address), each
// reading as fallback when missing.
struct SettingTable {
    QStringView section;
    QStringView fallback;
};

QString readSetting(const SettingKey &key);
void writeSetting(const SettingKey &key, const QString &value);

QString readSetting(const SettingTable &table, const QString &key);
// Writes the value, or removes the key when value is empty (std::nullopt).
void writeSetting(const SettingTable &table, const QString &key, const std::optional<QString> &value);

// The numbered entry points: the kind selects the section (see SettingsKind);
// a kind outside 0 to 3 reads as an empty text and is not written.
QString ReadSetting(int kind, const QString &key, const QString &fallback);
void WriteSetting(int kind, const QString &key, const QString &value);

// The section of a kind, or an empty text for a kind outside 0 to 3.
QString settingsSection(int kind);
QString settingsFilePath();

} // namespace orvo
