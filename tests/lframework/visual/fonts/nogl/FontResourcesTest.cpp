// Font resources built by the resource manager: a bitmap font from a
// generated atlas picture and a font collection over a TrueType file, and
// the check of that file when it loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontTestSupport.h"
#include "TestPictures.h"
#include "resources/ResourceMgr.h"
#include "gfx/Texture2D.h"
#include "ios/LString.h"
#include "support/TestDirs.h"
#include "visual/fonts/CachedFont.h"
#include "visual/fonts/CompositeFont.h"
#include "visual/fonts/FontAdapter.h"
#include "visual/fonts/FontTTF.h"
#include "visual/fonts/FontTexture2D.h"
#include "visual/images/Image.h"
#include "visual/fonts/PrerenderedFont.h"
#include "visual/fonts/ShadowFont.h"
#include "visual/fonts/SystemFont2.h"

namespace {

LString* S(const char* s) {
    LString* str = LString::createWithUtf8(s);
    str->retain();  // the test tables live for the process
    return str;
}

enum { kFile = 0, kCollection = 1, kBitmap = 2, kPlainCollection = 3, kCount = 4 };

const float kQuads[] = {0, 0, 10, 16, 10, 0, 12, 16};
const BitmapFontInfo kBitmapInfo = {{0, 0}, 0, 0, 1, 1, 1.7f, 2.9f, 4.5f, 2, kQuads, S("AB"), S("AB,-2,BA,1")};
const TTFaceInfo kFaces[] = {{kFile, 0, 20.0f, 0.5f, S("x")}};
const TTFontInfo kShadowed = {2, 1, 2, 3.0f, 0, 0.75f, S("DejaVu Sans Mono"), 18, kFaces, kFaces + 1};
const TTFontInfo kPlain = {0, 0, 0, 0.0f, 0, 1.0f, nullptr, 0, kFaces, kFaces + 1};

const ResEntry kEntries[kCount] = {
    {S("face.ttf"), RES_TYPE_BINARY, 0, nullptr},
    {S("collection"), RES_TYPE_TTFONT, 0, &kShadowed},
    {S("bitmap.png"), RES_TYPE_BITMAP_FONT, 0, &kBitmapInfo},
    {S("plain"), RES_TYPE_TTFONT, 0, &kPlain},
};
const ResRecord kRecords[kCount] = {{&kEntries[0], 1}, {&kEntries[1], 1}, {&kEntries[2], 1}, {&kEntries[3], 1}};

class FontResourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bundle = lftest::makeTempDir("fontbundle");
        setenv("LF_BUNDLE_DIR", bundle.c_str(), 1);
        lftest::writeFile(bundle + "/face.ttf", lftest::readFile(fonttest::fontPath("DejaVu Sans")));
        testpics::PngLayout png;
        png.width = 22;
        png.height = 16;
        png.rows = testpics::unfilteredRows(testpics::Bytes(22 * 16 * 4, 255), 22 * 4);
        testpics::Bytes bytes = testpics::buildPng(png);
        lftest::writeFile(bundle + "/bitmap.png", std::string(bytes.begin(), bytes.end()));
    }
    void SetUp() override {
        fonttest::setAtlasScale(1.0f, 512);
        mgr = ResourceMgr::create();
        ASSERT_TRUE(mgr);
        mgr->retain();
        mgr->setResList(kRecords, kCount);
        mgr->initLoading();
        for (int id = 0; id < kCount; ++id) mgr->addResourceToLoadQueue(id);
        mgr->loadImmediately(false);
    }
    void TearDown() override {
        LAutoReleasePool::instance()->performAutorelease();
        mgr->release();
        LAutoReleasePool::instance()->performAutorelease();
    }

    static inline std::string bundle;
    ResourceMgr* mgr = nullptr;
};

TEST_F(FontResourcesTest, BitmapFontFromItsAtlasPicture) {
    auto* font = dynamic_cast<PrerenderedFont*>(mgr->getResource(kBitmap));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->quadCount(), 2);
    EXPECT_FLOAT_EQ(font->fontHeight(), 16);
    EXPECT_FLOAT_EQ(font->getCharWidth(U'A'), 10);
    EXPECT_FLOAT_EQ(font->getCharWidth(U'B'), 12);
    EXPECT_FLOAT_EQ(font->getCharWidth(U' '), 4.5f);
    // Offsets truncated to whole numbers; kerning pairs from the list.
    EXPECT_FLOAT_EQ(font->getLineOffset(), 2);
    EXPECT_FLOAT_EQ(font->stringWidth(LString::createWithUtf8("AB")), 10 - 2 + 12);
    EXPECT_FLOAT_EQ(font->stringWidth(LString::createWithUtf8("BA")), 12 + 1 + 10);
    EXPECT_FLOAT_EQ(font->stringWidth(LString::createWithUtf8("AA")), 10 + 1 + 10);
    ASSERT_TRUE(font->getCharmap(0));
    EXPECT_EQ(font->getCharmap(0)->getTexture()->resourceId, kBitmap);
}

TEST_F(FontResourcesTest, CollectionIsAnAdapterOverTheCachedShadowedChain) {
    auto* adapter = dynamic_cast<FontAdapter*>(mgr->getResource(kCollection));
    ASSERT_TRUE(adapter);
    auto* cached = dynamic_cast<CachedFont*>(adapter->getFont());
    ASSERT_TRUE(cached);
    auto* shadow = dynamic_cast<ShadowFont*>(cached->getInner());
    ASSERT_TRUE(shadow);
    auto* chain = dynamic_cast<CompositeFont*>(shadow->getInner());
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->fontCount(), 2);
    auto* face = dynamic_cast<FontTTF*>(chain->fontAt(0));
    ASSERT_TRUE(face);
    EXPECT_TRUE(dynamic_cast<SystemFont2*>(chain->fontAt(1)));
    EXPECT_FLOAT_EQ(face->getCharOffsetValue(), 0.5f);
    EXPECT_TRUE(face->isExcluded(U'x'));
    EXPECT_FLOAT_EQ(chain->getExtraLineOffset(), 3.0f);
    EXPECT_EQ(shadow->mask().right, 1);
    EXPECT_EQ(shadow->mask().bottom, 2);

    // The face reads the font file through the resource manager.
    ASSERT_TRUE(adapter->canDraw(U'A'));
    FTFont* ft = face->face();
    ASSERT_TRUE(ft && ft->hasFace());
    EXPECT_NEAR(adapter->fontHeight(), ft->getAscender() - ft->getDescender(), 0.01);
    EXPECT_NEAR(adapter->getLineOffset(), ft->getLineHeight() - adapter->fontHeight() + 3.0f, 0.01);
    // 'x' is excluded from the face: the system font (monospaced) draws it,
    // as wide as its 'i'.
    const float wx = adapter->getCharWidth(U'x');
    EXPECT_FLOAT_EQ(wx, chain->fontAt(1)->getGlyphForChar(U'i').advance);
    ft->loadGlyph(ft->getGlyphIndexForUnicodeSymbol('x'), false);
    EXPECT_NE(wx, ft->advance);
    // A glyph with margins 2, 2 and the shadow offsets 1, 2 on the far sides.
    ft->loadGlyph(ft->getGlyphIndexForUnicodeSymbol('A'), true);
    const int q = adapter->getCharQuad(U'A');
    ASSERT_GE(q, 0);
    auto* page = dynamic_cast<FontTexture2D*>(adapter->getCharmap(adapter->getCharmapIndex(U'A'))->getTexture());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->regionAt(q).width, ft->bitmapWidth + 3);
    EXPECT_EQ(page->regionAt(q).height, ft->bitmapRows + 4);
    // The shadow reaches below the glyph into the bottom margin.
    const Atlas::Region r = page->regionAt(q);
    int shadowBelow = 0;
    for (int x = 0; x < r.width; ++x) shadowBelow += page->texel(r.x + x, r.y + r.height - 3, 1) > 0;
    EXPECT_GT(shadowBelow, 0);
}

TEST_F(FontResourcesTest, PlainCollectionMeasuresLikeFreeType) {
    auto* adapter = dynamic_cast<FontAdapter*>(mgr->getResource(kPlainCollection));
    ASSERT_TRUE(adapter);
    auto* chain = dynamic_cast<CompositeFont*>(dynamic_cast<CachedFont*>(adapter->getFont())->getInner());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->fontCount(), 1);
    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    const std::string bytes = lftest::readFile(bundle + "/face.ttf");
    ASSERT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face),
              0);
    FT_Set_Char_Size(face, 20 * 64, 0, 72, 72);
    auto advance = [&](char c) {
        FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING);
        return float(face->glyph->linearHoriAdvance) / 65536.0f;
    };
    FT_Vector kern{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'), FT_KERNING_UNFITTED, &kern);
    const float want = advance('A') + 0.5f + float(kern.x) / 64.0f + advance('V');
    EXPECT_NEAR(adapter->stringWidth(LString::createWithUtf8("AV")), want, 0.05);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

// The bytes of the sfnt table tag of a font file: offset and length from
// the table directory; {0, 0} when the file has no such table.
std::pair<size_t, size_t> sfntTable(const std::string& font, const char* tag) {
    auto u32 = [&](size_t at) {
        return size_t(uint8_t(font[at])) << 24 | size_t(uint8_t(font[at + 1])) << 16 |
               size_t(uint8_t(font[at + 2])) << 8 | size_t(uint8_t(font[at + 3]));
    };
    const size_t tables = size_t(uint8_t(font[4])) << 8 | size_t(uint8_t(font[5]));
    for (size_t i = 0; i < tables; ++i)
        if (font.compare(12 + 16 * i, 4, tag) == 0) return {u32(12 + 16 * i + 8), u32(12 + 16 * i + 12)};
    return {0, 0};
}

// The face file of a collection is checked as it loads (on whichever thread
// loads it): a file FreeType cannot open, or whose glyphs do not load, is a
// failed load naming the file; a binary file that no collection uses is
// kept as bytes without a look inside.
TEST(FontFileCheck, FaceFileOfACollectionMustDrawItsGlyphs) {
    const std::string font = lftest::readFile(fonttest::fontPath("DejaVu Sans"));
    ASSERT_GT(font.size(), 1000u);
    // The outlines overwritten: the face still opens (its table directory,
    // character map and metrics are whole), but no glyph loads.
    std::string outlinesLost = font;
    const auto glyf = sfntTable(font, "glyf");
    ASSERT_GT(glyf.second, 0u);
    ASSERT_LE(glyf.first + glyf.second, font.size());
    std::fill(outlinesLost.begin() + long(glyf.first), outlinesLost.begin() + long(glyf.first + glyf.second), '\xff');
    struct Case {
        const char* what;
        std::string bytes;
        bool usable;
    };
    const Case cases[] = {
        {"whole font", font, true},
        {"outlines overwritten", outlinesLost, false},
        {"cut in half", font.substr(0, font.size() / 2), false},
        {"no font at all", std::string(4096, 'x'), false},
    };
    static const TTFaceInfo faces[] = {{0, 0, 20.0f, 0.0f, nullptr}};
    static const TTFontInfo collection = {0, 0, 0, 0.0f, 0, 1.0f, nullptr, 0, faces, faces + 1};
    static const ResEntry entries[] = {
        {S("face.ttf"), RES_TYPE_BINARY, 0, nullptr},
        {S("collection"), RES_TYPE_TTFONT, 0, &collection},
        {S("other.bin"), RES_TYPE_BINARY, 0, nullptr},
    };
    static const ResRecord records[] = {{&entries[0], 1}, {&entries[1], 1}, {&entries[2], 1}};
    const std::string bundle = lftest::makeTempDir("fontcheck");
    setenv("LF_BUNDLE_DIR", bundle.c_str(), 1);
    lftest::writeFile(bundle + "/other.bin", std::string(64, '\xff'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lftest::writeFile(bundle + "/face.ttf", c.bytes);
        ResourceMgr* mgr = ResourceMgr::create();
        ASSERT_TRUE(mgr);
        mgr->setResList(records, 3);
        mgr->initLoading();
        for (int id = 0; id < 3; ++id) mgr->addResourceToLoadQueue(id);
        mgr->loadImmediately(false);
        EXPECT_EQ(mgr->hasResource(0), c.usable);
        EXPECT_TRUE(mgr->hasResource(2));
        ResourceMgr::LoadFailure failure;
        EXPECT_EQ(mgr->firstLoadFailure(&failure), !c.usable);
        if (!c.usable) {
            EXPECT_EQ(failure.id, 0);
            EXPECT_EQ(failure.path, "face.ttf");
        }
        LAutoReleasePool::instance()->performAutorelease();
    }
    unsetenv("LF_BUNDLE_DIR");
}

}  // namespace
