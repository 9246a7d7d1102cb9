#pragma once

#include "host/tool.h"

#include <memory>

namespace orvo::Tool {
inline constexpr ToolId ProcessManager{"ProcessManager", "进程管理器"};
inline constexpr ToolId CdDrive{"CdDrive", "光驱小管家"};
inline constexpr ToolId RegistryBackup{"RegistryBackup", "注册表备份专家"};
} // namespace orvo::Tool

namespace orvo::systools {

// What the registry window does when it opens: ask, or back up or restore at once.
enum class RegistryAction { Ask = 0, Backup = 32, Restore = 64 };

class CdDrive;
class ProcessSource;
class SettingsDatabase;

// What the system tools act on; an empty pointer means this system's own.
struct SystemToolBackends {
    std::shared_ptr<ProcessSource> processes;
    std::shared_ptr<CdDrive> cdDrive;
    std::shared_ptr<SettingsDatabase> settings;
};

// Makes the process manager, the CD drive window and the settings backup the
// sidebar's system tools, and gives the tray entries that open no window
// ("打开光驱", "关闭光驱", "浏览光盘内容") their work.
void installSystemTools(ToolHost &host);
void installSystemTools(ToolHost &host, SystemToolBackends backends);

} // namespace orvo::systools
