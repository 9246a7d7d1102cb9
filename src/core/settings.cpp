#include "core/settings.h"

#include "core/inifile.h"
#include "core/rundir.h"

namespace orvo {

QString settingsSection(int kind)
{
    switch (kind) {
    case 0:
    case 1:
        return QStringLiteral("小窗口位置");
    case 2:
        return QStringLiteral("帐号设置");
    case 3:
        return QStringLiteral("天气预报设置");
    default:
        return {};
    }
}

QString settingsFilePath() { return dataPath(QStringLiteral("/Config.ini")); }

QString ReadSetting(int kind, const QString &key, const QString &fallback)
{
    const QString section = settingsSection(kind);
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

} // namespace orvo
