/*
 * Tests ScreenSizeMgr, a set of static globals and functions, with fake elements and no window.
 * launch repeats the application's start: physical size, logic resolution, then the aspect mode,
 * which derives ASPECT_RATIO, REVERSE_ASPECT_RATIO, SCREEN_OFFSET and FULL_SCREEN. attach records
 * an element's home position, puts it in one list per flag and moves it against the offset. layOut
 * re-applies the lists for a new physical size, while surfaceChanged after launch keeps that
 * layout and only fits the drawn area between bars. Elements are FakeElement structs reached
 * through an installed ElementAccess, and each test resets the globals and reinstalls the access
 * that was there before.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gfx/ScreenSizeMgr.h"

namespace {

// Stand-in for an element: the manager only holds the pointer and reaches
// the geometry through the installed access.
struct FakeElement {
    // Only these six fields are read or written through FakeAccess. The defaults give zero
    // geometry and scale 1.
    float x = 0, y = 0, width = 0, height = 0, scaleX = 1, scaleY = 1;
};

// The pointer goes only to the manager and comes back to FakeAccess, where it is cast back. It
// also identifies the element in the lists, which is what countInList and detach look for.
BaseElement* asElement(FakeElement* f) { return reinterpret_cast<BaseElement*>(f); }
FakeElement* fake(BaseElement* e) { return reinterpret_cast<FakeElement*>(e); }

// Each override reads or writes the matching FakeElement field, so a test sees what the manager
// did by reading the struct.
struct FakeAccess : ScreenSizeMgr::ElementAccess {
    Vector position(BaseElement* e) override { return Vector{fake(e)->x, fake(e)->y}; }
    void setX(BaseElement* e, float v) override { fake(e)->x = v; }
    void setY(BaseElement* e, float v) override { fake(e)->y = v; }
    float width(BaseElement* e) override { return fake(e)->width; }
    float height(BaseElement* e) override { return fake(e)->height; }
    void setWidth(BaseElement* e, float v) override { fake(e)->width = v; }
    void setHeight(BaseElement* e, float v) override { fake(e)->height = v; }
    void setScaleX(BaseElement* e, float v) override { fake(e)->scaleX = v; }
    void setScaleY(BaseElement* e, float v) override { fake(e)->scaleY = v; }
};

class ScreenSizeMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenSizeMgr::reset();
        // The access is a global setting that outlives the fixture, so the one in force before is
        // kept for TearDown to reinstall.
        previous_ = ScreenSizeMgr::elementAccess();
        ScreenSizeMgr::setElementAccess(&access_);
    }
    void TearDown() override {
        ScreenSizeMgr::reset();
        ScreenSizeMgr::setElementAccess(previous_);
    }
    // The application's launch sequence.
    static void launch(int logicW, int logicH, int pixelW, int pixelH, AspectMode mode) {
        // Order matters: the aspect mode is derived from PHYSICAL_SCREEN and the logic resolution,
        // so both are set first. LogicResolutionAndSurfaceChange shows the resolution alone
        // derives nothing.
        ScreenSizeMgr::PHYSICAL_SCREEN = Vector{float(pixelW), float(pixelH)};
        ScreenSizeMgr::updateLogicResolution(logicW, logicH);
        ScreenSizeMgr::updateAspectRatio(mode);
    }

    FakeAccess access_;
    ScreenSizeMgr::ElementAccess* previous_ = nullptr;
};

// Room for ratios such as 640/750 and the offsets and sizes derived from them.
constexpr float kTol = 1e-3f;

TEST_F(ScreenSizeMgrTest, FitAndFillArithmetic) {
    struct Case {
        int pw, ph;
        int mode;
        Vector ratio, reverse, offset, full;
    };
    // Fit (mode 0) takes the smaller per-axis ratio. For 750 x 1334, 750/640 = 1.171875 against
    // 1334/960 = 1.3896, so the height spans 1334/1.171875 = 1138.35 units, and half the 178.35
    // extra gives an offset of 89.17. For 1536 x 2048 it gives 2.1333: full width 1536/2.1333 =
    // 720, offset (720 - 640)/2 = 40. Fill (mode 1) takes the larger ratio, so the offset goes
    // negative: 2048/2.4 = 853.33, and (853.33 - 960)/2 = -53.33.
    const Case cases[] = {
        {750, 1334, 0, {1.171875f, 1.171875f}, {640.f / 750, 640.f / 750}, {0, 89.17333f}, {640, 1138.3467f}},
        {1536, 2048, 0, {2.133333f, 2.133333f}, {0.46875f, 0.46875f}, {40, 0}, {720, 960}},
        {1536, 2048, 1, {2.4f, 2.4f}, {640.f / 1536, 640.f / 1536}, {0, -53.33333f}, {640, 853.3333f}},
        {750, 1334, 1, {1.389583f, 1.389583f}, {960.f / 1334, 960.f / 1334}, {-50.13493f, 0}, {539.73013f, 960}},
        // Any other mode scales each axis on its own: no offset.
        {1536, 2048, 2, {2.4f, 2.133333f}, {640.f / 1536, 0.46875f}, {0, 0}, {640, 960}},
        {750, 1334, 7, {1.171875f, 1.389583f}, {640.f / 750, 960.f / 1334}, {0, 0}, {640, 960}},
        // Same proportions: nothing to add.
        {1280, 1920, 0, {2, 2}, {0.5f, 0.5f}, {0, 0}, {640, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " mode " << c.mode);
        // Cases relaunch on top of each other without a reset, so launch alone must replace every
        // derived value.
        launch(640, 960, c.pw, c.ph, AspectMode(c.mode));
        EXPECT_EQ(ScreenSizeMgr::CURRENT_ASPECT_MODE, AspectMode(c.mode));
        EXPECT_EQ(ScreenSizeMgr::ORIGINAL_PHYSICAL_SCREEN, (Vector{float(c.pw), float(c.ph)}));
        EXPECT_NEAR(ScreenSizeMgr::ASPECT_RATIO.x, c.ratio.x, kTol);
        EXPECT_NEAR(ScreenSizeMgr::ASPECT_RATIO.y, c.ratio.y, kTol);
        EXPECT_NEAR(ScreenSizeMgr::REVERSE_ASPECT_RATIO.x, c.reverse.x, kTol);
        EXPECT_NEAR(ScreenSizeMgr::REVERSE_ASPECT_RATIO.y, c.reverse.y, kTol);
        EXPECT_NEAR(ScreenSizeMgr::SCREEN_OFFSET.x, c.offset.x, kTol);
        EXPECT_NEAR(ScreenSizeMgr::SCREEN_OFFSET.y, c.offset.y, kTol);
        EXPECT_NEAR(ScreenSizeMgr::FULL_SCREEN.x, c.full.x, kTol);
        EXPECT_NEAR(ScreenSizeMgr::FULL_SCREEN.y, c.full.y, kTol);
        // The two conversions of the input manager and the renderer agree.
        const float px = (100 + ScreenSizeMgr::SCREEN_OFFSET.x) * ScreenSizeMgr::ASPECT_RATIO.x;
        EXPECT_NEAR(px / ScreenSizeMgr::ASPECT_RATIO.x - ScreenSizeMgr::SCREEN_OFFSET.x, 100, kTol);
    }
}

TEST_F(ScreenSizeMgrTest, LogicResolutionAndSurfaceChange) {
    ScreenSizeMgr::updateLogicResolution(640, 960);
    EXPECT_EQ(ScreenSizeMgr::SCREEN, (Vector{640, 960}));
    EXPECT_EQ(ScreenSizeMgr::PORTRAIT_SCREEN, (Vector{640, 960}));
    // Nothing is recomputed by the logic resolution alone.
    EXPECT_EQ(ScreenSizeMgr::ASPECT_RATIO, (Vector{0, 0}));

    ScreenSizeMgr::COLLAPSE = Vector{0, 40};
    // COLLAPSE.y comes off the height (2000 - 40 = 1960), while ORIGINAL_PHYSICAL_SCREEN keeps
    // 2000. The ratios are 1280/640 = 2 and 1960/960 = 2.04, and the smaller one, 2, is taken. The
    // height then spans 980 units, an offset of (980 - 960)/2 = 10.
    ScreenSizeMgr::surfaceChanged(1280, 2000);
    EXPECT_EQ(ScreenSizeMgr::ORIGINAL_PHYSICAL_SCREEN, (Vector{1280, 2000}));
    EXPECT_EQ(ScreenSizeMgr::PHYSICAL_SCREEN, (Vector{1280, 1960}));
    EXPECT_NEAR(ScreenSizeMgr::ASPECT_RATIO.x, 2, kTol);
    EXPECT_NEAR(ScreenSizeMgr::SCREEN_OFFSET.y, 10, kTol);
}

TEST_F(ScreenSizeMgrTest, FullScreenOverlayFollowsANewLayout) {
    launch(640, 960, 750, 1334, AspectModeFit);
    FakeElement overlay;
    // attach places the overlay at the full screen's top-left, (0, -89.17), and gives it
    // FULL_SCREEN's size.
    ScreenSizeMgr::attach(asElement(&overlay), 777);  // LEFT, TOP, full width, full height
    EXPECT_NEAR(overlay.x, 0, kTol);
    EXPECT_NEAR(overlay.y, -89.17333f, kTol);
    EXPECT_NEAR(overlay.width, 640, kTol);
    EXPECT_NEAR(overlay.height, 1138.3467f, kTol);

    // Laying out at the logic size itself gives ratio 1 and no offset, so the overlay fills
    // exactly the logic screen. At 1536 x 2048 it spans the 720-unit full width from -40.
    ScreenSizeMgr::layOut(640, 960);
    EXPECT_NEAR(overlay.x, 0, kTol);
    EXPECT_NEAR(overlay.y, 0, kTol);
    EXPECT_NEAR(overlay.width, 640, kTol);
    EXPECT_NEAR(overlay.height, 960, kTol);

    ScreenSizeMgr::layOut(1536, 2048);
    EXPECT_NEAR(overlay.x, -40, kTol);
    EXPECT_NEAR(overlay.width, 720, kTol);
}

// After launch a new drawable size keeps the layout (and every pinned
// element where it is) and shows the launch surface scaled to fit between
// bars: the drawn area, and the conversions both ways through it.
TEST_F(ScreenSizeMgrTest, ANewDrawableSizeKeepsTheLayoutAndFitsTheLaunchSurfaceBetweenBars) {
    struct Case {
        int w, h;
        Vector origin, size;
        // Logic points and the drawable pixels they are drawn at.
        Vector logic[2], pixel[2];
    };
    // Launched on 640 x 960: one logic unit is one pixel, no offset.
    const Case cases[] = {
        {640, 960, {0, 0}, {640, 960}, {{0, 0}, {320, 480}}, {{0, 0}, {320, 480}}},
        // Wider: the same size, side bars of 180.
        {1000, 960, {180, 0}, {640, 960}, {{0, 0}, {640, 960}}, {{180, 0}, {820, 960}}},
        // Taller: 0.9375 of the size, bars of 200 above and below.
        {600, 1300, {0, 200}, {600, 900}, {{320, 480}, {640, 960}}, {{300, 650}, {600, 1100}}},
        // Twice the size: no bars.
        {1280, 1920, {0, 0}, {1280, 1920}, {{10, 20}, {640, 960}}, {{20, 40}, {1280, 1920}}},
        // Square and small: 0.3125 of the size, side bars of 50.
        {300, 300, {50, 0}, {200, 300}, {{0, 0}, {320, 480}}, {{50, 0}, {150, 150}}},
        // Odd sizes: whole pixels for the drawn area, the odd one in the bar.
        {1001, 961, {180, 0}, {641, 961}, {{0, 0}, {640, 960}}, {{180, 0}, {821, 961}}},
    };
    // Launch with one pixel per logic unit. In each case the drawn scale is the smaller of w/640
    // and h/960. For 600 x 1300 that is 0.9375: 600 x 900, centred 200 down. For 300 x 300 it is
    // 0.3125: 200 x 300, 50 in from the left. For 1001 x 961 it is 961/960: 640.67 wide, rounded
    // to 641, origin (1001 - 641)/2 = 180.
    launch(640, 960, 640, 960, AspectModeFit);
    FakeElement overlay;
    ScreenSizeMgr::attach(asElement(&overlay), 777);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // The new drawable size goes to ORIGINAL_PHYSICAL_SCREEN and SURFACE and moves the drawn
        // area. The launch layout and the pinned overlay stay as they were.
        ScreenSizeMgr::surfaceChanged(c.w, c.h);
        EXPECT_EQ(ScreenSizeMgr::ORIGINAL_PHYSICAL_SCREEN, (Vector{float(c.w), float(c.h)}));
        EXPECT_EQ(ScreenSizeMgr::SURFACE, (Vector{float(c.w), float(c.h)}));
        // The layout stays that of the launch.
        EXPECT_EQ(ScreenSizeMgr::PHYSICAL_SCREEN, (Vector{640, 960}));
        EXPECT_EQ(ScreenSizeMgr::ASPECT_RATIO, (Vector{1, 1}));
        EXPECT_EQ(ScreenSizeMgr::SCREEN_OFFSET, (Vector{0, 0}));
        EXPECT_EQ(ScreenSizeMgr::FULL_SCREEN, (Vector{640, 960}));
        EXPECT_EQ(overlay.x, 0);
        EXPECT_EQ(overlay.y, 0);
        EXPECT_EQ(overlay.width, 640);
        EXPECT_EQ(overlay.height, 960);

        EXPECT_EQ(ScreenSizeMgr::DRAWN_ORIGIN, c.origin);
        EXPECT_NEAR(ScreenSizeMgr::drawnSize().x, c.size.x, kTol);
        EXPECT_NEAR(ScreenSizeMgr::drawnSize().y, c.size.y, kTol);
        for (int i = 0; i < 2; ++i) {
            // Pixel = origin + logic * drawn scale, and pixelToLogic must invert it. For example,
            // (320, 480) * 0.9375 + (0, 200) gives (300, 650).
            const Vector p = ScreenSizeMgr::logicToPixel(c.logic[i]);
            EXPECT_NEAR(p.x, c.pixel[i].x, kTol);
            EXPECT_NEAR(p.y, c.pixel[i].y, kTol);
            const Vector l = ScreenSizeMgr::pixelToLogic(c.pixel[i]);
            EXPECT_NEAR(l.x, c.logic[i].x, kTol);
            EXPECT_NEAR(l.y, c.logic[i].y, kTol);
        }
        // On the bars, and only there; beyond a side without a bar is the
        // picture's.
        const Vector end{c.origin.x + c.size.x, c.origin.y + c.size.y};
        // Half a pixel on either side of each edge: the drawn area includes its origin but not its
        // far edge. A point outside it counts as bar only on a side that has one, meaning origin >
        // 0 before it or end < window size after it.
        EXPECT_FALSE(ScreenSizeMgr::isOnBar(c.origin));
        EXPECT_FALSE(ScreenSizeMgr::isOnBar(Vector{end.x - 0.5f, end.y - 0.5f}));
        EXPECT_EQ(ScreenSizeMgr::isOnBar(Vector{c.origin.x - 0.5f, c.origin.y}), c.origin.x > 0);
        EXPECT_EQ(ScreenSizeMgr::isOnBar(Vector{c.origin.x, c.origin.y - 0.5f}), c.origin.y > 0);
        EXPECT_EQ(ScreenSizeMgr::isOnBar(Vector{end.x, c.origin.y}), end.x < c.w);
        EXPECT_EQ(ScreenSizeMgr::isOnBar(Vector{c.origin.x, end.y}), end.y < c.h);
    }
    // A drawable without area (a minimised window) changes nothing.
    ScreenSizeMgr::surfaceChanged(0, 300);
    // Compared with the last case's origin, (180, 0), which a zero width must leave in place.
    EXPECT_EQ(ScreenSizeMgr::DRAWN_ORIGIN, cases[std::size(cases) - 1].origin);
    // Detached before the stack object goes away, so no list keeps its address.
    ScreenSizeMgr::detach(asElement(&overlay));
}

// A launch surface with bars of its own (a fit layout with extra logic
// space) keeps them, scaled, inside the drawn area.
TEST_F(ScreenSizeMgrTest, ALaunchWithExtraSpaceIsScaledWholeIntoALandscapeWindow) {
    launch(640, 960, 750, 1334, AspectModeFit);  // offset (0, 89.17), full (640, 1138.35)
    ScreenSizeMgr::surfaceChanged(1334, 750);
    // 750 / 1334 of the launch size: 421.66 -> 422 x 750, centred.
    EXPECT_EQ(ScreenSizeMgr::DRAWN_ORIGIN, (Vector{456, 0}));
    EXPECT_NEAR(ScreenSizeMgr::drawnSize().x, 422, kTol);
    EXPECT_NEAR(ScreenSizeMgr::drawnSize().y, 750, kTol);
    // The full screen's corners are the drawn area's.
    const Vector topLeft = ScreenSizeMgr::logicToPixel(Vector{0, -89.17333f});
    const Vector bottomRight = ScreenSizeMgr::logicToPixel(Vector{640, 960 + 89.17333f});
    EXPECT_NEAR(topLeft.x, 456, 0.01f);
    EXPECT_NEAR(topLeft.y, 0, 0.01f);
    EXPECT_NEAR(bottomRight.x, 878, 0.01f);
    EXPECT_NEAR(bottomRight.y, 750, 0.01f);
    // Back on the launch size: exactly the launch's mapping.
    ScreenSizeMgr::surfaceChanged(750, 1334);
    EXPECT_EQ(ScreenSizeMgr::DRAWN_ORIGIN, (Vector{0, 0}));
    EXPECT_EQ(ScreenSizeMgr::DRAWN_SCALE, (Vector{1, 1}));
    EXPECT_EQ(ScreenSizeMgr::drawnRatio(), ScreenSizeMgr::ASPECT_RATIO);
}

TEST_F(ScreenSizeMgrTest, EachFlagAppliesItsRule) {
    launch(640, 960, 1536, 2048, AspectModeFill);  // offset (0, -53.33), full (640, 853.33)
    const float off = -53.333333f;
    struct Case {
        unsigned flags;
        int list;  // the list the element must be in
        FakeElement want;
    };
    // Every element starts at (100, 200), size 320 x 480, scale 1.
    const Case cases[] = {
        {ScreenSizeMgr::LEFT, 0, {100, 200, 320, 480, 1, 1}},
        {ScreenSizeMgr::RIGHT, 1, {100, 200, 320, 480, 1, 1}},
        {ScreenSizeMgr::TOP, 2, {100, 200 - off, 320, 480, 1, 1}},
        {ScreenSizeMgr::BOTTOM, 3, {100, 200 + off, 320, 480, 1, 1}},
        {ScreenSizeMgr::FULL_WIDTH, 4, {100, 200, 640, 480, 1, 1}},
        {ScreenSizeMgr::FULL_HEIGHT, 5, {100, 200, 320, 853.33333f, 1, 1}},
        {ScreenSizeMgr::SCALE_TO_FULL_WIDTH, 6, {100, 200, 320, 480, 1, 1}},
        {ScreenSizeMgr::SCALE_TO_FULL_HEIGHT, 7, {100, 200, 320, 480, 1, 853.33333f / 960}},
        {ScreenSizeMgr::FIT_WIDTH, 8, {100, 200, 320, 480, 2, 1}},
        {ScreenSizeMgr::FIT_HEIGHT, 9, {100, 200, 320, 480, 1, 853.33333f / 480}},
    };
    // Each flag puts the element in its own list, numbered in flag order. TOP moves y by -offset
    // (200 + 53.33) and BOTTOM by +offset. FULL_WIDTH and FULL_HEIGHT set the size from
    // FULL_SCREEN. SCALE_TO_FULL_HEIGHT sets scaleY to 853.33/960, FIT_HEIGHT to 853.33/480 and
    // FIT_WIDTH scaleX to 640/320 = 2. Fill leaves no horizontal offset or extra width, so LEFT,
    // RIGHT and SCALE_TO_FULL_WIDTH leave the element as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        FakeElement e{100, 200, 320, 480, 1, 1};
        ScreenSizeMgr::attach(asElement(&e), c.flags);
        for (int list = 0; list < ScreenSizeMgr::kListCount; ++list)
            EXPECT_EQ(ScreenSizeMgr::countInList(list, asElement(&e)), list == c.list ? 1 : 0) << "list " << list;
        EXPECT_NEAR(e.x, c.want.x, kTol);
        EXPECT_NEAR(e.y, c.want.y, kTol);
        EXPECT_NEAR(e.width, c.want.width, kTol);
        EXPECT_NEAR(e.height, c.want.height, kTol);
        EXPECT_NEAR(e.scaleX, c.want.scaleX, kTol);
        EXPECT_NEAR(e.scaleY, c.want.scaleY, kTol);
        // The next case's element may occupy the same stack slot, so this one must leave every
        // list first.
        ScreenSizeMgr::detach(asElement(&e));
    }

    // On a surface with side bars the horizontal edges move the other way.
    launch(640, 960, 1536, 2048, AspectModeFit);  // offset (40, 0)
    FakeElement left{100, 0, 10, 10, 1, 1};
    FakeElement right{100, 0, 10, 10, 1, 1};
    ScreenSizeMgr::attach(asElement(&left), ScreenSizeMgr::LEFT);
    ScreenSizeMgr::attach(asElement(&right), ScreenSizeMgr::RIGHT);
    // With offset (40, 0), LEFT takes 40 from x (100 to 60) and RIGHT adds it (100 to 140).
    EXPECT_NEAR(left.x, 60, kTol);
    EXPECT_NEAR(right.x, 140, kTol);
    ScreenSizeMgr::detach(asElement(&left));
    ScreenSizeMgr::detach(asElement(&right));
}

TEST_F(ScreenSizeMgrTest, OppositeEdgesAreExclusive) {
    launch(640, 960, 1536, 2048, AspectModeFit);
    FakeElement e{100, 100, 10, 10, 1, 1};
    // Of each opposite pair only LEFT and TOP are applied: lists 0 and 2 only, and x moves by -40
    // once.
    ScreenSizeMgr::attach(asElement(&e), ScreenSizeMgr::LEFT | ScreenSizeMgr::RIGHT | ScreenSizeMgr::TOP |
                                             ScreenSizeMgr::BOTTOM);
    EXPECT_EQ(ScreenSizeMgr::countInList(0, asElement(&e)), 1);
    EXPECT_EQ(ScreenSizeMgr::countInList(1, asElement(&e)), 0);
    EXPECT_EQ(ScreenSizeMgr::countInList(2, asElement(&e)), 1);
    EXPECT_EQ(ScreenSizeMgr::countInList(3, asElement(&e)), 0);
    EXPECT_NEAR(e.x, 60, kTol);
    ScreenSizeMgr::detach(asElement(&e));
}

TEST_F(ScreenSizeMgrTest, CentreFlagsAreRefusedAndLeaveTheLockFree) {
    launch(640, 960, 750, 1334, AspectModeFit);
    // These flag values, alone, together or added to 777, are refused. The element keeps its
    // geometry, gets no home and joins no list.
    for (unsigned flags : {18u, 2u, 16u, 777u | 2u}) {
        SCOPED_TRACE(flags);
        FakeElement e{5, 6, 7, 8, 1, 1};
        ScreenSizeMgr::attach(asElement(&e), flags);
        EXPECT_EQ(e.x, 5);
        EXPECT_EQ(e.y, 6);
        EXPECT_EQ(e.width, 7);
        EXPECT_EQ(e.height, 8);
        EXPECT_FALSE(ScreenSizeMgr::hasHomePosition(asElement(&e)));
        for (int list = 0; list < ScreenSizeMgr::kListCount; ++list)
            EXPECT_EQ(ScreenSizeMgr::countInList(list, asElement(&e)), 0);
        // try_lock succeeds only if the refused attach released the mutex. The attach after the
        // loop then works as usual (TOP moves y to -89.17).
        ASSERT_TRUE(ScreenSizeMgr::screenSizeManagerMutex.try_lock());
        ScreenSizeMgr::screenSizeManagerMutex.unlock();
    }
    FakeElement other{0, 0, 1, 1, 1, 1};
    ScreenSizeMgr::attach(asElement(&other), ScreenSizeMgr::TOP);
    EXPECT_NEAR(other.y, -89.17333f, kTol);
    ScreenSizeMgr::detach(asElement(&other));
}

TEST_F(ScreenSizeMgrTest, HomePositionIsTheFirstOne) {
    launch(640, 960, 1536, 2048, AspectModeFit);  // offset (40, 0)
    FakeElement e{100, 50, 10, 10, 1, 1};
    ScreenSizeMgr::attach(asElement(&e), ScreenSizeMgr::LEFT);
    // The home (100, 50) is recorded here; x shows 100 - 40.
    EXPECT_NEAR(e.x, 60, kTol);
    // A second attach keeps the first home and lists the element twice.
    ScreenSizeMgr::attach(asElement(&e), ScreenSizeMgr::LEFT);
    EXPECT_NEAR(e.x, 60, kTol);
    EXPECT_EQ(ScreenSizeMgr::countInList(0, asElement(&e)), 2);
    ScreenSizeMgr::layOut(640, 960);
    EXPECT_NEAR(e.x, 100, kTol);

    // After a detach the element starts afresh.
    ScreenSizeMgr::detach(asElement(&e));
    EXPECT_EQ(ScreenSizeMgr::countInList(0, asElement(&e)), 0);
    EXPECT_FALSE(ScreenSizeMgr::hasHomePosition(asElement(&e)));
    e.x = 300;
    // With the home gone, x is set to 300 and the layout returns to bars of 40. The new attach
    // records 300 as home and moves the element to 260.
    ScreenSizeMgr::layOut(1536, 2048);
    ScreenSizeMgr::attach(asElement(&e), ScreenSizeMgr::LEFT);
    EXPECT_NEAR(e.x, 260, kTol);
    ScreenSizeMgr::detach(asElement(&e));
}

TEST_F(ScreenSizeMgrTest, DetachedElementNoLongerMoves) {
    launch(640, 960, 750, 1334, AspectModeFit);
    FakeElement kept{0, 0, 0, 0, 1, 1};
    FakeElement freed{0, 0, 0, 0, 1, 1};
    ScreenSizeMgr::attach(asElement(&kept), 777);
    ScreenSizeMgr::attach(asElement(&freed), 777);
    // freed is overwritten after its detach, and layOut must leave it alone. kept, still listed,
    // follows the new bars of 40 and the 720-unit width.
    ScreenSizeMgr::detach(asElement(&freed));
    freed = FakeElement{1, 2, 3, 4, 1, 1};
    ScreenSizeMgr::layOut(1536, 2048);
    EXPECT_EQ(freed.x, 1);
    EXPECT_EQ(freed.y, 2);
    EXPECT_EQ(freed.width, 3);
    EXPECT_EQ(freed.height, 4);
    EXPECT_NEAR(kept.x, -40, kTol);
    EXPECT_NEAR(kept.width, 720, kTol);

    // Never attached: ignored.
    FakeElement stranger;
    // Detaching an element that was never attached does nothing. kept is detached last, so no
    // stack object stays listed.
    ScreenSizeMgr::detach(asElement(&stranger));
    ScreenSizeMgr::detach(asElement(&kept));
}

// Records each callback in order with its element: 'c' for a change, 'd' for a detach.
struct RecordingListener : ScreenSizeMgr::Listener {
    std::vector<std::pair<char, BaseElement*>> events;
    void screenSizeChanged(BaseElement* e) override { events.push_back({'c', e}); }
    void elementDetached(BaseElement* e) override { events.push_back({'d', e}); }
};

TEST_F(ScreenSizeMgrTest, ListenersHearChangesAndTheirDetach) {
    launch(640, 960, 750, 1334, AspectModeFit);
    FakeElement e;
    RecordingListener listener;
    // Set with no attach, the listener hears one change from layOut and one from control. detach
    // sends it elementDetached, and the layOut after that sends nothing.
    ScreenSizeMgr::setListener(asElement(&e), &listener);
    ScreenSizeMgr::layOut(640, 960);
    ScreenSizeMgr::control();
    ScreenSizeMgr::detach(asElement(&e));
    ScreenSizeMgr::layOut(750, 1334);
    const std::vector<std::pair<char, BaseElement*>> want = {
        {'c', asElement(&e)}, {'c', asElement(&e)}, {'d', asElement(&e)}};
    EXPECT_EQ(listener.events, want);
}

// Elements are freed (and detached) on the loader thread while the main
// thread re-applies the lists on a surface change.
TEST_F(ScreenSizeMgrTest, DetachOnAnotherThreadDuringSurfaceChanges) {
    launch(640, 960, 750, 1334, AspectModeFit);
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    // Each round attaches and then detaches 16 fresh elements and frees the vector. Any pointer
    // left in a list would be used after it was freed by the main thread's next layOut.
    std::thread loader([&] {
        while (!go) std::this_thread::yield();
        for (int round = 0; round < 300; ++round) {
            std::vector<FakeElement> batch(16);
            for (auto& f : batch) ScreenSizeMgr::attach(asElement(&f), 777);
            for (auto& f : batch) ScreenSizeMgr::detach(asElement(&f));
        }
        done = true;
    });
    int changes = 0;
    go = true;
    // Runs until the loader has finished and at least 100 layouts have been made, so the threads
    // overlap and layouts continue after the last detach.
    while (!done || changes < 100) {
        ScreenSizeMgr::layOut(changes % 2 ? 750 : 1536, changes % 2 ? 1334 : 2048);
        ++changes;
    }
    loader.join();
    for (int list = 0; list < ScreenSizeMgr::kListCount; ++list) {
        FakeElement probe;
        EXPECT_EQ(ScreenSizeMgr::countInList(list, asElement(&probe)), 0);
    }
    EXPECT_GT(changes, 0);
}

}  // namespace
