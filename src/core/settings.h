#pragma once

#include <QString>

namespace orvo {

// "Config.ini" in the run directory. The kind selects the section:
// 0 or 1 "小窗口位置", 2 "帐号设置", 3 "天气预报设置".
QString ReadSetting(int kind, const QString &key, const QString &fallback);
void WriteSetting(int kind, const QString &key, const QString &value);

// The section of a kind, or an empty text for a kind outside 0 to 3.
QString settingsSection(int kind);
QString settingsFilePath();

} // namespace orvo
