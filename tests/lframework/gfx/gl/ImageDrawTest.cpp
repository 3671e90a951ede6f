/*
 * Checks `drawImageQuad` and `drawImageTiled` against a 32 x 32 texture whose first 8 columns are
 * red and the other 24 green, with atlas quad 0 set to the green part. `SetUp` builds that texture
 * with nearest filtering, so pixels sampled near a colour border read back exactly. The tests draw
 * at logic coordinates, read pixels back through `expectPixelAtLogic`, and count the draw calls
 * the fixture records. Index -1 draws the whole picture, and an index of 0 or more draws that
 * atlas quad; `TearDown` releases the texture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/Texture2D.h"
#include "support_gl/GLTestSupport.h"

namespace {

using lftest::Rgba;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

class ImageDrawTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useSurface(1280, 1920);  // two pixels per logic unit
        setUpScreen(640, 960);
        // 32 x 32: columns 0-7 red, 8-31 green.
        std::vector<uint8_t> px(32 * 32 * 4);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Texels are row-major with 4 bytes each, so (x 8, y 1) starts at byte (32 + 8) *
                // 4 = 160.
                uint8_t* p = &px[size_t(y * 32 + x) * 4];
                p[0] = x < 8 ? 255 : 0;
                p[1] = x < 8 ? 0 : 255;
                // The blue byte stays 0 from the vector's zero fill.
                p[3] = 255;
            }
        }
        texture_ = new Texture2D;
        // `initWithData` must hand back the same object; a fatal failure here skips the test body.
        ASSERT_EQ(texture_->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, 32, 32, false, true), texture_);
        // Linear filtering would blend the red and green columns at their border and break the
        // exact colour checks.
        texture_->minFilter = texture_->magFilter = Texture2D::kNearest;
        // The rectangle starts at source x 8 and is 24 wide, so it covers only the green columns.
        const Rectangle greenPart{8, 0, 24, 32};
        texture_->setQuadsCapacity(1);
        texture_->setQuadAt(&greenPart, false, 0);
    }
    void TearDown() override {
        // `texture_` stays null if `SetUp` stopped before allocating it.
        if (texture_) texture_->release();
        GLTest::TearDown();
    }

    Texture2D* texture_ = nullptr;
};

TEST_F(ImageDrawTest, WholePictureAndAtlasQuad) {
    // The whole picture at (100, 100) covers logic x 100 to 132, and its red part covers 100 to
    // 108.
    drawImageQuad(texture_, -1, 100, 100);  // uploads on first draw
    drawImageQuad(texture_, 0, 200, 100);
    ASSERT_TRUE(noGLError());
    EXPECT_EQ(drawCalls().count(), 2u);
    EXPECT_NE(texture_->name, Texture2D::kNoName);
    EXPECT_TRUE(expectPixelAtLogic(102, 110, kRed));
    EXPECT_TRUE(expectPixelAtLogic(120, 130, kGreen));
    // Logic x 133 lies past the picture's right edge at 132.
    EXPECT_TRUE(expectPixelAtLogic(133, 110, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(201, 110, kGreen));  // the quad starts at the green part
    EXPECT_TRUE(expectPixelAtLogic(223, 131, kGreen));
    // The quad drawn at 200 ends at 224, so 225 is background.
    EXPECT_TRUE(expectPixelAtLogic(225, 110, kBlack));  // 24 wide
}

TEST_F(ImageDrawTest, TiledFillShiftsThePatternAndCutsTheLastCells) {
    // 32 x 32 tiles over 70 x 40 at (100, 200), shifted by (8, 0): columns
    // 24, 32 and 14 wide at 100, 124 and 156; rows 32 and 8 high.
    drawImageTiled(texture_, -1, 100, 200, 70, 40, 8, 0);
    ASSERT_TRUE(noGLError());
    // Three columns times two rows give six cells, each drawn with its own call outside batch
    // mode.
    EXPECT_EQ(drawCalls().count(), 6u);
    // Rows cover y 200 to 232 and 232 to 240, so 201 and 230 fall in the first row and 236 in the
    // second.
    for (float y : {201.f, 230.f, 236.f}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(expectPixelAtLogic(101, y, kGreen));  // first column starts at source x 8
        EXPECT_TRUE(expectPixelAtLogic(123, y, kGreen));
        // The second column starts at 124 from source x 0, so 125 is source x 1 (red), 131 is x 7
        // (red) and 133 is x 9 (green).
        EXPECT_TRUE(expectPixelAtLogic(125, y, kRed));    // second column from source x 0
        EXPECT_TRUE(expectPixelAtLogic(131, y, kRed));
        EXPECT_TRUE(expectPixelAtLogic(133, y, kGreen));
        // The third column starts at 156: 157 is source x 1 (red) and 169 is x 13 (green); it is
        // cut at 170.
        EXPECT_TRUE(expectPixelAtLogic(157, y, kRed));    // third column, cut at 14
        EXPECT_TRUE(expectPixelAtLogic(169, y, kGreen));
        EXPECT_TRUE(expectPixelAtLogic(171, y, kBlack));
        EXPECT_TRUE(expectPixelAtLogic(99, y, kBlack));
    }
    EXPECT_TRUE(expectPixelAtLogic(130, 241, kBlack));  // the second row is cut at 8

    // In batch mode the same cells go out in one call.
    setUpScreen(640, 960);
    // Clearing the record means only the batch's own calls are counted.
    drawCalls().clear();
    startBatchSingleTextureDrawing();
    drawImageTiled(texture_, -1, 100, 200, 70, 40, 8, 0);
    finishBatchSingleTextureDrawing();
    ASSERT_TRUE(noGLError());
    ASSERT_EQ(drawCalls().count(), 1u);
    // 36 vertices for six cells is six vertices per cell.
    EXPECT_EQ(drawCalls().last().count, 36);
    EXPECT_TRUE(expectPixelAtLogic(157, 236, kRed));
    EXPECT_TRUE(expectPixelAtLogic(169, 236, kGreen));
}

TEST_F(ImageDrawTest, TiledFillWithAnEmptyTileDrawsNothing) {
    // A zero-width rectangle gives a tile that cannot advance across the fill area.
    const Rectangle empty{0, 0, 0, 32};
    texture_->setQuadsCapacity(2);
    texture_->setQuadAt(&empty, false, 1);
    // Neither the empty tile here nor the null texture on the next line reaches GL.
    drawImageTiled(texture_, 1, 100, 200, 70, 40, 0, 0);
    drawImageTiled(nullptr, -1, 100, 200, 70, 40, 0, 0);
    EXPECT_EQ(drawCalls().count(), 0u);
    EXPECT_TRUE(noGLError());
}

}  // namespace
