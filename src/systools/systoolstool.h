#pragma once

#include <memory>

namespace orvo {
class ToolHost;
}

namespace orvo::systools {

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
