#pragma once

namespace orvo {
class ToolHost;
}

namespace orvo::mailer {

// Defines the mail sender's window in the host's router; the log-in window
// opens it after a log-in for the mail sender.
void installMailSenderTool(ToolHost &host);

} // namespace orvo::mailer
