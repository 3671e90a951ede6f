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
        ScreenSizeMgr::PHYSICAL_SCREEN = Vector{0, c.physicalHeight};
        ScreenSizeMgr::COLLAPSE = Vector{0, c.viewportY};
        const ScissorBox got = scissorBoxFor(c.logic.x, c.logic.y, c.logic.width, c.logic.height);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
    }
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
