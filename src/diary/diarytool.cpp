#include "diary/diarytool.h"

#include "app/sidebarwindow.h"
#include "diary/diarywindow.h"
#include "ui/bringtofront.h"

namespace orvo::diary {

void installDiaryTool(SidebarWindow &sidebar)
{
    ToolRouter::ToolEntry entry;
    // Two windows on one store would overwrite each other's saves.
    entry.single = true;
    entry.make = [](QWidget *owner) -> QWidget * { return new DiaryWindow(owner); };
    entry.switchMode = [](QWidget *window, int) { ui::BringToFront(window); };
    sidebar.router().define(Tool::Diary, std::move(entry));
}

} // namespace orvo::diary
