#pragma once

#include <QString>

#include <array>

namespace orvo {

struct ScrollDragGeometry {
    int GrabOffset = 0;
    int ThumbOffset = 0;
};

// State shared by the windows of the whole program, created before the first
// window and living until the end. Windows keep their own state themselves.
struct AppState {
    bool ScrollDragging = false;
    bool KeepMiniOnTop = false;
    ScrollDragGeometry ScrollDrag;
    int ActiveScrollBar = 0;
    QString QuickLaunchCatalogPath;
    std::array<int, 10> LayoutMargins{}; // indexed 1 to 9
};

// The one instance.
AppState &appState();

} // namespace orvo
