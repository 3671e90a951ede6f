// Pixel probes of the tiled images, the multi-quad drawers, rectangles and
// clipping areas. The surface is 1280 x 1920 over a 640 x 960 logic screen:
// two pixels per logic unit.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/Texture2D.h"
#include "support_gl/GLTestSupport.h"
#include "visual/primitives/ImageMultiDrawer.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/primitives/TiledImage.h"

namespace {

using lftest::Rgba;

// Every expected colour is fully opaque, so a probe matches only where a part was drawn at full
// alpha over the black cleared target.
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kMagenta{255, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kYellow{255, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// Atlas quads of the test texture.
enum : int {
    kLeftCap = 0,    // 20 x 40: columns 0-14 red, 15-19 magenta
    kCentre = 1,     // 10 x 20 green
    kRightCap = 2,   // 30 x 40: columns 0-9 yellow, 10-29 blue
    kWhiteTile = 3,  // 8 x 8 white
    kEmpty = 4,      // no area
};

// The 64 x 64 atlas has nearest filtering, so a probe half a logic unit from a colour border reads
// one texel's colour and not a blend of both.
class PrimitivesDrawTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useSurface(1280, 1920);
        setUpScreen(640, 960);
        // Texels outside the filled areas stay zero, which is transparent black.
        std::vector<uint8_t> px(64 * 64 * 4, 0);
        auto fill = [&](int x0, int y0, int w, int h, Rgba c) {
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x) {
                    uint8_t* p = &px[size_t(y * 64 + x) * 4];
                    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
                }
        };
        // The left cap quad (x 0-19) covers red 0-14 and magenta 15-19; the right cap quad (x
        // 30-59) covers yellow 30-39 and blue 40-59, which are its columns 0-9 and 10-29.
        fill(0, 0, 15, 40, kRed);
        fill(15, 0, 5, 40, kMagenta);
        fill(20, 0, 10, 20, kGreen);
        fill(30, 0, 10, 40, kYellow);
        fill(40, 0, 20, 40, kBlue);
        fill(0, 48, 8, 8, kWhite);
        texture_ = new Texture2D;
        // The fixture holds only this one reference and releases it in TearDown; the assert stops
        // the test if the upload fails.
        ASSERT_EQ(texture_->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, 64, 64, false, true), texture_);
        texture_->minFilter = texture_->magFilter = Texture2D::kNearest;
        // The last rectangle is 0 wide, which gives kEmpty a quad with no area.
        const Rectangle quads[] = {{0, 0, 20, 40}, {20, 0, 10, 20}, {30, 0, 30, 40}, {0, 48, 8, 8}, {8, 48, 0, 8}};
        texture_->setQuadsCapacity(5);
        for (int i = 0; i < 5; ++i) texture_->setQuadAt(&quads[i], false, i);
    }
    void TearDown() override {
        if (texture_) texture_->release();
        LAutoReleasePool::instance()->performAutorelease();
        GLTest::TearDown();
    }

    // Every bar starts at logic (100, 100); setting width afterwards decides how much of the
    // centre is tiled between the caps.
    HorizontallyTiledImage* bar(float width) {
        HorizontallyTiledImage* b = HorizontallyTiledImage::create(texture_, false);
        b->setTileHorizontallyLeftCenterRight(kLeftCap, kCentre, kRightCap);
        b->setPos(Vector{100, 100});
        b->width = width;
        return b;
    }

    Texture2D* texture_ = nullptr;
};

TEST_F(PrimitivesDrawTest, BarKeepsItsCapsAndTilesTheCentreBetween) {
    HorizontallyTiledImage* b = bar(100);
    EXPECT_FLOAT_EQ(b->height, 40);  // the tallest part
    EXPECT_FLOAT_EQ(b->leftOffset, 0);
    EXPECT_FLOAT_EQ(b->centreOffset, 10);  // 20 high, centred on 40
    b->draw();
    ASSERT_TRUE(noGLError());
    struct Probe {
        float x, y;
        Rgba want;
    };
    // Tracing width 100: the left cap spans x 100-120 (red up to 115); the right cap spans 200 -
    // 30 = 170 to 200 (yellow up to 180); the centre tiles 120-170 at y 110-130. Probes sit half a
    // unit inside or outside those edges.
    const Probe probes[] = {
        {100.5f, 120, kRed},     {118, 120, kMagenta}, {125, 105, kBlack},  // centre starts 10 down
        {121, 111, kGreen},      {169, 129, kGreen},   {150, 131, kBlack},  // and is 20 high
        {171, 120, kYellow},     {190, 100.5f, kBlue}, {199.5f, 139.5f, kBlue},
        {200.5f, 120, kBlack},   {99.5f, 120, kBlack},
    };
    for (const Probe& p : probes) EXPECT_TRUE(expectPixelAtLogic(p.x, p.y, p.want)) << p.x << "," << p.y;
}

TEST_F(PrimitivesDrawTest, BarNarrowerThanItsCapsSharesTheWidth) {
    struct Case {
        float width;
        float leftEnd;  // where the cut left cap ends
        Rgba lastLeft;  // colour just before that
    };
    // 40: 20 units of the left cap, then the rightmost 20 of the right cap;
    // 30: 15 and 15.
    const Case cases[] = {{40, 120, kMagenta}, {30, 115, kRed}};
    // For width 40 the cut left cap ends on magenta column 19; for 30 it ends on red column 14.
    // The kept right part is at most 20 columns, so it lies wholly in the cap's blue columns
    // 10-29.
    for (const Case& c : cases) {
        setUpScreen(640, 960);  // clears the target
        bar(c.width)->draw();
        ASSERT_TRUE(noGLError());
        EXPECT_TRUE(expectPixelAtLogic(100.5f, 120, kRed)) << c.width;
        EXPECT_TRUE(expectPixelAtLogic(c.leftEnd - 0.5f, 120, c.lastLeft)) << c.width;
        EXPECT_TRUE(expectPixelAtLogic(c.leftEnd + 0.5f, 120, kBlue)) << c.width;  // no yellow: cut from the left
        EXPECT_TRUE(expectPixelAtLogic(100 + c.width - 0.5f, 139.5f, kBlue)) << c.width;
        EXPECT_TRUE(expectPixelAtLogic(100 + c.width + 0.5f, 120, kBlack)) << c.width;
    }
}

// The column's width comes from its widest part, the 10-wide centre. The 8-high white caps take y
// 100-108 and 192-200, and the green centre tiles the 84 units between them.
TEST_F(PrimitivesDrawTest, VerticalColumnKeepsItsCaps) {
    VerticallyTiledImage* col = VerticallyTiledImage::create(texture_, false);
    col->setTileVerticallyTopCenterBottom(kWhiteTile, kCentre, kWhiteTile);
    EXPECT_FLOAT_EQ(col->width, 10);
    EXPECT_FLOAT_EQ(col->topOffset, 1);  // 8 wide, centred on 10
    col->setPos(Vector{300, 100});
    col->height = 100;
    col->draw();
    ASSERT_TRUE(noGLError());
    EXPECT_TRUE(expectPixelAtLogic(301.5f, 100.5f, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(300.5f, 104, kBlack));  // offset right by 1
    EXPECT_TRUE(expectPixelAtLogic(300.5f, 109, kGreen));  // centre from 108
    EXPECT_TRUE(expectPixelAtLogic(309.5f, 191.5f, kGreen));
    EXPECT_TRUE(expectPixelAtLogic(301.5f, 192.5f, kWhite));  // bottom cap at 192
    EXPECT_TRUE(expectPixelAtLogic(301.5f, 200.5f, kBlack));
}

// A 10 x 20 tile over 25 x 45 needs ceil(25/10) = 3 columns and ceil(45/20) = 3 rows. The last
// column is cut at x 75 and the last row at y 345, which the probes half a unit on either side
// check.
TEST_F(PrimitivesDrawTest, TiledFillCoversExactlyItsRectangleInOneBatchedCall) {
    TiledImage* t = TiledImage::create(texture_, true);
    t->setDrawQuad(kCentre);
    t->setPos(Vector{50, 300});
    t->width = 25;
    t->height = 45;
    t->draw();
    ASSERT_TRUE(noGLError());
    EXPECT_EQ(drawCalls().count(), 1u);
    EXPECT_EQ(drawCalls().last().count, 6 * 9);  // 3 columns x 3 rows, the last ones cut
    const float inside[][2] = {{50.5f, 300.5f}, {74.5f, 344.5f}, {61, 321}, {71, 341}};
    for (auto& p : inside) EXPECT_TRUE(expectPixelAtLogic(p[0], p[1], kGreen));
    const float outside[][2] = {{49.5f, 320}, {75.5f, 320}, {60, 299.5f}, {60, 345.5f}};
    for (auto& p : outside) EXPECT_TRUE(expectPixelAtLogic(p[0], p[1], kBlack));
}

// A tile with no width must not loop; the draw issues no GL call at all.
TEST_F(PrimitivesDrawTest, TiledFillWithoutTileAreaDrawsNothing) {
    TiledImage* t = TiledImage::create(texture_, false);
    t->setDrawQuad(kEmpty);
    t->setSize(Vector{100, 100});
    t->draw();  // would never advance a column
    EXPECT_EQ(drawCalls().count(), 0u);
    EXPECT_TRUE(noGLError());
}

// With capacity 3 and two quads mapped, drawing every slot gives 3 x 6 = 18 indices. The 8-wide
// tiles sit at x 10-18 and 30-38, so x 18.5 falls in the gap between them.
TEST_F(PrimitivesDrawTest, MultiDrawerDrawsAllNoneOrTheFirstQuads) {
    ImageMultiDrawer* d = ImageMultiDrawer::createWithTextureandCapacity(texture_, 3);
    for (int i = 0; i < 2; ++i) d->mapTextureQuadAtXYatIndex(kWhiteTile, 10.0f + 20 * i, 10, i);
    d->draw();  // -1: every slot, the unset third one included (no area)
    ASSERT_EQ(drawCalls().count(), 1u);
    EXPECT_EQ(drawCalls().last().mode, unsigned(GL_TRIANGLES));
    EXPECT_EQ(drawCalls().last().count, 18);
    EXPECT_TRUE(expectPixelAtLogic(10.5f, 10.5f, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(37.5f, 17.5f, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(18.5f, 10.5f, kBlack));

    // Zero quads issues no call, so the count stays at the earlier one; one quad gives 6 indices.
    d->setNumberOfQuadsToDraw(0);
    d->draw();
    EXPECT_EQ(drawCalls().count(), 1u);
    d->setNumberOfQuadsToDraw(1);
    d->draw();
    EXPECT_EQ(drawCalls().last().count, 6);

    // Index 7 is past capacity 3; the drawer grows to exactly index + 1 = 8 slots.
    d->mapTextureQuadAtXYatIndex(kWhiteTile, 0, 0, 7);  // grows
    EXPECT_EQ(d->getCapacity(), 8);
    EXPECT_TRUE(noGLError());
}

// Mapping indices 0-3 on capacity 2 needs the drawer to grow. The draw below starts after the
// first two quads, so x 10 and 20 stay black, while x 30 and 40 take their own colours; slot 4 is
// unmapped and adds nothing.
TEST_F(PrimitivesDrawTest, ColouredMultiDrawerFromAStartIndexUsesEachQuadsColour) {
    ImageMultiDrawerWithColors* d = ImageMultiDrawerWithColors::createWithTextureandCapacity(texture_, 2);
    const RGBAColor colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        d->mapTextureQuadAtXYatIndex(kWhiteTile, 10.0f + 10 * i, 10, i);
        d->setColorAtIndex(colours[i], i);
    }
    d->resizeCapacity(5);
    EXPECT_FLOAT_EQ(d->colorAtIndex(4).g, 1);  // new slots are white
    d->drawNumberOfQuadsStartingFrom(4, 2, false);
    ASSERT_TRUE(noGLError());
    EXPECT_EQ(drawCalls().count(), 1u);
    EXPECT_TRUE(expectPixelAtLogic(11, 11, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(21, 11, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(31, 11, kBlue));
    EXPECT_TRUE(expectPixelAtLogic(41, 11, kYellow));
}

// The rectangle spans x 10-60, so x 60.5 is just past its right edge.
TEST_F(PrimitivesDrawTest, RectangleFilledInItsColourOrOutlined) {
    RectangleElement* r = RectangleElement::create();
    r->rectColor = RGBAColor{1, 0, 0, 1};
    r->setPos(Vector{10, 10});
    r->setSize(Vector{50, 30});
    r->draw();
    EXPECT_TRUE(expectPixelAtLogic(35, 25, kRed));
    EXPECT_TRUE(expectPixelAtLogic(60.5f, 25, kBlack));

    // Outlined, the same rectangle draws only its four corners as a line loop, leaving the inside
    // black.
    r->filled = false;
    r->setPos(Vector{100, 100});
    r->draw();
    ASSERT_TRUE(noGLError());
    EXPECT_EQ(drawCalls().last().mode, unsigned(GL_LINE_LOOP));
    EXPECT_EQ(drawCalls().last().count, 4);
    EXPECT_TRUE(expectPixelAtLogic(125, 115, kBlack));  // hollow

    // The clone must keep the outline flag and the size.
    RectangleElement* copy = static_cast<RectangleElement*>(r->clone(false, false, false));
    EXPECT_FALSE(copy->filled);
    EXPECT_FLOAT_EQ(copy->width, 50);
}

// The child rectangle is far larger than the screen, so whatever is lit shows the clip box
// exactly: logic x 10-110, y 20-70, unscaled by the root's 1.5. The rectangle's colour is never
// set, and it draws white.
TEST_F(PrimitivesDrawTest, ScissorClipsChildrenToItsLogicBoxWhateverTheTransformAbove) {
    BaseElement* root = BaseElement::create();
    root->setSize(Vector{640, 960});
    root->setScale(Vector{1.5f, 1.5f});  // scales the children, not the box
    ScissorElement* clip = ScissorElement::create();
    clip->setPos(Vector{10, 20});
    clip->setSize(Vector{100, 50});
    root->addChild(clip);
    RectangleElement* fillAll = RectangleElement::create();
    fillAll->setPos(Vector{-400, -400});
    fillAll->setSize(Vector{2000, 2000});
    clip->addChild(fillAll);
    root->draw();
    ASSERT_TRUE(noGLError());
    EXPECT_TRUE(expectPixelAtLogic(10.5f, 20.5f, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(109.5f, 69.5f, kWhite));
    const float outside[][2] = {{9.5f, 30}, {110.5f, 30}, {50, 19.5f}, {50, 70.5f}, {300, 300}};
    for (auto& p : outside) EXPECT_TRUE(expectPixelAtLogic(p[0], p[1], kBlack)) << p[0] << "," << p[1];
    // Drawing the clipping area must leave the scissor test switched off afterwards.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace
