/*
 * Table-driven checks of the sidebar's pure arithmetic: where the scroll thumb sits for a drag
 * offset, how far the content shifts for a thumb position, and the single edge-snap step applied
 * while the window is dragged. Each row holds inputs and the expected result, and the inputs are
 * printed on failure.
 */
#include "app/sidebarlogic.h"

#include <gtest/gtest.h>

using namespace orvo::sidebar;

TEST(ScrollArithmetic, ThumbStaysOnItsTrack)
{
    struct Case {
        int offset, expectedTop;
    };
    // The thumb's track runs from 114 to 189: the top is 114 plus the offset clamped to 0..75, so
    // -40 stays at 114 and 500 stops at 189.
    for (auto c : {Case{-40, 114}, Case{0, 114}, Case{1, 115}, Case{74, 188}, Case{75, 189}, Case{500, 189}})
        EXPECT_EQ(thumbTopFor(c.offset), c.expectedTop) << "offset " << c.offset;
}

TEST(ScrollArithmetic, ContentFollowsTheThumbAndMeetsTheViewportBottom)
{
    struct Case {
        int content, viewport, thumbTop, expected;
    };
    // The expected shift is minus the overflow (content minus viewport), scaled by the thumb's
    // distance from 114 over the 75-pixel track; content that fits never moves.
    const Case cases[] = {
        {832, 395, 114, 0},                           // top end
        {832, 395, 189, -437},                        // bottom end: content bottom meets viewport bottom
        {428, 397, 189, -31},  {832, 395, 150, -209}, // -(437)/100*36/75*100 = -209.76, truncated toward zero
        {428, 397, 115, 0},                           // -31/100*1/75*100 = -0.41 -> 0
        {832, 900, 189, 0},                           // content not taller than the viewport
        {832, 832, 150, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(contentTopFor(c.content, c.viewport, c.thumbTop), c.expected)
            << "content " << c.content << " viewport " << c.viewport << " thumb " << c.thumbTop;
}

TEST(EdgeSnapping, SnapsOnlyStrictlyBetween8And15Pixels)
{
    struct Case {
        int left, top;
        std::optional<QPoint> expected;
    };
    const int screen = 1280, width = 223;
    // A side snaps to 0, or the right edge to the screen's width, only when its gap is 9 to 14
    // pixels, and one call moves one side.
    const Case cases[] = {
        {10, 300, QPoint(0, 300)},
        {8, 300, std::nullopt},
        {15, 300, std::nullopt},
        {14, 9, QPoint(0, 9)}, // left rule first; the top snaps on the next move
        {300, 12, QPoint(300, 0)},
        {300, 8, std::nullopt},
        {screen - width - 12, 300, QPoint(screen - width, 300)}, // right edge 12 from the screen
        {screen - width - 8, 300, std::nullopt},
        {0, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(snapStep(c.left, c.top, width, screen), c.expected)
            << "left " << c.left << " top " << c.top;
}
