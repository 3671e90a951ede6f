// The system font through fontconfig and FreeType.

#include <gtest/gtest.h>

#include <cmath>

#include "FontTestSupport.h"
#include "ios/LString.h"
#include "visual/fonts/FontTTF.h"
#include "visual/fonts/FontTexture2D.h"
#include "visual/fonts/SystemFont2.h"
#include "visual/fonts/linux/SystemFontLinux.h"

namespace {

// Each test starts and ends at scale 1 with 512-texel pages, so a test that raises the scale
// cannot leak it into later tests; draining the autorelease pool frees the fonts and pages made
// with allocAndAutorelease before the next test.
class SystemFontTest : public ::testing::Test {
protected:
    void SetUp() override { fonttest::setAtlasScale(1.0f, 512); }
    void TearDown() override {
        fonttest::setAtlasScale(1.0f, 512);
        LAutoReleasePool::instance()->performAutorelease();
    }
};

TEST_F(SystemFontTest, NameResolvesThroughFontconfig) {
    int index = -1;
    // The resolved path must name the Mono file, and that file's face index must come back as 0.
    EXPECT_NE(SystemFontLinux::findFontFile("DejaVu Sans Mono", &index).find("DejaVuSansMono.ttf"), std::string::npos);
    EXPECT_EQ(index, 0);
    // Unknown names and the empty name still give a usable default face.
    EXPECT_FALSE(SystemFontLinux::findFontFile("No Such Family 12345", &index).empty());
    EXPECT_FALSE(SystemFontLinux::findFontFile("", &index).empty());
}

TEST_F(SystemFontTest, GlyphIsTheCharactersBoxWithItsMargins) {
    SystemFont2* f = SystemFont2::allocAndAutorelease()->init(LString::createWithUtf8("DejaVu Sans"), 20);
    ASSERT_TRUE(f);
    // The region checks below read these as 2 texels left, 2 top, 1 right and 3 bottom, which is
    // why the region is w + 3 wide and h + 5 high.
    f->setBitmapOffsets(2, 2, 1, 3);
    // The same face and size through FreeType directly.
    FTFont* ref = FTFont::allocAndAutorelease()->initWithData(
        nullptr, fonttest::fileData(fonttest::fontPath("DejaVu Sans")), 20, 0);
    ASSERT_TRUE(ref->hasFace());
    // The system font must agree with FreeType on the same file and size: height is ascender minus
    // descender, and the line offset is what the line height adds beyond that height.
    EXPECT_NEAR(f->getAscender(), ref->getAscender(), 0.01);
    EXPECT_NEAR(f->fontHeight(), ref->getAscender() - ref->getDescender(), 0.01);
    EXPECT_NEAR(f->getLineOffset(), ref->getLineHeight() - f->fontHeight(), 0.01);
    EXPECT_EQ(f->getCharOffset(U'A', U'V'), 0);
    EXPECT_TRUE(f->canDraw(U'A'));

    ref->loadGlyph(ref->getGlyphIndexForUnicodeSymbol('A'), false);
    // The box is the advance rounded up to whole texels; for an advance of 13.2, w is 14 and the
    // region is 17 wide.
    const int w = int(std::ceil(ref->advance));
    const int h = int(std::ceil(f->fontHeight()));
    Font::Glyph g = f->getGlyphForChar(U'A');
    ASSERT_GE(g.quad, 0);
    EXPECT_EQ(g.advance, float(w));
    const Atlas::Region r = g.texture->regionAt(g.quad);
    EXPECT_EQ(r.width, w + 3);
    EXPECT_EQ(r.height, h + 5);
    // An offset of -2 starts the quad two texels up and left of the pen, so the margins leave the
    // ink where it would be without them.
    EXPECT_EQ(g.texture->quadOffsets[g.quad].x, -2);
    EXPECT_EQ(g.texture->quadOffsets[g.quad].y, -2);
    // Ink only inside the box, and some of it on the baseline row.
    int ink = 0, outside = 0, baselineInk = 0;
    // The last row above the baseline is the top margin plus the rounded ascender, minus one; an
    // ascender of 18.6 gives 2 + 19 - 1 = 20.
    const int baseline = 2 + int(std::lround(f->getAscender())) - 1;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const int v = g.texture->texel(r.x + x, r.y + y, 0);
            if (!v) continue;
            ++ink;
            // Any ink in the margins, or below or right of the box, counts as outside.
            if (x < 2 || y < 2 || x >= 2 + w || y >= 2 + h) ++outside;
            if (y == baseline) ++baselineInk;
        }
    EXPECT_GT(ink, 30);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(baselineInk, 0);
    // The extra ascender moves later glyphs down.
    f->setExtraAscender(4);
    Font::Glyph moved = f->getGlyphForChar(U'A');
    // The y offset goes from -2 to 2, which is the old offset plus the extra ascender of 4.
    EXPECT_EQ(moved.texture->quadOffsets[moved.quad].y, 2);
}

TEST_F(SystemFontTest, ScaleTwoHalvesAdvancesBack) {
    SystemFont2* one = SystemFont2::allocAndAutorelease()->init(LString::createWithUtf8("DejaVu Sans"), 20);
    const float h1 = one->fontHeight();
    const float a1 = one->getGlyphForChar(U'W').advance;
    // At scale 2, glyphs render at twice the texel resolution on 1024 pages, while metrics and
    // advances stay in logic units.
    fonttest::setAtlasScale(2.0f, 1024);
    SystemFont2* two = SystemFont2::allocAndAutorelease()->init(LString::createWithUtf8("DejaVu Sans"), 20);
    EXPECT_NEAR(two->fontHeight(), h1, 0.05);
    Font::Glyph g = two->getGlyphForChar(U'W');
    ASSERT_GE(g.quad, 0);
    EXPECT_NEAR(g.advance, a1, 1.0);
    // The region is measured in texels, so it is about twice the logic height.
    EXPECT_NEAR(g.texture->regionAt(g.quad).height, 2 * h1, 2.0);
}

}  // namespace
