#pragma once

#include <QPoint>

#include <optional>

namespace orvo::sidebar {

// Thumb travel of the simulated scroll bars.
inline constexpr int ThumbTopMin = 114;
inline constexpr int ThumbTravel = 75;
inline constexpr int ThumbTopMax = ThumbTopMin + ThumbTravel;
inline constexpr int MinimumHeight = 320;
inline constexpr int Width = 223;
inline constexpr int CornerEllipse = 51;

// Where the thumb stands for a drag offset below its top-most place.
int thumbTopFor(int thumbOffset);

// Top of the content box for a thumb position: at the lowest thumb position the
// content's bottom meets the viewport's bottom. Content not taller than its
// viewport stays at 0.
int contentTopFor(int contentHeight, int viewportHeight, int thumbTop);

// The thumb's offset for the mouse's vertical screen position.
int thumbOffsetFor(int mouseY, int windowTop, int panelTop, int grabOffset);

// One edge-snapping step after a move: the new top-left corner, or nothing when
// no rule applies. Called again after the move it causes.
std::optional<QPoint> snapStep(int left, int top, int width, int screenWidth);

} // namespace orvo::sidebar
