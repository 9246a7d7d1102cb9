#pragma once

namespace orvo {
class ToolHost;
}

namespace orvo::systools {

// Makes the process manager, the CD drive window and the settings backup the
// sidebar's system tools, and gives the tray entries that open no window
// ("打开光驱", "关闭光驱", "浏览光盘内容") their work.
void installSystemTools(ToolHost &host);

} // namespace orvo::systools
