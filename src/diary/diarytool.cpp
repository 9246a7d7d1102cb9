#include "diary/diarytool.h"

#include "app/sidebarwindow.h"
#include "diary/diarywindow.h"
#include "ui/bringtofront.h"

namespace orvo::diary {

void installDiaryTool(SidebarWindow &sidebar)
{
    ToolRouter::ToolSpec spec;
    // Two windows on one store would overwrite each other's saves.
    spec.single = true;
    spec.make = [](QWidget *owner) -> QWidget * { return new DiaryWindow(owner); };
    spec.switchMode = [](QWidget *window, int) { ui::BringToFront(window); };
    sidebar.router().define(Tool::Diary, std::move(spec));
}

} // namespace orvo::diary
