// Glyph atlas pages drawn with the font shader under the headless GL
// fixture: the shader's channel arithmetic, a DejaVu Sans glyph at a probed
// place, its shadow, what pages upload as glyphs are added and after a
// context loss.

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "gfx/FontShader.h"
#include "gfx/GLDrawer.h"
#include "gfx/Texture2D.h"
#include "support_gl/GLTestSupport.h"
#include "visual/fonts/CachedFont.h"
#include "visual/fonts/FontTTF.h"
#include "visual/fonts/FontTexture2D.h"
#include "visual/fonts/ShadowFont.h"

namespace {

using lftest::Rgba;

constexpr int kSans = 1;

class FontDrawTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useSurface(400, 400);
        setUpScreen(400, 400);
        // A grey ground, so that both the glyph and its black shadow show.
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        fonttest::setAtlasScale(1.0f, 512);
        files.set(kSans, fonttest::fileData(fonttest::fontPath("DejaVu Sans")));
    }
    void TearDown() override {
        LAutoReleasePool::instance()->performAutorelease();
        GLTest::TearDown();
    }

    // Draws the whole quad of a glyph with the font shader, its top-left at
    // pen + the quad's offset.
    void drawGlyph(FontTexture2D* page, int quad, Vector pen, RGBAColor color) {
        if (page->name == Texture2D::kNoName || page->needsUpload) page->generateGLTexture(false);
        const Rectangle q = page->quadRects[quad];
        const Vector off = page->quadOffsets[quad];
        const float x = pen.x + off.x, y = pen.y + off.y;
        const Vector v[4] = {{x, y}, {x + q.width, y}, {x, y + q.height}, {x + q.width, y + q.height}};
        const Quad2D tc = page->quadTexCoords[quad];
        const Vector t[4] = {tc.tl, tc.tr, tc.bl, tc.br};
        const RGBAColor c[4] = {color, color, color, color};
        drawColoredTexturedPolygonWOBorderWithShader(v, c, t, 4, page->name, DRAW_TRIANGLE_STRIP,
                                                     FontShader::instance());
    }

    fonttest::FontFiles files;
};

TEST_F(FontDrawTest, ShaderDrawsTheGlyphInTheColourOverABlackShadow) {
    FontShader* shader = FontShader::instance();
    ASSERT_TRUE(shader);
    ASSERT_NE(shader->program(), 0);
    EXPECT_TRUE(shader->colorIsAttribute);
    // Four 10 x 10 blocks of (glyph, shadow) coverage.
    struct Block {
        uint8_t glyph, shadow;
        Rgba want;
    } blocks[] = {
        {255, 0, {255, 0, 0, 255}},      // the glyph in red
        {0, 255, {0, 0, 0, 255}},        // the shadow is black
        {128, 128, {159, 32, 32, 255}},  // (0.5, 0, 0, 0.75) over grey
        {0, 0, {128, 128, 128, 255}},    // nothing
    };
    for (int i = 0; i < 4; ++i) {
        FontTextureFactory::GlyphSlot slot = FontTextureFactory::instance()->addGlyph(0, 0, 10, 10);
        ASSERT_GE(slot.quad, 0);
        std::vector<uint8_t> g(100, blocks[i].glyph), s(100, blocks[i].shadow);
        slot.texture->blitToRegion(slot.quad, 0, 0, 10, 10, g.data(), 10, 0, 1.0f);
        slot.texture->blitToRegion(slot.quad, 0, 0, 10, 10, s.data(), 10, 1, 1.0f);
        drawGlyph(slot.texture, slot.quad, Vector{float(20 + 40 * i), 20}, RGBAColor{1, 0, 0, 1});
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(expectPixelAtLogic(25 + 40 * i, 25, blocks[i].want, 3)) << i;
    EXPECT_TRUE(noGLError());
}

TEST_F(FontDrawTest, DejaVuGlyphLandsAtItsPenPosition) {
    FontTTF* font = FontTTF::allocAndAutorelease()->init(kSans, 80, nullptr, 0);
    Font::Glyph g = font->getGlyphForChar(U'I');
    ASSERT_GE(g.quad, 0);
    const Vector pen{100, 120};
    drawGlyph(g.texture, g.quad, pen, RGBAColor{1, 1, 1, 1});
    const Rectangle q = g.texture->quadRects[g.quad];
    const Vector off = g.texture->quadOffsets[g.quad];
    const float stemX = pen.x + off.x + q.width / 2;
    const float baseline = pen.y + font->getAscender();
    const Rgba white{255, 255, 255, 255}, grey{128, 128, 128, 255};
    // The stem runs from the cap height down to the baseline.
    EXPECT_TRUE(expectPixelAtLogic(stemX, baseline - 3, white, 3));
    EXPECT_TRUE(expectPixelAtLogic(stemX, baseline - font->fontHeight() * 0.5f, white, 3));
    EXPECT_TRUE(expectPixelAtLogic(stemX, baseline + 3, grey, 3));
    EXPECT_TRUE(expectPixelAtLogic(stemX, pen.y + 2, grey, 3));
    EXPECT_TRUE(expectPixelAtLogic(pen.x + off.x - 3, baseline - 10, grey, 3));
    EXPECT_TRUE(expectPixelAtLogic(pen.x + off.x + q.width + 3, baseline - 10, grey, 3));
    EXPECT_EQ(drawCalls().count(), 1u);
    EXPECT_TRUE(noGLError());
}

TEST_F(FontDrawTest, ShadowFallsTowardsItsOffset) {
    FontTTF* face = FontTTF::allocAndAutorelease()->init(kSans, 80, nullptr, 0);
    face->setBitmapOffsets(2, 2, 6, 6);
    ShadowFont* font = ShadowFont::allocAndAutorelease()->init(face, 6, 6, 1.0f);
    Font::Glyph g = font->getGlyphForChar(U'I');
    ASSERT_GE(g.quad, 0);
    const Vector pen{100, 120};
    drawGlyph(g.texture, g.quad, pen, RGBAColor{1, 1, 1, 1});
    FTFont* ft = face->face();
    ft->loadGlyph(ft->getGlyphIndexForUnicodeSymbol('I'), true);
    const Vector off = g.texture->quadOffsets[g.quad];
    // The stem's right edge and its bottom, in logic units.
    const float right = pen.x + off.x + 2 + float(ft->bitmapWidth);
    const float bottom = pen.y + off.y + 2 + float(ft->bitmapRows);
    const float midY = pen.y + off.y + 2 + float(ft->bitmapRows) / 2;
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, grey{128, 128, 128, 255};
    EXPECT_TRUE(expectPixelAtLogic(right - 4, midY, white, 3));
    EXPECT_TRUE(expectPixelAtLogic(right + 3, midY, black, 3)) << "shadow to the right";
    EXPECT_TRUE(expectPixelAtLogic(right - 4, bottom + 3, black, 3)) << "shadow below";
    EXPECT_TRUE(expectPixelAtLogic(right + 12, midY, grey, 3));
    EXPECT_TRUE(expectPixelAtLogic(pen.x + off.x - 2, midY, grey, 3)) << "nothing left of the glyph";
    EXPECT_TRUE(noGLError());
}

// What goes to GL when glyphs are added: the page's whole picture once, then
// only the rectangle of each glyph that lands on it later, nothing for a
// glyph the page has already, and the whole picture again after a context
// loss.
TEST_F(FontDrawTest, PagesUploadTheirWholePictureOnceThenOnlyNewGlyphs) {
    std::vector<Texture2D::UploadRecord> uploads;
    Texture2D::setUploadObserver([&](const Texture2D::UploadRecord& r) { uploads.push_back(r); });
    struct Reset {
        ~Reset() { Texture2D::setUploadObserver(nullptr); }
    } reset;

    FontTTF* face = FontTTF::allocAndAutorelease()->init(kSans, 80, nullptr, 0);
    CachedFont* font = CachedFont::allocAndAutorelease()->init(face);
    Font::Glyph first = font->getGlyphForChar(U'I');
    drawGlyph(first.texture, first.quad, Vector{50, 100}, RGBAColor{1, 1, 1, 1});
    EXPECT_FALSE(first.texture->needsUpload);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].whole);
    EXPECT_EQ(uploads[0].width, 512);
    EXPECT_EQ(uploads[0].height, 512);

    // A second glyph on the same, already uploaded page: its rectangle only.
    uploads.clear();
    Font::Glyph second = font->getGlyphForChar(U'l');
    ASSERT_EQ(second.texture, first.texture);
    EXPECT_TRUE(second.texture->needsUpload);
    drawGlyph(second.texture, second.quad, Vector{200, 100}, RGBAColor{0, 1, 0, 1});
    const Atlas::Region region = second.texture->regionAt(second.quad);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_FALSE(uploads[0].whole);
    EXPECT_EQ(uploads[0].name, second.texture->name);
    EXPECT_EQ(uploads[0].x, region.x);
    EXPECT_EQ(uploads[0].y, region.y);
    EXPECT_EQ(uploads[0].width, region.width);
    EXPECT_EQ(uploads[0].height, region.height);
    const Rectangle q = second.texture->quadRects[second.quad];
    const Vector off = second.texture->quadOffsets[second.quad];
    const float x = 200 + off.x + q.width / 2, y = 100 + off.y + q.height / 2;
    EXPECT_TRUE(expectPixelAtLogic(x, y, Rgba{0, 255, 0, 255}, 3));
    // The first glyph is still there (the rectangle replaced nothing else).
    glClear(GL_COLOR_BUFFER_BIT);
    drawGlyph(first.texture, first.quad, Vector{50, 100}, RGBAColor{0, 0, 1, 1});
    const Rectangle q1 = first.texture->quadRects[first.quad];
    const Vector off1 = first.texture->quadOffsets[first.quad];
    EXPECT_TRUE(
        expectPixelAtLogic(50 + off1.x + q1.width / 2, 100 + off1.y + q1.height / 2, Rgba{0, 0, 255, 255}, 3));

    // Glyphs the page holds already: nothing to upload.
    uploads.clear();
    ShadowFont* shadowed = ShadowFont::allocAndAutorelease()->init(face, 2, 2, 1.0f);
    EXPECT_EQ(font->getGlyphForChar(U'I').quad, first.quad);
    drawGlyph(first.texture, first.quad, Vector{50, 100}, RGBAColor{1, 1, 1, 1});
    EXPECT_TRUE(uploads.empty());
    // A shadow spread into a new glyph: that glyph's rectangle again.
    Font::Glyph third = shadowed->getGlyphForChar(U'H');
    ASSERT_EQ(third.texture, first.texture);
    drawGlyph(third.texture, third.quad, Vector{300, 100}, RGBAColor{1, 1, 1, 1});
    const Atlas::Region r3 = third.texture->regionAt(third.quad);
    ASSERT_FALSE(uploads.empty());
    for (const Texture2D::UploadRecord& u : uploads) {
        EXPECT_FALSE(u.whole);
        EXPECT_GE(u.x, r3.x);
        EXPECT_GE(u.y, r3.y);
        EXPECT_LE(u.x + u.width, r3.x + r3.width);
        EXPECT_LE(u.y + u.height, r3.y + r3.height);
    }

    // After a context loss every texture forgets its name; the page comes
    // back whole from its CPU copy.
    Texture2D::rebindStarted();
    while (Texture2D::rebindNext()) {
    }
    EXPECT_EQ(first.texture->name, Texture2D::kNoName);
    uploads.clear();
    glClear(GL_COLOR_BUFFER_BIT);
    drawGlyph(second.texture, second.quad, Vector{200, 100}, RGBAColor{0, 0, 1, 1});
    EXPECT_TRUE(expectPixelAtLogic(x, y, Rgba{0, 0, 255, 255}, 3));
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].whole);
    EXPECT_TRUE(noGLError());
}

}  // namespace
