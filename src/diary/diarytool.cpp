/*
 * Registers the diary window with the host router as a single-window tool, and binds three
 * openings to it: one from the sidebar and two from the tray.
 */
#include "diary/diarytool.h"

#include "diary/diarywindow.h"
#include "host/toolentrypoints.h"
#include "host/toolhost.h"
#include "ui/bringtofront.h"

namespace orvo::diary {

void installDiaryTool(ToolHost &host)
{
    ToolRouter::ToolEntry entry;
    // Two windows on one store would overwrite each other's saves.
    entry.single = true;
    // The mode is ignored; each creation makes a new window owned by owner.
    entry.make = [](QWidget *owner, ToolMode) -> QWidget * { return new DiaryWindow(owner); };
    // Opening again while the window exists only brings it to the front, whatever the mode.
    entry.switchMode = [](QWidget *window, ToolMode) { ui::BringToFront(window); };
    host.router().define(Tool::Diary, std::move(entry));
    bindEntryPoints(host, Tool::Diary,
                    {{"图形按钮_亲密日记薄", Opening::FromSidebar},
                     {"电脑工具>亲密日记薄", Opening::FromTray},
                     {"写日记", Opening::FromTray}});
}

} // namespace orvo::diary
