// Fallback chains, the glyph cache and the adapter to FontGeneric, over
// scripted glyph fonts.

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "ios/LString.h"
#include "visual/fonts/CachedFont.h"
#include "visual/fonts/CompositeFont.h"
#include "visual/fonts/FontAdapter.h"
#include "visual/fonts/FontTexture2D.h"
#include "visual/text/Text.h"
#include "visual/images/Image.h"

namespace {

using fonttest::ScriptedFont;

// The fixture resets the atlas to scale 1 and 512 pages around each test and drains autoreleased
// fonts and pages; S wraps UTF-8 text in an LString.
class FontChainTest : public ::testing::Test {
protected:
    void SetUp() override { fonttest::setAtlasScale(1.0f, 512); }
    void TearDown() override {
        fonttest::setAtlasScale(1.0f, 512);
        LAutoReleasePool::instance()->performAutorelease();
    }
    static LString* S(const char* s) { return LString::createWithUtf8(s); }
};

TEST_F(FontChainTest, CompositePicksTheFirstFontThatDraws) {
    // The checks below read the numbers as ascender 10, height 14 and line offset 2, with an
    // advance of 8 for 'a' and the space; the fallback's are 16, 20, 5 and 12.
    ScriptedFont* latin = ScriptedFont::make({U'a', U'b', U' '}, 10, 14, 2, 8);
    ScriptedFont* fallback = ScriptedFont::make({U'a', U'\u00E9'}, 16, 20, 5, 12);
    CompositeFont* c = CompositeFont::create();
    c->addFont(latin);
    c->addFont(fallback);
    c->setExtraLineOffset(1.5f);

    EXPECT_EQ(c->getGlyphForChar(U'a').advance, 8);
    EXPECT_EQ(c->getGlyphForChar(U'\u00E9').advance, 12);
    // Each font is asked exactly once: latin draws 'a', so the fallback is only reached for the
    // character latin lacks.
    EXPECT_EQ(latin->glyphCalls, 1);
    EXPECT_EQ(fallback->glyphCalls, 1);
    EXPECT_TRUE(c->canDraw(U'\u00E9'));
    EXPECT_FALSE(c->canDraw(U'z'));
    // Metrics are always the first font's.
    EXPECT_EQ(c->fontHeight(), 14);
    EXPECT_EQ(c->getAscender(), 10);
    EXPECT_EQ(c->getLineOffset(), 2 + 1.5f);
    // Baselines: every font sits on the first font's ascender.
    EXPECT_EQ(latin->extraAscender, 0);
    // The fallback is lowered by its ascender difference, 10 - 16 = -6, so that its baseline meets
    // latin's.
    EXPECT_EQ(fallback->extraAscender, 10 - 16);
    c->setExtraAscender(3);
    EXPECT_EQ(latin->extraAscender, 3);
    // The chain's extra ascender is added on top of each font's own correction: 3 + 10 - 16 = -3.
    EXPECT_EQ(fallback->extraAscender, 3 + 10 - 16);
    // A character nobody draws gets the chain's space (from the latin font).
    const int before = latin->glyphCalls;
    // 'z' is drawn by no font, so the chain answers with the space glyph, which costs latin one
    // more glyph call.
    EXPECT_EQ(c->getGlyphForChar(U'z').advance, 8);
    EXPECT_EQ(latin->glyphCalls, before + 1);
}

TEST_F(FontChainTest, SpacingIsAskedOfTheFontDrawingTheSecondCharacter) {
    ScriptedFont* latin = ScriptedFont::make({U'a'}, 10, 14, 2);
    ScriptedFont* fallback = ScriptedFont::make({U'a', U'\u00E9'}, 16, 20, 5);
    fallback->kerning[{U'a', U'\u00E9'}] = -2.5f;
    latin->kerning[{U'\u00E9', U'a'}] = 1.0f;
    CompositeFont* c = CompositeFont::create();
    c->addFont(latin);
    c->addFont(fallback);
    // The pair is put to the font that draws the second character: the fallback for 'é' and latin
    // for 'a'. A pair ending in a character nobody draws gives 0 and asks no font, as the single
    // recorded call on each font shows.
    EXPECT_EQ(c->getCharOffset(U'a', U'\u00E9'), -2.5f);
    EXPECT_EQ(c->getCharOffset(U'\u00E9', U'a'), 1.0f);
    EXPECT_EQ(c->getCharOffset(U'a', U'q'), 0.0f);
    ASSERT_EQ(fallback->offsetCalls.size(), 1u);
    ASSERT_EQ(latin->offsetCalls.size(), 1u);
}

TEST_F(FontChainTest, AddingAFontRecomputesTheMetrics) {
    ScriptedFont* first = ScriptedFont::make({U'a'}, 10, 14, 2);
    CompositeFont* c = CompositeFont::create();
    c->addFont(first);
    EXPECT_EQ(c->fontHeight(), 14);
    ScriptedFont* second = ScriptedFont::make({U'b'}, 4, 6, 1);
    c->addFont(second);
    EXPECT_EQ(c->fontHeight(), 14);
    // The new font is lowered so its baseline meets the first font's: 10 - 4 = 6.
    EXPECT_EQ(second->extraAscender, 6) << "the new font was prepared too";
}

TEST_F(FontChainTest, NegativeLineOffsetKeepsTheExtraAscender) {
    // A face whose line height is below ascender - descender.
    ScriptedFont* tight = ScriptedFont::make({U'a'}, 10, 14, -2);
    CompositeFont* c = CompositeFont::create();
    c->addFont(tight);
    c->setExtraAscender(5);
    // A negative line offset passes through as is; the extra ascender still reaches the face in
    // exactly one call.
    EXPECT_EQ(c->getLineOffset(), -2);
    EXPECT_EQ(c->fontHeight(), 14);
    EXPECT_EQ(tight->extraAscender, 5);
    EXPECT_EQ(tight->extraAscenderCalls, 1);
}

TEST_F(FontChainTest, ChainsWithoutASpaceAnswerAnEmptyGlyph) {
    CompositeFont* empty = CompositeFont::create();
    EXPECT_EQ(empty->fontHeight(), 0);
    EXPECT_EQ(empty->getLineOffset(), 0);
    // An empty chain answers zero metrics and a glyph with no quad.
    EXPECT_EQ(empty->getGlyphForChar(U'x').quad, -1);
    ScriptedFont* noSpace = ScriptedFont::make({U'a'}, 10, 14, 2);
    CompositeFont* c = CompositeFont::create();
    c->addFont(noSpace);
    Font::Glyph g = c->getGlyphForChar(U'x');
    EXPECT_EQ(g.quad, -1);
    EXPECT_EQ(g.texture, nullptr);
    // 'x' is not drawable and the chain has no space to fall back to, so the inner font is never
    // asked for a glyph.
    EXPECT_EQ(noSpace->glyphCalls, 0);
}

TEST_F(FontChainTest, CachedFontAsksItsInnerFontOncePerCharacter) {
    ScriptedFont* inner = ScriptedFont::make({U'a'}, 10, 14, 2, 7);
    CachedFont* cached = CachedFont::allocAndAutorelease()->init(inner);
    ASSERT_TRUE(cached);
    Font::Glyph g1 = cached->getGlyphForChar(U'a');
    Font::Glyph g2 = cached->getGlyphForChar(U'a');
    EXPECT_EQ(inner->glyphCalls, 1);
    EXPECT_EQ(g1.texture, g2.texture);
    EXPECT_EQ(g1.quad, g2.quad);
    // Undrawable characters are stored too, and then count as drawable.
    EXPECT_FALSE(cached->canDraw(U'q'));
    cached->getGlyphForChar(U'q');
    cached->getGlyphForChar(U'q');
    EXPECT_EQ(inner->glyphCalls, 2);
    EXPECT_TRUE(cached->canDraw(U'q'));
    // The cache keeps its pages alive even when nobody else does.
    cached->retain();
    LAutoReleasePool::instance()->performAutorelease();
    ASSERT_EQ(FontTextureFactory::instance()->pages().back(), g1.texture);
    EXPECT_EQ(g1.texture->texel(g1.texture->regionAt(g1.quad).x, g1.texture->regionAt(g1.quad).y, 0), 255);
    EXPECT_EQ(cached->fontHeight(), 14);
    cached->setExtraAscender(2);
    EXPECT_EQ(inner->extraAscender, 2);
    cached->release();
    // Releasing the cache frees the pages, and the factory drops dead pages from its list.
    EXPECT_TRUE(FontTextureFactory::instance()->pages().empty()) << "the pages died with the cache";
}

TEST_F(FontChainTest, AdapterRegistersPagesInTheOrderMet) {
    // 60 x 100 glyphs: two fit on a 128 page.
    fonttest::setAtlasScale(1.0f, 128);
    std::set<char32_t> chars{U'a', U'b', U'c', U'd', U'e', U' '};
    ScriptedFont* big = ScriptedFont::make(chars, 80, 100, 4, 60);
    FontAdapter* adapter = FontAdapter::create(CachedFont::allocAndAutorelease()->init(big));
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->totalCharmaps(), 0);
    adapter->prepareString(S("ab c\nda"));  // space and line feed are not graphic
    EXPECT_EQ(big->glyphCalls, 4);
    ASSERT_EQ(adapter->totalCharmaps(), 2);
    EXPECT_EQ(adapter->getCharmapIndex(U'a'), 0);
    EXPECT_EQ(adapter->getCharmapIndex(U'd'), 1);
    Image* first = adapter->getCharmap(0);
    ASSERT_TRUE(first);
    EXPECT_NE(first->getTexture(), adapter->getCharmap(1)->getTexture());
    // A texture already registered returns its existing index and adds no charmap.
    EXPECT_EQ(adapter->registerTexture(first->getTexture()), 0);
    EXPECT_EQ(adapter->totalCharmaps(), 2);
    EXPECT_EQ(adapter->getCharmap(2), nullptr);
    // 'b' was the second quad placed on page 0.
    EXPECT_EQ(adapter->getCharQuad(U'b'), 1);
    EXPECT_EQ(adapter->getCharWidth(U'e'), 60);
    // 'e' is a new glyph; page 1 is full, so it opens a third page, which becomes charmap 2.
    EXPECT_EQ(adapter->totalCharmaps(), 3);
    EXPECT_EQ(adapter->fontHeight(), 100);
    EXPECT_EQ(adapter->getLineOffset(), 4);
    EXPECT_TRUE(adapter->requiresSrcAlphaBlending());
    // The charmaps keep their pages after every autorelease is drained.
    adapter->retain();
    LAutoReleasePool::instance()->performAutorelease();
    // The three charmaps still hold their pages after the drain, and releasing the adapter lets
    // them all go.
    EXPECT_EQ(FontTextureFactory::instance()->pages().size(), 3u);
    adapter->release();
    EXPECT_TRUE(FontTextureFactory::instance()->pages().empty());
}

TEST_F(FontChainTest, TextChangesPrepareEveryPageBeforeCharmapsAreCounted) {
    fonttest::setAtlasScale(1.0f, 128);
    ScriptedFont* big = ScriptedFont::make({U'a', U'b', U'c', U'd', U' ', U'.'}, 80, 100, 4, 60);
    FontAdapter* adapter = FontAdapter::create(CachedFont::allocAndAutorelease()->init(big));
    Text* text = Text::createWithFont(adapter, S("ab cd"));
    ASSERT_TRUE(text);
    const int pages = adapter->totalCharmaps();
    for (char32_t c : {U'a', U'b', U'c', U'd'}) EXPECT_LT(adapter->getCharmapIndex(c), pages);
    text->setString(S("dcba"));
    // The same characters in another order hit the cache, so they open no pages and register no
    // charmaps.
    EXPECT_EQ(adapter->totalCharmaps(), pages) << "the same pages, no new charmaps";
    // Another adapter told of the text fetches its graphic characters only,
    // and registers the pages they landed on.
    text->setString(S("ab\ncd a"));
    ScriptedFont* second = ScriptedFont::make({U'a', U'b', U'c', U'd'}, 80, 100, 4, 60);
    FontAdapter* other = FontAdapter::create(CachedFont::allocAndAutorelease()->init(second));
    // Only 'a' to 'd' are fetched, skipping the line feed and the space; four 60-wide glyphs need
    // at least two 128 pages, and exactly one charmap per distinct page is expected.
    other->notifyTextChanged(text, text->getString());
    EXPECT_EQ(second->glyphCalls, 4);
    std::set<Texture2D*> textures;
    for (char32_t c : {U'a', U'b', U'c', U'd'}) textures.insert(other->getCharmap(other->getCharmapIndex(c))->getTexture());
    EXPECT_EQ(other->totalCharmaps(), int(textures.size()));
    EXPECT_GE(other->totalCharmaps(), 2);
}

TEST_F(FontChainTest, StringWidthAddsSpacingBetweenCharacters) {
    ScriptedFont* f = ScriptedFont::make({U'A', U'V', U'x'}, 10, 14, 2, 10);
    f->kerning[{U'A', U'V'}] = -3;
    FontAdapter* adapter = FontAdapter::create(f);
    EXPECT_EQ(adapter->stringWidth(S("")), 0);
    EXPECT_EQ(adapter->stringWidth(nullptr), 0);
    // 10 + 10 with the -3 kerning for A then V gives 17; adding 'x' brings it to 27.
    EXPECT_EQ(adapter->stringWidth(S("AV")), 17);
    EXPECT_EQ(adapter->stringWidth(S("AVx")), 27);
    const char32_t chars[] = {U'A', U'V'};
    // Index 1 is the last of two characters, so there is no following character to space against.
    EXPECT_EQ(adapter->getCharOffset(chars, 1, 2), 0) << "nothing after the last character";
    EXPECT_EQ(FontAdapter::create(nullptr), nullptr);
}

}  // namespace
