// FreeType faces of the installed DejaVu family: metrics and glyphs
// compared with FreeType itself, margins, kerning, extra ascenders,
// texture scales, fallback chains and broken font files.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "FontTestSupport.h"
#include "ios/LString.h"
#include "visual/fonts/CompositeFont.h"
#include "visual/fonts/FontTTF.h"
#include "visual/fonts/FontTexture2D.h"
#include "visual/fonts/SystemFont2.h"

namespace {

// Ids under which SetUp stores file bytes in the FontFiles table. FontTTF::init takes one of these
// ids, and an id with nothing stored (99 in the broken-file test) stands for a missing file.
constexpr int kSans = 1, kMono = 2, kBroken = 3, kTruncated = 4;

// FreeType at plain 72 dpi, no transform: the reference the font's
// numbers are checked against.
class Reference {
public:
    // Opens a separate FreeType library and face over the same bytes the font under test reads.
    // The char size is 26.6 fixed point at 72 dpi, so 20 pixels becomes 1280 and one point is one
    // pixel. Return codes are not checked.
    Reference(LData* data, float pixels) {
        FT_Init_FreeType(&lib_);
        FT_New_Memory_Face(lib_, data->bytes(), data->length(), 0, &face_);
        FT_Set_Char_Size(face_, FT_F26Dot6(pixels * 64), 0, 72, 72);
    }
    ~Reference() {
        FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }
    // Unhinted advance in pixels.
    float advance(char32_t c) {
        // linearHoriAdvance is 16.16 fixed point and ignores grid fitting, so dividing by 65536
        // gives fractional pixels. For example, 819200 is 12.5 pixels.
        FT_Load_Char(face_, c, FT_LOAD_NO_HINTING);
        return float(face_->glyph->linearHoriAdvance) / 65536.0f;
    }
    float kerning(char32_t a, char32_t b) {
        FT_Vector d{};
        // Unfitted kerning comes in 26.6 units and is divided by 64 into pixels. Both characters
        // go through FT_Get_Char_Index first, so a character the face lacks is looked up as glyph
        // index 0.
        FT_Get_Kerning(face_, FT_Get_Char_Index(face_, a), FT_Get_Char_Index(face_, b), FT_KERNING_UNFITTED, &d);
        return float(d.x) / 64.0f;
    }
    // Size metrics are 26.6 fixed point. The descender is negative, so ascender minus descender is
    // the full span that fontHeight is compared with.
    float ascender() const { return float(face_->size->metrics.ascender) / 64.0f; }
    float descender() const { return float(face_->size->metrics.descender) / 64.0f; }
    float height() const { return float(face_->size->metrics.height) / 64.0f; }
    bool hasKerning() const { return FT_HAS_KERNING(face_); }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
};

class FontTTFTest : public ::testing::Test {
protected:
    // Fails early if the font lookup resolved to another family. Besides the two real files, it
    // registers a 37-byte text blob and the first 4096 bytes of the sans file as unusable inputs.
    void SetUp() override {
        fonttest::setAtlasScale(1.0f, 512);
        sansPath = fonttest::fontPath("DejaVu Sans");
        monoPath = fonttest::fontPath("DejaVu Sans Mono");
        ASSERT_NE(sansPath.find("DejaVuSans.ttf"), std::string::npos) << sansPath;
        ASSERT_NE(monoPath.find("DejaVuSansMono.ttf"), std::string::npos) << monoPath;
        sans = fonttest::fileData(sansPath);
        ASSERT_TRUE(sans);
        files.set(kSans, sans);
        files.set(kMono, fonttest::fileData(monoPath));
        files.set(kBroken, LData::dataWithBytes("this is not a font at all, not at all", 37));
        files.set(kTruncated, LData::dataWithBytes(sans->bytes(), 4096));
    }
    void TearDown() override {
        // Restores the default scale, because some tests switch to scale 2 or to 64-texel pages.
        // Then flushes the autoreleased fonts the test made.
        fonttest::setAtlasScale(1.0f, 512);
        LAutoReleasePool::instance()->performAutorelease();
    }
    // Face index 0. Excluded characters are passed as a UTF-8 string, or null for none.
    FontTTF* make(int id, float size, const char* excluded = nullptr) {
        return FontTTF::allocAndAutorelease()->init(id, size, excluded ? LString::createWithUtf8(excluded) : nullptr,
                                                    0);
    }

    fonttest::FontFiles files;
    std::string sansPath, monoPath;
    LData* sans = nullptr;
};

TEST_F(FontTTFTest, MetricsAndAdvancesMatchFreeType) {
    FontTTF* f = make(kSans, 20);
    Reference ref(sans, 20);
    EXPECT_NEAR(f->getAscender(), ref.ascender(), 0.01);
    EXPECT_NEAR(f->fontHeight(), ref.ascender() - ref.descender(), 0.01);
    // The line offset is FreeType's line height minus the ascender-to-descender span.
    EXPECT_NEAR(f->getLineOffset(), ref.height() - (ref.ascender() - ref.descender()), 0.01);
    EXPECT_GT(f->fontHeight(), 15);
    for (char32_t c : {U'A', U'W', U'i', U'1', U'\u00E9', U'\u0416'}) {
        ASSERT_TRUE(f->canDraw(c));
        Font::Glyph g = f->getGlyphForChar(c);
        ASSERT_GE(g.quad, 0);
        // Advances in 1/64 pixel, unhinted.
        EXPECT_NEAR(g.advance, ref.advance(c), 1.0 / 32) << char(c);
    }
    EXPECT_FALSE(f->canDraw(U'\U0001D49C')) << "DejaVu Sans has no mathematical script letters";
}

TEST_F(FontTTFTest, KerningIsFreeTypesPlusTheCharOffset) {
    FontTTF* f = make(kSans, 20);
    Reference ref(sans, 20);
    ASSERT_TRUE(ref.hasKerning());
    const float av = ref.kerning(U'A', U'V');
    ASSERT_LT(av, -0.5f);
    // With char offset 0 the pair offset is FreeType's kerning alone. After setCharOffset(1.5) it
    // is the same value shifted by exactly 1.5.
    EXPECT_NEAR(f->getCharOffset(U'A', U'V'), av, 0.02);
    f->setCharOffset(1.5f);
    EXPECT_NEAR(f->getCharOffset(U'A', U'V'), av + 1.5f, 0.02);
    // One side without a glyph index: no kerning, the char offset stays.
    EXPECT_FLOAT_EQ(f->getCharOffset(U'A', U'\U0001D49C'), 1.5f);
}

TEST_F(FontTTFTest, GlyphBitmapLandsInsideItsMarginsAtTheBaseline) {
    FontTTF* f = make(kSans, 40);
    // The region comes out 5 texels wider and 6 taller than the bitmap (2 + 3 and 2 + 4). The
    // texel checks below show the bitmap starting 2 texels in from the left and top.
    f->setBitmapOffsets(2, 2, 3, 4);
    Font::Glyph g = f->getGlyphForChar(U'I');
    ASSERT_GE(g.quad, 0);
    FontTexture2D* page = g.texture;
    const Atlas::Region r = page->regionAt(g.quad);
    FTFont* face = f->face();
    ASSERT_TRUE(face && face->hasFace());
    // Rendering (true) makes bitmapWidth, bitmapRows, bitmapLeft and bitmapTop describe the bitmap
    // the atlas holds.
    face->loadGlyph(face->getGlyphIndexForUnicodeSymbol('I'), true);
    EXPECT_EQ(r.width, face->bitmapWidth + 5);
    EXPECT_EQ(r.height, face->bitmapRows + 6);
    // The margins stay empty, the stem is solid.
    for (int x = 0; x < r.width; ++x) {
        EXPECT_EQ(page->texel(r.x + x, r.y, 0), 0);
        EXPECT_EQ(page->texel(r.x + x, r.y + r.height - 1, 0), 0);
    }
    // Column 1 lies inside the 2-texel left margin, so it is empty over the full height.
    for (int y = 0; y < r.height; ++y) EXPECT_EQ(page->texel(r.x + 1, r.y + y, 0), 0);
    EXPECT_EQ(page->texel(r.x + 2 + face->bitmapWidth / 2, r.y + 2 + face->bitmapRows / 2, 0), 255);
    // The quad's offset puts the bitmap top at ascender - top below the line
    // top (the margin before it); the capital I stands on the baseline.
    const Vector off = page->quadOffsets[g.quad];
    EXPECT_EQ(off.x, float(face->bitmapLeft - 2));
    // The ascender minus bitmapTop is truncated to int, then the top margin is subtracted. For
    // example, ascender 37.1 and bitmapTop 29 give 8 - 2 = 6.
    EXPECT_EQ(off.y, float(int(f->getAscender() - face->bitmapTop) - 2));
    EXPECT_NEAR(off.y + 2 + face->bitmapRows, f->getAscender(), 1.0);
}

TEST_F(FontTTFTest, SpaceGetsAOneTexelRegionAndTheFaceAdvance) {
    FontTTF* f = make(kSans, 20);
    Reference ref(sans, 20);
    Font::Glyph g = f->getGlyphForChar(U' ');
    ASSERT_GE(g.quad, 0);
    // A space has no visible bitmap but still gets a real single-texel quad, so its quad index is
    // valid.
    EXPECT_EQ(g.texture->regionAt(g.quad).width, 1);
    EXPECT_EQ(g.texture->regionAt(g.quad).height, 1);
    EXPECT_NEAR(g.advance, ref.advance(U' '), 1.0 / 32);
}

TEST_F(FontTTFTest, ExtraAscenderMovesLaterGlyphsOnly) {
    FontTTF* f = make(kSans, 20);
    Font::Glyph before = f->getGlyphForChar(U'H');
    const float y0 = before.texture->quadOffsets[before.quad].y;
    // After the change the same character yields a quad offset 3 lower, while the earlier quad
    // keeps y0. So the setter leads to new quads rather than editing cached ones.
    f->setExtraAscender(3);
    Font::Glyph after = f->getGlyphForChar(U'H');
    EXPECT_EQ(after.texture->quadOffsets[after.quad].y, y0 + 3);
    EXPECT_EQ(before.texture->quadOffsets[before.quad].y, y0);
    EXPECT_NEAR(f->getAscender(), Reference(sans, 20).ascender(), 0.01) << "the ascender does not include it";
}

TEST_F(FontTTFTest, TextureScaleTwoRendersAtDoubleSizeInLogicUnits) {
    Reference ref(sans, 20);
    // The scale is set before the font is created. The checks then show logical metrics matching
    // the 20-pixel reference, while the face itself works at 40 pixels.
    fonttest::setAtlasScale(2.0f, 1024);
    FontTTF* f = make(kSans, 20);
    Font::Glyph g = f->getGlyphForChar(U'M');
    ASSERT_GE(g.quad, 0);
    EXPECT_NEAR(g.advance, ref.advance(U'M'), 0.05);
    EXPECT_NEAR(f->getAscender(), ref.ascender(), 0.05);
    // The bitmap is 40-pixel sized: the region is about twice the 20-pixel one.
    FTFont* face = f->face();
    face->loadGlyph(face->getGlyphIndexForUnicodeSymbol('M'), true);
    Reference big(sans, 40);
    EXPECT_NEAR(face->advance, big.advance(U'M'), 1.0 / 32);
    EXPECT_EQ(g.texture->regionAt(g.quad).height, face->bitmapRows);
    // The region height in texels equals the 40-pixel bitmap, and the quad rectangle in logical
    // units is half that.
    EXPECT_FLOAT_EQ(g.texture->quadRects[g.quad].height, face->bitmapRows / 2.0f);
}

TEST_F(FontTTFTest, ExcludedCharactersFallThroughToTheNextFont) {
    FontTTF* first = make(kSans, 20, "x\u00E9");
    FontTTF* second = make(kMono, 20);
    EXPECT_FALSE(first->canDraw(U'x'));
    EXPECT_TRUE(first->canDraw(U'y'));
    CompositeFont* c = CompositeFont::create();
    c->addFont(first);
    c->addFont(second);
    Reference mono(fonttest::fileData(monoPath), 20);
    Reference sansRef(sans, 20);
    // 'x' is excluded from the first font, so the composite takes its advance from the mono face.
    // 'y' still comes from the sans face.
    EXPECT_NEAR(c->getGlyphForChar(U'x').advance, mono.advance(U'x'), 1.0 / 32);
    EXPECT_NEAR(c->getGlyphForChar(U'y').advance, sansRef.advance(U'y'), 1.0 / 32);
}

TEST_F(FontTTFTest, FallbackDrawsMissingGlyphsOnTheFirstFontsBaseline) {
    // DejaVu Sans Mono has no Georgian; DejaVu Sans has.
    FontTTF* mono = make(kMono, 20);
    FontTTF* sansFont = make(kSans, 32);
    ASSERT_FALSE(mono->canDraw(U'\u10A0'));
    ASSERT_TRUE(sansFont->canDraw(U'\u10A0'));
    CompositeFont* c = CompositeFont::create();
    c->addFont(mono);
    c->addFont(sansFont);
    // The composite reports the first font's height and ascender, even though the second font is
    // 32 pixels.
    EXPECT_EQ(c->fontHeight(), mono->fontHeight());
    EXPECT_EQ(c->getAscender(), mono->getAscender());
    // Both glyphs' baselines lie the first font's ascender below the top.
    for (auto [font, ch] : {std::pair<FontTTF*, char32_t>{mono, U'H'}, {sansFont, U'\u10A0'}}) {
        Font::Glyph g = c->getGlyphForChar(ch);
        ASSERT_GE(g.quad, 0);
        ASSERT_EQ(g.texture->regionAt(g.quad).height > 1, true);
        FTFont* face = font->face();
        face->loadGlyph(face->getGlyphIndexForUnicodeSymbol(ch), true);
        // bitmapTop is the distance from the baseline up to the bitmap top, so the quad's y offset
        // plus bitmapTop is where the baseline sits in the line. For both fonts it must be within
        // a pixel of the mono ascender.
        const float baseline = g.texture->quadOffsets[g.quad].y + float(face->bitmapTop);
        EXPECT_NEAR(baseline, mono->getAscender(), 1.0) << uint32_t(ch);
    }
    Reference big(sans, 32);
    EXPECT_NEAR(c->getGlyphForChar(U'\u10A0').advance, big.advance(U'\u10A0'), 1.0 / 32);
}

TEST_F(FontTTFTest, BrokenFontFilesFailCleanly) {
    // In all three cases metrics and kerning are zero. The two unusable files still hand out a 1 x
    // 1 placeholder quad, while the missing id hands out none.
    for (int id : {kBroken, kTruncated, 99 /* no data at all */}) {
        FontTTF* f = make(id, 20);
        EXPECT_FALSE(f->canDraw(U'A')) << id;
        EXPECT_EQ(f->fontHeight(), 0);
        EXPECT_EQ(f->getAscender(), 0);
        EXPECT_EQ(f->getCharOffset(U'A', U'V'), 0);
        Font::Glyph g = f->getGlyphForChar(U'A');
        EXPECT_EQ(g.advance, 0);
        if (id == 99) {
            EXPECT_EQ(g.quad, -1);
        } else {
            // The 1 x 1 placeholder.
            ASSERT_GE(g.quad, 0);
            EXPECT_EQ(g.texture->regionAt(g.quad).width, 1);
        }
    }
    // A face index the file does not have.
    FontTTF* f = FontTTF::allocAndAutorelease()->init(kSans, 20, nullptr, 7);
    EXPECT_FALSE(f->canDraw(U'A'));
    // face() still returns an object; only hasFace is false.
    EXPECT_EQ(f->face()->hasFace(), false);
}

TEST_F(FontTTFTest, GlyphLargerThanAPageGetsNoRegion) {
    // Pages of 64 texels cannot hold a 120-pixel 'W'. Both FontTTF and SystemFont2 then return
    // quad -1, and FontTTF also returns a null texture, yet it still reports an advance.
    fonttest::setAtlasScale(1.0f, 64);
    FontTTF* f = make(kSans, 120);
    Font::Glyph g = f->getGlyphForChar(U'W');
    EXPECT_EQ(g.quad, -1);
    EXPECT_EQ(g.texture, nullptr);
    EXPECT_GT(g.advance, 60) << "the advance is still the face's";
    SystemFont2* system = SystemFont2::allocAndAutorelease()->init(LString::createWithUtf8("DejaVu Sans"), 120);
    EXPECT_EQ(system->getGlyphForChar(U'W').quad, -1);
    // Small glyphs still fit.
    EXPECT_GE(make(kSans, 12)->getGlyphForChar(U'W').quad, 0);
}

TEST_F(FontTTFTest, LibraryLivesWhileFacesDo) {
    // The flush releases the faces from earlier tests so no library is current. The retained face
    // keeps the library through a flush, its release ends it, and the next face starts a fresh
    // one.
    LAutoReleasePool::instance()->performAutorelease();
    ASSERT_EQ(FTLibrary::current(), nullptr);
    FontTTF* f = make(kSans, 12);
    f->retain();
    EXPECT_TRUE(f->canDraw(U'A'));
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_NE(FTLibrary::current(), nullptr);
    f->release();
    EXPECT_EQ(FTLibrary::current(), nullptr);
    FontTTF* g = make(kSans, 12);
    EXPECT_TRUE(g->canDraw(U'A')) << "a new library after the old one died";
}

}  // namespace
