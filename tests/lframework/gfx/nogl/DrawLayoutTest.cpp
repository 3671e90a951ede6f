#include <gtest/gtest.h>

#include <vector>

#include "gfx/DrawLayout.h"
#include "gfx/ScreenSizeMgr.h"

namespace {

class DrawLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ScreenSizeMgr::reset(); }
    void TearDown() override { ScreenSizeMgr::reset(); }
};

TEST_F(DrawLayoutTest, ScissorBoxTurnsLogicRectanglesIntoWindowPixels) {
    struct Case {
        Vector ratio, offset;
        float physicalHeight, viewportY;
        Rectangle logic;
        ScissorBox want;
    };
    const Case cases[] = {
        {{2, 2}, {0, 0}, 1920, 0, {10, 20, 100, 50}, {20, 1780, 200, 100}},
        // The viewport's origin moves the box up.
        {{2, 2}, {0, 0}, 1920, 40, {10, 20, 100, 50}, {20, 1820, 200, 100}},
        // The 750 x 1334 fit surface: the logic screen sits 104.5 px up.
        {{1.171875f, 1.171875f}, {0, 89.173333f}, 1334, 0, {0, 0, 640, 960}, {0, 104, 750, 1125}},
        // Side bars: the offset moves x; truncation, not rounding.
        {{2.5f, 2.5f}, {40, 0}, 2048, 0, {0.9f, 10, 100.9f, 20}, {102, 1973, 252, 50}},
    };
    for (const Case& c : cases) {
        ScreenSizeMgr::ASPECT_RATIO = c.ratio;
        ScreenSizeMgr::SCREEN_OFFSET = c.offset;
        ScreenSizeMgr::PHYSICAL_SCREEN = ScreenSizeMgr::SURFACE = Vector{0, c.physicalHeight};
        ScreenSizeMgr::COLLAPSE = Vector{0, c.viewportY};
        const ScissorBox got = scissorBoxFor(c.logic.x, c.logic.y, c.logic.width, c.logic.height);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
    }
}

// Launched on 640 x 960 (one pixel per logic unit), then the window
// changed: the viewport is the drawn area between the bars, and a scissor
// box lands on what is drawn there (y upwards from the drawable's bottom).
TEST_F(DrawLayoutTest, ViewportAndScissorFollowTheDrawnArea) {
    struct Case {
        int w, h;
        ScissorBox viewport;
        ScissorBox scissor;  // of the logic rectangle (10, 20, 100, 50)
    };
    const Case cases[] = {
        {640, 960, {0, 0, 640, 960}, {10, 890, 100, 50}},
        {1000, 960, {180, 0, 640, 960}, {190, 890, 100, 50}},
        // 0.9375 of the size, 200 pixels of bar below and above.
        {600, 1300, {0, 200, 600, 900}, {9, 1034, 93, 46}},
        {1280, 1920, {0, 0, 1280, 1920}, {20, 1780, 200, 100}},
        // An odd pixel left over goes to the bar below.
        {640, 1001, {0, 21, 640, 960}, {10, 911, 100, 50}},
    };
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{640, 960};
    ScreenSizeMgr::updateLogicResolution(640, 960);
    ScreenSizeMgr::updateAspectRatio(AspectModeFit);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ScreenSizeMgr::surfaceChanged(c.w, c.h);
        const ScissorBox v = drawnViewport();
        EXPECT_EQ((std::vector<int>{v.x, v.y, v.width, v.height}),
                  (std::vector<int>{c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height}));
        const ScissorBox s = scissorBoxFor(10, 20, 100, 50);
        EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}),
                  (std::vector<int>{c.scissor.x, c.scissor.y, c.scissor.width, c.scissor.height}));
    }
    // The viewport's origin (COLLAPSE.y) moves both up.
    ScreenSizeMgr::COLLAPSE = Vector{0, 40};
    ScreenSizeMgr::surfaceChanged(1000, 1000);
    EXPECT_EQ(drawnViewport().y, 40);
    EXPECT_EQ(drawnViewport().x, 180);
    EXPECT_EQ(scissorBoxFor(10, 20, 100, 50).y, 40 + 960 - 70);
}

std::vector<TileCell> cells(float tw, float th, float x, float y, float w, float h, float ox, float oy) {
    std::vector<TileCell> out;
    forEachTileCell(tw, th, x, y, w, h, ox, oy, [&](const TileCell& c) { out.push_back(c); });
    return out;
}

void expectCell(const TileCell& c, Rectangle source, Vector at) {
    EXPECT_FLOAT_EQ(c.source.x, source.x);
    EXPECT_FLOAT_EQ(c.source.y, source.y);
    EXPECT_FLOAT_EQ(c.source.width, source.width);
    EXPECT_FLOAT_EQ(c.source.height, source.height);
    EXPECT_FLOAT_EQ(c.at.x, at.x);
    EXPECT_FLOAT_EQ(c.at.y, at.y);
}

TEST(TiledFillTest, ShiftedPatternIsCutAtTheFarEdges) {
    // 32 x 32 tile over 70 x 40 at (100, 200), shifted by (8, 0).
    const std::vector<TileCell> got = cells(32, 32, 100, 200, 70, 40, 8, 0);
    ASSERT_EQ(got.size(), 6u);
    expectCell(got[0], {8, 0, 24, 32}, {100, 200});
    expectCell(got[1], {0, 0, 32, 32}, {124, 200});
    expectCell(got[2], {0, 0, 14, 32}, {156, 200});
    expectCell(got[3], {8, 0, 24, 8}, {100, 232});
    expectCell(got[4], {0, 0, 32, 8}, {124, 232});
    expectCell(got[5], {0, 0, 14, 8}, {156, 232});
}

TEST(TiledFillTest, VerticalShiftStartsInsideTheTile) {
    const std::vector<TileCell> got = cells(32, 32, 0, 0, 32, 40, 0, 10);
    ASSERT_EQ(got.size(), 2u);
    expectCell(got[0], {0, 10, 32, 22}, {0, 0});
    expectCell(got[1], {0, 0, 32, 18}, {0, 22});
}

TEST(TiledFillTest, EmptyAreasAndTilesDrawNothing) {
    EXPECT_TRUE(cells(32, 32, 0, 0, 70, 0, 0, 0).empty());
    EXPECT_TRUE(cells(32, 32, 0, 0, 70, -5, 0, 0).empty());
    EXPECT_TRUE(cells(32, 32, 0, 0, 0, 40, 0, 0).empty());
    // A tile without area would never advance: nothing, and no endless loop.
    EXPECT_TRUE(cells(0, 32, 0, 0, 70, 40, 0, 0).empty());
    EXPECT_TRUE(cells(32, 0, 0, 0, 70, 40, 0, 0).empty());
    EXPECT_TRUE(cells(0, 0, 0, 0, 70, 40, 0, 0).empty());
}

}  // namespace
