#pragma once

#include "host/tool.h"

namespace orvo::Tool {
inline constexpr ToolId Diary{"Diary", "亲密日记薄"};
} // namespace orvo::Tool

namespace orvo::diary {

// Makes the diary window the sidebar's diary tool ("亲密日记薄" and "写日记"):
// one window at a time, brought to the front when opened again.
void installDiaryTool(ToolHost &host);

} // namespace orvo::diary
