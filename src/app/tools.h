#pragma once

namespace orvo {

class ToolHost;

// Installs every tool the program has into the host (the sidebar).
void installTools(ToolHost &host);

} // namespace orvo
