#pragma once

#include <functional>

namespace orvo {

// Ends the process at once: the tray icon is removed, no window's close
// handler runs. Everything written before is already complete on disk (every
// write is atomic and synchronous).
void ExitProgram();

// Runs before the process ends (the sidebar removes its tray icon here).
void setExitCleanup(std::function<void()> cleanup);

// Tests replace the ending itself: with a handler installed, ExitProgram runs
// the clean-up and the handler and returns. Pass nullptr to restore.
void setExitHandler(std::function<void()> handler);

} // namespace orvo
