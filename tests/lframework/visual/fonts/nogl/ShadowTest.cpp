// Shadow kernels and their spread into the second channel of a page.

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "visual/fonts/FontTexture2D.h"
#include "visual/fonts/ShadowFont.h"

namespace {

class ShadowTest : public ::testing::Test {
protected:
    void SetUp() override { fonttest::setAtlasScale(1.0f, 512); }
    void TearDown() override {
        fonttest::setAtlasScale(1.0f, 512);
        LAutoReleasePool::instance()->performAutorelease();
    }
};

TEST_F(ShadowTest, KernelStretchesTowardsTheShadowOffsetOnly) {
    struct Case {
        float scale;
        int x, y;
        int left, right, top, bottom;
    } cases[] = {
        {2.0f, 0, 4, -4, 4, -4, 8},   // d = 2 s on the unshadowed sides
        {1.0f, 3, -2, -2, 3, -2, 2},  // negative offset stretches the top
        {1.0f, 0, 0, -2, 2, -2, 2},
        {3.0f, -1, 1, -3, 6, -6, 3},
    };
    fonttest::ScriptedFont* inner = fonttest::ScriptedFont::make({U'a'}, 10, 12, 2);
    for (const Case& c : cases) {
        fonttest::setAtlasScale(c.scale, 1024);
        ShadowFont* f = ShadowFont::allocAndAutorelease()->init(inner, c.x, c.y, 1.0f);
        ASSERT_TRUE(f);
        const ShadowMask& m = f->mask();
        EXPECT_EQ(m.left, c.left) << c.scale << " " << c.x << "," << c.y;
        EXPECT_EQ(m.right, c.right);
        EXPECT_EQ(m.top, c.top);
        EXPECT_EQ(m.bottom, c.bottom);
        EXPECT_EQ(m.columns, c.right - c.left + 1);
    }
}

TEST_F(ShadowTest, MaskIsAnEllipseWithItsRimAtHalfStrength) {
    ShadowMask m(-2, 2, -2, 2, 0.8f);
    EXPECT_FLOAT_EQ(m.at(0, 0), 0.8f);
    EXPECT_FLOAT_EQ(m.at(1, 1), 0.8f);
    EXPECT_FLOAT_EQ(m.at(2, 0), 0.4f);   // on the rim
    EXPECT_FLOAT_EQ(m.at(0, -2), 0.4f);  // on the rim
    EXPECT_FLOAT_EQ(m.at(2, 2), 0.0f);   // outside
    EXPECT_FLOAT_EQ(m.at(3, 0), 0.0f);   // outside the kernel
    // One radius per side: 4 to the right, 1 to the left.
    ShadowMask wide(-1, 4, -1, 1, 1.0f);
    EXPECT_FLOAT_EQ(wide.at(3, 0), 1.0f);
    EXPECT_FLOAT_EQ(wide.at(4, 0), 0.5f);
    EXPECT_FLOAT_EQ(wide.at(-1, 0), 0.5f);
    EXPECT_FLOAT_EQ(wide.at(2, 1), 0.0f);  // 4 + 16 > 16
}

TEST_F(ShadowTest, SpreadStaysInsideTheRegionAndRepeatsHarmlessly) {
    FontTextureFactory::GlyphSlot slot = FontTextureFactory::instance()->addGlyph(0, 0, 12, 10);
    ASSERT_GE(slot.quad, 0);
    FontTexture2D* page = slot.texture;
    const Atlas::Region r = page->regionAt(slot.quad);
    // One inked texel in the middle, one at the left edge.
    const uint8_t mid = 200, edge = 255;
    page->blitToRegion(slot.quad, 6, 5, 1, 1, &mid, 1, 0, 1.0f);
    page->blitToRegion(slot.quad, 0, 5, 1, 1, &edge, 1, 0, 1.0f);
    ShadowMask mask(-2, 2, -2, 2, 0.5f);
    page->needsUpload = 0;
    ShadowFont::spread(Font::Glyph{page, slot.quad, 1.0f}, mask);
    EXPECT_TRUE(page->needsUpload);
    auto shadow = [&](int x, int y) { return int(page->texel(r.x + x, r.y + y, 1)); };
    EXPECT_EQ(shadow(6, 5), 100);
    EXPECT_EQ(shadow(8, 5), 50);  // rim: half of half
    EXPECT_EQ(shadow(7, 6), 100);
    EXPECT_EQ(shadow(8, 7), 0);
    EXPECT_EQ(shadow(3, 5), 0) << "the edge texel's kernel would leave the region: no spread";
    EXPECT_EQ(shadow(1, 5), 0);
    EXPECT_EQ(page->texel(r.x + 6, r.y + 5, 0), 200) << "glyph channel untouched";
    // Nothing outside the region, even around its border.
    for (int y = -1; y <= r.height; ++y)
        for (int x = -1; x <= r.width; ++x)
            if (x < 0 || y < 0 || x >= r.width || y >= r.height) {
                ASSERT_EQ(shadow(x, y), 0) << x << "," << y;
            }
    std::vector<uint8_t> before(page->cpuPixels(), page->cpuPixels() + page->texelWidth() * page->texelHeight() * 2);
    ShadowFont::spread(Font::Glyph{page, slot.quad, 1.0f}, mask);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), page->cpuPixels()));
}

TEST_F(ShadowTest, ShadowFontSpreadsEachGlyphAndForwardsMetrics) {
    fonttest::ScriptedFont* inner = fonttest::ScriptedFont::make({U'a'}, 9, 12, 3, 6);
    ShadowFont* f = ShadowFont::allocAndAutorelease()->init(inner, 2, 2, 1.0f);
    ASSERT_TRUE(f);
    Font::Glyph g = f->getGlyphForChar(U'a');
    ASSERT_GE(g.quad, 0);
    // The scripted glyph is fully inked 6 x 12: the kernel (-2..2) fits
    // around texels 2..3 horizontally, so the shadow is full there.
    const Atlas::Region r = g.texture->regionAt(g.quad);
    EXPECT_EQ(g.texture->texel(r.x + 2, r.y + 6, 1), 255);
    EXPECT_EQ(g.advance, 6);
    EXPECT_TRUE(f->canDraw(U'a'));
    EXPECT_FALSE(f->canDraw(U'b'));
    EXPECT_EQ(f->fontHeight(), 12);
    EXPECT_EQ(f->getAscender(), 9);
    EXPECT_EQ(f->getLineOffset(), 3);
    f->setExtraAscender(4);
    EXPECT_EQ(inner->extraAscender, 4);
    EXPECT_EQ(ShadowFont::allocAndAutorelease()->init(nullptr, 1, 1, 1.0f), nullptr);
}

}  // namespace
