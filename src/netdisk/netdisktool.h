#pragma once

namespace orvo {
class ToolHost;
}

namespace orvo::netdisk {

// Makes the log-in window and the network disk window the sidebar's
// network-disk tools, hands the mail sender's log-in over to its window, and
// gives the tray's "邮箱帐号设定" the account window.
void installNetDiskTool(ToolHost &host);

} // namespace orvo::netdisk
