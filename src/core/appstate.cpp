/*
 * Holds the single AppState in a function-local static, created on first use.
 */
#include "core/appstate.h"

namespace orvo {

AppState &appState()
{
    static AppState state;
    return state;
}

} // namespace orvo
