#pragma once

namespace orvo {

class ToolHost;

// Binds every tool's sidebar buttons (by control name) and tray menu entries
// (by menu path) in the host: which tool each opens, from where, and with which
// start parameters. Tools that open no window through the router bind their
// own entries in their installers.
void bindToolEntryPoints(ToolHost &host);

} // namespace orvo
