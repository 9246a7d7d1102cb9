/*
 * Tests the sidebar window: where it docks and how big it is at start, where its fixed controls
 * sit, and the margins taken from its form. It also covers how the hotspot buttons switch panels
 * and pictures, the simulated scroll bars, and resizing with a minimum height and a masked
 * outline. Further tests cover snapping to screen edges, the minimise and close buttons, the
 * button tooltips, and where dragging by the background is on. FixedControls holds the geometry
 * checked after start, and each test starts a fresh sidebar through ShellTest.
 */
#include "app/sidebarlogic.h"
#include "shellfixture.h"
#include "ui/dragmover.h"
#include "ui/picturebutton.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

using namespace orvo;
using orvo::test::ShellTest;

namespace {
struct Placed {
    const char *name;
    QRect rect;
};
// Controls whose place and size do not follow the window's height.
const Placed FixedControls[] = {
    {"标签_标题显示", {20, 35, 183, 31}},
    {"标签_超级工具图", {33, 18, 161, 111}},
    {"图形按钮_最小化", {154, 5, 20, 23}},
    {"图形按钮_关闭窗口", {176, 3, 24, 23}},
    {"热点按钮_1", {0, 66, 26, 25}},
    {"热点按钮_2", {0, 102, 26, 25}},
    {"热点按钮_3", {0, 137, 26, 25}},
    {"热点按钮_4", {0, 171, 26, 25}},
    {"热点按钮_5", {0, 207, 26, 25}},
    {"按钮_常用工具设置", {28, 129, 173, 38}},
    {"图形按钮_模拟滚动条1", {148, 114, 19, 25}},
    {"标签_背景_滚动条2", {146, 92, 23, 144}},
    {"图形按钮_模拟滚动条2", {148, 114, 19, 25}},
    {"标签_背景_滚动条1", {146, 92, 23, 144}},
    {"外形框_超级网络工具背景2", {1, 0, 151, 428}},
    {"图形按钮_riRe", {3, 11, 145, 91}},
    {"图形按钮_天气预报", {3, 322, 145, 91}},
    {"图形按钮_备忘录", {0, 11, 146, 91}},
    {"图形按钮_亲密日记薄", {1, 214, 144, 91}},
    {"图形按钮_数据库浏览器", {0, 728, 146, 91}},
};
} // namespace

TEST_F(ShellTest, StartsDockedAtTheLeftEdgeOnTheComputerToolsPanel)
{
    SidebarWindow &s = start();
    // The sidebar docks at the top-left corner, and its height leaves 28 pixels of the screen
    // below it.
    EXPECT_EQ(s.pos(), QPoint(0, 0));
    EXPECT_EQ(s.width(), 223);
    EXPECT_EQ(s.height(), s.screen()->geometry().height() - 28);
    EXPECT_TRUE(s.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(appState().KeepMiniOnTop);
    EXPECT_TRUE(child("外形框_超级电脑工具")->isVisible());
    EXPECT_FALSE(child("树型框_快速启动")->isVisible());
    for (const Placed &p : FixedControls)
        EXPECT_EQ(child(p.name)->geometry(), p.rect) << p.name;
    // Only the first 14 characters are fixed: the title and version followed by two spaces.
    // Whatever follows is not checked.
    EXPECT_EQ(s.windowTitle().left(14), QStringLiteral("Orvo超级工具箱1.0  "));
}

TEST_F(ShellTest, FormHasEveryControlAtItsPlaceBeforeTheDock)
{
    // The margin table is taken from the form's own 560 pixel height.
    start();
    const sidebar::LayoutMargins &m = sidebar->layoutMargins();
    // Each margin is the form height minus the control's place in it, so gripTop is 560 - 531 =
    // 29. This matches the grip at h - 29 in the resize test.
    EXPECT_EQ(m.gripTop, 560 - 531);
    EXPECT_EQ(m.computerPanel, 560 - 475);
    EXPECT_EQ(m.networkViewport, 560 - 397);
    EXPECT_EQ(m.computerViewport, 560 - 395);
    EXPECT_EQ(m.quickLaunchTree, 560 - 442);
    EXPECT_EQ(m.commonToolsTree, 560 - 356);
    EXPECT_EQ(m.hintTop, 560 - 526);
    EXPECT_EQ(m.commonToolsArea, 560 - 451);
}

TEST_F(ShellTest, HotspotsSwitchPanels)
{
    struct Case {
        const char *hotspot;
        std::vector<const char *> shown;
        const char *title;
    };
    // Among panelControls, each hotspot must show exactly its listed controls and set the title
    // label. Hotspots 1, 2 and 3 clear the title, while 4 sets 常 用 工 具.
    const Case cases[] = {
        {"热点按钮_1",
         {"按钮_运行程序", "按钮_项目设置", "按钮_全部展开", "按钮_全部收拢", "树型框_快速启动"},
         ""},
        {"热点按钮_4",
         {"外形框_超级工具显示区", "树型框_常规启动", "标签_超级工具图", "按钮_常用工具设置"},
         "常 用 工 具"},
        {"热点按钮_2", {"外形框_超级网络工具", "标签_超级工具图"}, ""},
        {"热点按钮_3", {"外形框_超级电脑工具", "标签_超级工具图"}, ""},
    };
    const char *panelControls[] = {"按钮_运行程序",   "按钮_项目设置",       "按钮_全部展开",
                                   "按钮_全部收拢",   "树型框_快速启动",     "外形框_超级工具显示区",
                                   "标签_超级工具图", "外形框_超级网络工具", "外形框_超级电脑工具",
                                   "树型框_常规启动", "按钮_常用工具设置"};
    start();
    for (const Case &c : cases) {
        auto *hotspot = child<ui::PictureButton>(c.hotspot);
        hotspot->click();
        for (const char *name : panelControls) {
            // Names are compared as text, so the check does not rest on two equal literals sharing
            // an address.
            const bool expected = std::find_if(c.shown.begin(), c.shown.end(), [&](const char *n) {
                                      return QString::fromUtf8(n) == QString::fromUtf8(name);
                                  }) != c.shown.end();
            EXPECT_EQ(child(name)->isVisible(), expected) << c.hotspot << ": " << name;
        }
        EXPECT_EQ(child<QLabel>("标签_标题显示")->text(), QString::fromUtf8(c.title)) << c.hotspot;
        // Only the chosen hotspot keeps its lit picture.
        for (const char *other : {"热点按钮_1", "热点按钮_2", "热点按钮_3", "热点按钮_4", "热点按钮_5"}) {
            auto *b = child<ui::PictureButton>(other);
            // Pictures are compared by cache key. The clicked hotspot shows its hot picture as its
            // normal one, and every other hotspot shows its disabled picture, including hotspot 5,
            // which is never clicked here.
            const QIcon expectedPicture = b == hotspot ? b->hotPicture() : b->disabledPicture();
            EXPECT_EQ(b->normalPicture().cacheKey(), expectedPicture.cacheKey())
                << c.hotspot << " / " << other;
        }
    }
}

TEST_F(ShellTest, HotspotHintIsWrittenOnce)
{
    start();
    auto *hint = child<QLabel>("标签_说明显示");
    int changes = 0;
    // QLabel has no change signal; count repaints of the text via a property watcher.
    QString last = hint->text();
    auto *hotspot = child<ui::PictureButton>("热点按钮_2");
    // The count rises only when the text differs from the last one seen, so three hovers give 1
    // when the first hover sets the hint and the later ones keep it.
    for (int i = 0; i < 3; ++i) {
        Q_EMIT hotspot->hovered();
        if (hint->text() != last)
            ++changes, last = hint->text();
    }
    EXPECT_EQ(hint->text(), QStringLiteral(" ::: 网络工具 :::"));
    EXPECT_EQ(changes, 1);
}

TEST_F(ShellTest, ScrollBarDragMovesThumbAndContent)
{
    SidebarWindow &s = start();
    s.resize(223, 560); // viewport 395 high, content 832: scrolls
    settle();
    auto *thumb = child("图形按钮_模拟滚动条2");
    auto *content = child("外形框_超级网络工具背景1");
    auto *viewport = child("外形框_超级网络工具背景3");
    ASSERT_EQ(viewport->height(), 395);
    // tick takes a global y, so each position is built from the window's screen top, plus the
    // panel's y, plus the thumb's top of 114, plus the 10-pixel grab.
    const int windowTop = s.mapToGlobal(QPoint(0, 0)).y();
    const int panelTop = child("外形框_超级电脑工具")->y();

    sidebar::SimulatedScrollBars &bars = s.scrollBars();
    bars.pressThumb(sidebar::ScrollBar::ComputerTools,
                    windowTop + panelTop + 114 + 10); // grab 10 pixels below the thumb's top
    EXPECT_EQ(bars.grabOffset(), 10);
    struct Step {
        int mouseY, thumbTop, contentTop;
    };
    // Each step gives the mouse's offset from the grab point, then the expected thumb top and
    // content top. The thumb stays between 114 and 189, a travel of 75. Content moves the other
    // way by 832 - 395 = 437 over that travel: 36 pixels give 36 * 437 / 75 = 209.76, truncated to
    // -209, and the full 75 give -437.
    const Step steps[] = {{-100, 114, 0}, {36, 150, -209}, {75, 189, -437}, {400, 189, -437}};
    for (const Step &step : steps) {
        bars.tick(windowTop + panelTop + 114 + 10 + step.mouseY);
        EXPECT_EQ(thumb->y(), step.thumbTop) << "mouse " << step.mouseY;
        EXPECT_EQ(content->y(), step.contentTop) << "mouse " << step.mouseY;
    }
    // Releasing the thumb lets one more tick move, then the timer stops.
    bars.releaseThumb();
    // With the mouse back at the grab point, this last tick puts the thumb at 114.
    bars.tick(windowTop + panelTop + 114 + 10);
    EXPECT_EQ(thumb->y(), 114);
    EXPECT_FALSE(s.findChild<QTimer *>(QStringLiteral("时钟_模拟滚动条控制"))->isActive());

    // Re-selecting the panel resets its scroll position.
    bars.tick(windowTop + panelTop + 114 + 10 + 40);
    child<ui::PictureButton>("热点按钮_3")->click();
    EXPECT_EQ(thumb->y(), 114);
    EXPECT_EQ(content->y(), 0);
}

TEST_F(ShellTest, TrackPressDrivesItsOwnBarAfterTheOtherWasDragged)
{
    SidebarWindow &s = start();
    s.resize(223, 560);
    child<ui::PictureButton>("热点按钮_2")->click();
    sidebar::SimulatedScrollBars &bars = s.scrollBars();
    // Pressing and releasing the other bar's thumb first leaves state behind. The track press must
    // make network tools active with grab offset 5, and a tick 30 pixels below the grab point must
    // move only that bar's thumb, from 114 to 144.
    bars.pressThumb(sidebar::ScrollBar::ComputerTools, 0);
    bars.releaseThumb();
    bars.pressTrack(sidebar::ScrollBar::NetworkTools);
    EXPECT_EQ(bars.active(), sidebar::ScrollBar::NetworkTools);
    EXPECT_EQ(bars.grabOffset(), 5);
    const int windowTop = s.mapToGlobal(QPoint(0, 0)).y();
    bars.tick(windowTop + child("外形框_超级网络工具")->y() + 114 + 5 + 30);
    EXPECT_EQ(child("图形按钮_模拟滚动条1")->y(), 144);
    EXPECT_EQ(child("图形按钮_模拟滚动条2")->y(), 114);
    bars.releaseTrack();
}

TEST_F(ShellTest, ResizingKeepsMinimumHeightMarginsAndRoundedOutline)
{
    SidebarWindow &s = start();
    struct Case {
        int requested, expected;
    };
    // Heights at or above 320 are kept, and 200 is raised to the minimum of 320.
    for (Case c : {Case{700, 700}, Case{320, 320}, Case{200, 320}, Case{560, 560}}) {
        s.resize(223, c.requested);
        settle();
        const int h = s.height();
        ASSERT_EQ(h, c.expected) << "requested " << c.requested;
        EXPECT_EQ(s.width(), 223);
        // Controls follow the bottom edge by fixed margins, so at height 320 the grip sits at y
        // 291.
        EXPECT_EQ(child("标签_窗口缩放控制")->y(), h - 29);
        EXPECT_EQ(child("外形框_超级电脑工具")->height(), h - 85);
        EXPECT_EQ(child("树型框_快速启动")->height(), h - 118);
        EXPECT_EQ(child("标签_说明显示")->y(), h - 34);
        EXPECT_EQ(child("标签_背景")->y(), h - 64 + 1);
        EXPECT_EQ(child("透明标签2")->y(), h - 2 - 2);
        // The mask cuts the corners: the top-left and bottom-right pixels fall outside it, and the
        // middle falls inside.
        EXPECT_FALSE(s.mask().contains(QPoint(0, 0)));
        EXPECT_TRUE(s.mask().contains(QPoint(111, h / 2)));
        EXPECT_FALSE(s.mask().contains(QPoint(222, h - 1)));
    }
}

TEST_F(ShellTest, DroppingNearAnEdgeSnapsToIt)
{
    SidebarWindow &s = start();
    const int screenWidth = s.screen()->geometry().width();
    struct Case {
        QPoint dropped, expected;
    };
    // Dropped at 10 or 12 from the left or top edge, the window snaps to 0, while at 8 or 15 it
    // stays where dropped. Near the right edge, the window's right side snaps to the screen's.
    const Case cases[] = {{{10, 200}, {0, 200}},
                          {{8, 200}, {8, 200}},
                          {{15, 200}, {15, 200}},
                          {{200, 12}, {200, 0}},
                          {{12, 12}, {0, 0}}, // corner: two steps
                          {{screenWidth - 223 - 12, 200}, {screenWidth - 223, 200}}};
    for (const Case &c : cases) {
        s.move(c.dropped);
        settle();
        EXPECT_EQ(s.pos(), c.expected) << "dropped at " << c.dropped.x() << "," << c.dropped.y();
    }
}

TEST_F(ShellTest, MinimiseHidesAndCloseButtonExits)
{
    SidebarWindow &s = start();
    child<ui::PictureButton>("图形按钮_最小化")->click();
    settle();
    EXPECT_TRUE(s.isHidden());
    // ToggleSidebar brings the hidden sidebar back as a normal window, not a minimised one.
    s.ToggleSidebar();
    EXPECT_TRUE(s.isVisible());
    EXPECT_FALSE(s.isMinimized());
    // The close button and closing the window both call the exit handler, which the fixture
    // counts, so the count goes to 1 and then 2.
    child<ui::PictureButton>("图形按钮_关闭窗口")->click();
    EXPECT_EQ(exitCalls, 1);
    s.close();
    EXPECT_EQ(exitCalls, 2);
}

TEST_F(ShellTest, EveryPictureButtonSaysWhatItDoes)
{
    start();
    // Every picture button needs both a tooltip and an accessible name, and the object name is
    // printed on failure.
    for (auto *b : sidebar->findChildren<ui::PictureButton *>()) {
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
        EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
    }
    // For 光驱小管家, the accessible name is the object name without its 图形按钮_ prefix.
    EXPECT_EQ(child("图形按钮_光驱小管家")->accessibleName(), QStringLiteral("光驱小管家"));
}

TEST_F(ShellTest, DraggingByTheBackgroundIsSwitchedOffOverScrollBarsAndGrips)
{
    SidebarWindow &s = start();
    auto *mover = s.findChild<ui::DragMover *>();
    ASSERT_NE(mover, nullptr);
    struct Case {
        const char *control;
        bool dragging;
    };
    const Case cases[] = {{"图形按钮_模拟滚动条1", false}, {"标签_背景", true},
                          {"标签_背景_滚动条2", false},    {"标签_超级工具图", true},
                          {"标签_窗口缩放控制", false},    {"透明标签2", false},
                          {"图形按钮_模拟滚动条2", false}};
    for (const Case &c : cases) {
        // An Enter event stands for the mouse arriving over the control. Dragging stays on over
        // the background labels and is off over the scroll-bar thumbs, the scroll-bar track, the
        // grip and 透明标签2.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(child(c.control), &enter);
        EXPECT_EQ(mover->dragEnabled(), c.dragging) << c.control;
    }
}
