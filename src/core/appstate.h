#pragma once

#include <QString>

namespace orvo {

// State shared by the windows of the whole program, created before the first
// window and living until the end. Windows keep their own state themselves.
struct AppState {
    bool KeepMiniOnTop = false;
    QString QuickLaunchCatalogPath;
};

// The one instance.
AppState &appState();

} // namespace orvo
