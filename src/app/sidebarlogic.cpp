/*
 * Pure arithmetic for the simulated scroll bars and edge snapping; thumbTopFor clamps any offset
 * into the 114 to 189 thumb travel.
 */
#include "app/sidebarlogic.h"

namespace orvo::sidebar {

int thumbTopFor(int thumbOffset)
{
    if (thumbOffset <= 0)
        return ThumbTopMin;
    if (thumbOffset < ThumbTravel)
        return thumbOffset + ThumbTopMin;
    return ThumbTopMax;
}

int contentTopFor(int contentHeight, int viewportHeight, int thumbTop)
{
    if (viewportHeight >= contentHeight)
        return 0;
    // Evaluated in this order, in double precision, then truncated: the scroll
    // position must land on exactly these pixels.
    const double top = -static_cast<double>(contentHeight - viewportHeight) / 100.0 *
                       (thumbTop - ThumbTopMin) / 75.0 * 100.0;
    // Example: content 300, viewport 200, thumb 151 gives -1 * 37 / 75 * 100 = -49.33, truncated
    // to -49.
    return static_cast<int>(top);
}

int thumbOffsetFor(int mouseY, int windowTop, int panelTop, int grabOffset)
{
    return mouseY - windowTop - panelTop - ThumbTopMin - grabOffset;
}

std::optional<QPoint> snapStep(int left, int top, int width, int screenWidth)
{
    // Only gaps of 9 to 14 pixels snap; left is tried before top, then right, one edge per call.
    const auto near = [](int gap) { return gap > 8 && gap < 15; };
    if (near(left))
        return QPoint(0, top);
    if (near(top))
        return QPoint(left, 0);
    if (near(screenWidth - (left + width)))
        return QPoint(screenWidth - width, top);
    return std::nullopt;
}

} // namespace orvo::sidebar
