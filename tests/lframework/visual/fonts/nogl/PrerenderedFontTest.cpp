// Bitmap fonts over an atlas texture.

#include <gtest/gtest.h>

#include <vector>

#include "gfx/Texture2D.h"
#include "ios/LDictionary.h"
#include "ios/LString.h"
#include "visual/fonts/PrerenderedFont.h"
#include "visual/images/Image.h"

namespace {

LString* S(const char* s) { return LString::createWithUtf8(s); }

class PrerenderedFontTest : public ::testing::Test {
protected:
    // An atlas of one quad per character: quad i is (8 + i) wide, quad 0 is
    // 12 high.
    Texture2D* atlas(int quads) {
        // A 64 x 64 opaque white RGBA backing. Each quad rectangle starts at x = i, so
        // neighbouring quads overlap in the texture.
        std::vector<uint8_t> rgba(64 * 64 * 4, 255);
        Texture2D* t = LAutorelease(new Texture2D);
        t->initWithData(rgba.data(), Texture2DPixelFormat::RGBA8888, 64, 64, false, true);
        t->setQuadsCapacity(quads);
        for (int i = 0; i < quads; ++i) {
            // Every quad but the first is 10 high, so the font height of 12 comes from quad 0
            // alone.
            Rectangle r{float(i), 0, float(8 + i), i == 0 ? 12.0f : 10.0f};
            t->setQuadAt(&r, false, i);
        }
        return t;
    }
    LDictionary* kerning(std::initializer_list<std::pair<const char*, const char*>> pairs) {
        LDictionary* d = LDictionary::create();
        // setObjectforKey takes the value first. The pair's first string, a two-character pair, is
        // the key, and the second is the offset as text.
        for (auto& [k, v] : pairs) d->setObjectforKey(S(v), S(k));
        return d;
    }
    void TearDown() override { LAutoReleasePool::instance()->performAutorelease(); }
};

TEST_F(PrerenderedFontTest, WidthsHeightAndQuads) {
    PrerenderedFont* f =
        PrerenderedFont::allocAndAutorelease()->initWithVariableSizeCharscharMapFileKerning(S("AVxA."), atlas(5),
                                                                                          nullptr);
    ASSERT_TRUE(f);
    // Char offset 2, line offset 3, space width 5. So "AV" measures 8 + 2 + 9 = 19.
    f->setCharOffsetLineOffsetSpaceWidth(2, 3, 5);
    EXPECT_EQ(f->fontHeight(), 12);
    EXPECT_EQ(f->getLineOffset(), 3);
    // 'A' appears at positions 0 and 3 of "AVxA.", and the lookup returns 0. '.' is at position 4
    // and maps to quad 4.
    EXPECT_EQ(f->getCharQuad(U'A'), 0) << "first occurrence wins";
    EXPECT_EQ(f->getCharQuad(U'.'), 4);
    EXPECT_EQ(f->getCharQuad(U'q'), -1);
    EXPECT_EQ(f->getCharWidth(U'V'), 9);
    EXPECT_EQ(f->getCharWidth(U'*'), 0);
    EXPECT_EQ(f->getCharWidth(U'\n'), 0);
    // The plain, no-break and six-per-em spaces have no quad but count as drawable, each with the
    // space width.
    for (char32_t space : {U' ', U'\u00A0', U'\u2006'}) {
        EXPECT_TRUE(f->canDraw(space));
        EXPECT_EQ(f->getCharWidth(space), 5);
    }
    EXPECT_TRUE(f->canDraw(U'x'));
    EXPECT_TRUE(f->canDraw(U'.'));
    EXPECT_FALSE(f->canDraw(U'q'));
    EXPECT_EQ(f->totalCharmaps(), 1);
    EXPECT_EQ(f->getCharmapIndex(U'x'), 0);
    ASSERT_TRUE(f->getCharmap(0));
    EXPECT_EQ(f->getShaderForCharmap(0), nullptr);
    EXPECT_FALSE(f->requiresSrcAlphaBlending());
    EXPECT_EQ(f->stringWidth(S("")), 0);
    EXPECT_EQ(f->stringWidth(S("AV")), 8 + 2 + 9);
}

TEST_F(PrerenderedFontTest, KerningEntriesReplaceTheCharOffset) {
    PrerenderedFont* f = PrerenderedFont::allocAndAutorelease()->initWithVariableSizeCharscharMapFileKerning(
        S("AVx"), atlas(3), kerning({{"AV", "-3"}, {"Vx", "4"}}));
    ASSERT_TRUE(f);
    f->setCharOffsetLineOffsetSpaceWidth(1, 0, 4);
    // The AV entry of -3 is used instead of the char offset 1: 8 - 3 + 9 = 14. "VA" has no entry
    // and gets 9 + 1 + 8 = 18. In "AVx" both pairs come from the dictionary.
    EXPECT_EQ(f->stringWidth(S("AV")), 8 - 3 + 9);
    EXPECT_EQ(f->stringWidth(S("VA")), 9 + 1 + 8);
    EXPECT_EQ(f->stringWidth(S("AVx")), 8 - 3 + 9 + 4 + 10);
    const char32_t chars[] = {U'A', U'V'};
    EXPECT_EQ(f->getCharOffset(chars, 1, 2), 0);
    // An empty dictionary is not kept.
    PrerenderedFont* g = PrerenderedFont::allocAndAutorelease()->initWithVariableSizeCharscharMapFileKerning(
        S("AV"), atlas(2), LDictionary::create());
    EXPECT_EQ(g->getKerning(), nullptr);
}

TEST_F(PrerenderedFontTest, OnlyTheFirstQuadCountCharactersAreLookedAt) {
    // Three quads, four characters: the fourth has no quad.
    PrerenderedFont* f = PrerenderedFont::allocAndAutorelease()->initWithVariableSizeCharscharMapFileKerning(
        S("cbaz"), atlas(3), nullptr);
    ASSERT_TRUE(f);
    // The quad count comes from the atlas (3), not from the four-character string, so 'z' gets no
    // quad.
    EXPECT_EQ(f->quadCount(), 3);
    EXPECT_TRUE(f->canDraw(U'a'));
    EXPECT_TRUE(f->canDraw(U'c'));
    EXPECT_FALSE(f->canDraw(U'z'));
    EXPECT_EQ(f->getCharQuad(U'z'), -1);
    // Without an atlas texture the initializer returns null.
    EXPECT_EQ(PrerenderedFont::allocAndAutorelease()->initWithVariableSizeCharscharMapFileKerning(S("a"), nullptr,
                                                                                                 nullptr),
              nullptr);
}

}  // namespace
