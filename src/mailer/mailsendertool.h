#pragma once

#include "host/tool.h"

namespace orvo::Tool {
inline constexpr ToolId MailSender{"MailSender", "邮件群发"};
} // namespace orvo::Tool

namespace orvo::mailer {

// Defines the mail sender's window in the host's router; the log-in window
// opens it after a log-in for the mail sender.
void installMailSenderTool(ToolHost &host);

} // namespace orvo::mailer
