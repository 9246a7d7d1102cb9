#pragma once

#include "host/tool.h"

namespace orvo::Tool {
inline constexpr ToolId Login{"Login", "邮箱登录"};
inline constexpr ToolId NetDisk{"NetDisk", "网络硬盘"};
} // namespace orvo::Tool

namespace orvo::netdisk {

// The window a log-in is for.
enum class LoginTarget { NetDisk = 0, MailSender = 1 };

// Makes the log-in window and the network disk window the sidebar's
// network-disk tools, hands the mail sender's log-in over to its window, and
// gives the tray's "邮箱帐号设定" the account window.
void installNetDiskTool(ToolHost &host);

} // namespace orvo::netdisk
