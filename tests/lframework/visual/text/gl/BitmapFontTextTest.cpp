// A text element drawn with a bitmap font: glyph quads of an atlas, the
// font's space width and char offset.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/Texture2D.h"
#include "support_gl/GLTestSupport.h"
#include "visual/fonts/PrerenderedFont.h"
#include "visual/text/Text.h"

namespace {

using lftest::Rgba;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

class BitmapFontTextTest : public lftest::GLTest {};

TEST_F(BitmapFontTextTest, GlyphsSpacesAndOffsetsOfABitmapFont) {
    // The surface has 1280 x 1920 pixels under a 640 x 960 logic screen, so each logic unit covers
    // two pixels and the half-unit probes below land inside a glyph.
    useSurface(1280, 1920);
    setUpScreen(640, 960);
    // "a" red 10 x 20, "b" green 12 x 20, "." blue 4 x 20.
    std::vector<uint8_t> px(64 * 32 * 4, 0);
    // Paints rows 0 to 19 of the columns x0 to x0 + w in the 64-pixel-wide RGBA atlas, four bytes
    // per pixel.
    auto fill = [&](int x0, int w, Rgba c) {
        for (int y = 0; y < 20; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = &px[size_t(y * 64 + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
    };
    fill(0, 10, kRed);
    fill(10, 12, kGreen);
    fill(22, 4, kBlue);
    Texture2D* atlas = new Texture2D;
    ASSERT_EQ(atlas->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, 64, 32, false, true), atlas);
    // Nearest filtering keeps each glyph a solid colour up to its edge, so the probes need no
    // tolerance.
    atlas->minFilter = atlas->magFilter = Texture2D::kNearest;
    const Rectangle quads[] = {{0, 0, 10, 20}, {10, 0, 12, 20}, {22, 0, 4, 20}};
    atlas->setQuadsCapacity(3);
    for (int i = 0; i < 3; ++i) atlas->setQuadAt(&quads[i], false, i);

    PrerenderedFont* font = LAlloc<PrerenderedFont>();
    ASSERT_NE(font->initWithVariableSizeCharscharMapFileKerning(LString::createWithUtf8("ab."), atlas, nullptr),
              nullptr);
    // Char offset 1 and space width 6 give the positions traced below: a 0 to 10, b 11 to 23,
    // space 24 to 30, a 31 to 41.
    font->setCharOffsetLineOffsetSpaceWidth(1, 2, 6);

    // a at 0, b at 11, the space after 11 + 12 + 1, a at 24 + 6 + 1 = 31.
    Text* t = Text::createWithFont(font, LString::createWithUtf8("ab a"));
    EXPECT_FLOAT_EQ(t->getRealWidth(), 41);
    t->setPos(Vector{100, 100});
    t->draw();
    ASSERT_TRUE(noGLError());
    // Every glyph comes from the one atlas, so one draw call is made.
    EXPECT_EQ(drawCalls().count(), 1u);
    struct Probe {
        float x;
        Rgba want;
    };
    // The probes sit at y 110, mid-height of the 20-unit glyphs. The probes at 110.5 and 124 fall
    // in the one-unit char offset gaps, 130 falls in the space, and 141.5 lies past the end.
    const Probe probes[] = {{100.5f, kRed}, {109.5f, kRed}, {110.5f, kBlack}, {111.5f, kGreen},
                            {122.5f, kGreen}, {124, kBlack}, {130, kBlack}, {131.5f, kRed}, {141.5f, kBlack}};
    for (const Probe& p : probes) EXPECT_TRUE(expectPixelAtLogic(p.x, 110, p.want)) << p.x;

    // The autoreleased objects, such as the text and its strings, are freed before the test drops
    // its own references to the font and the atlas.
    LAutoReleasePool::instance()->performAutorelease();
    font->release();
    atlas->release();
}

}  // namespace
