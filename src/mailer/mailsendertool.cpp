#include "mailer/mailsendertool.h"

#include "host/toolhost.h"
#include "mailer/mailsenderwindow.h"
#include "ui/bringtofront.h"

namespace orvo::mailer {

void installMailSenderTool(ToolHost &host)
{
    ToolRouter::ToolEntry entry;
    // Two windows would rewrite one recipient list behind each other's back.
    entry.single = true;
    entry.make = [](QWidget *owner, ToolMode) -> QWidget * { return new MailSenderWindow(owner); };
    entry.switchMode = [](QWidget *window, ToolMode) { ui::BringToFront(window); };
    host.router().define(Tool::MailSender, std::move(entry));
}

} // namespace orvo::mailer
