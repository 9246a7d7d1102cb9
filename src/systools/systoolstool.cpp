#include "systools/systoolstool.h"

#include "host/toolhost.h"
#include "systools/processmanagerwindow.h"
#include "ui/bringtofront.h"

namespace orvo::systools {

void installSystemTools(ToolHost &host)
{
    ToolRouter::ToolEntry processes;
    processes.make = [](QWidget *owner) -> QWidget * { return new ProcessManagerWindow(nullptr, owner); };
    host.router().define(Tool::ProcessManager, std::move(processes));
}

} // namespace orvo::systools
