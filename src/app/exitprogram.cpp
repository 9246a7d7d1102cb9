/*
 * Ends the process through two callbacks kept in function-local statics: the clean-up runs first
 * if set, then an installed handler runs and returns, or else C streams are flushed and _Exit(0)
 * ends at once without destructors.
 */
#include "app/exitprogram.h"

#include <cstdio>
#include <cstdlib>

namespace orvo {
namespace {
std::function<void()> &cleanupHook()
{
    static std::function<void()> hook;
    return hook;
}
std::function<void()> &exitHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void setExitCleanup(std::function<void()> cleanup)
{
    cleanupHook() = std::move(cleanup);
}
void setExitHandler(std::function<void()> handler)
{
    exitHandler() = std::move(handler);
}

void ExitProgram()
{
    if (cleanupHook())
        cleanupHook()();
    if (exitHandler()) {
        exitHandler()();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace orvo
