// Line breaking, glyph placement, cutting and fitting of the text element
// against a font with known metrics, without a graphics context.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "visual/primitives/ImageMultiDrawer.h"
#include "lframework/visual/text/FakeFont.h"
#include "visual/text/Text.h"

namespace {

using lftest::FakeFont;

LString* str(const char* s) { return LString::createWithUtf8(s); }

std::vector<std::string> linesOf(Text* t) {
    std::vector<std::string> out;
    for (int i = 0; i < t->lineCount(); ++i) out.push_back(t->lineAt(i)->string->asUtf8());
    return out;
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { font = lftest::newFakeFont(); }
    void TearDown() override {
        LAutoReleasePool::instance()->performAutorelease();
        font->release();
    }
    Text* make(const char* s, float width, int align = ANCHOR_LEFT) {
        Text* t = Text::createWithFont(font, nullptr);
        t->setAlignment(align);
        t->setStringandWidth(s ? str(s) : nullptr, width);
        return t;
    }
    // Left edge of quad i of the drawer of charmap m.
    float quadX(Text* t, int m, int i) { return t->drawerAt(m)->vertexQuad(i).tl.x; }
    float quadY(Text* t, int m, int i) { return t->drawerAt(m)->vertexQuad(i).tl.y; }

    FakeFont* font = nullptr;
};

TEST_F(TextLayoutTest, LineBreaking) {
    struct Case {
        const char* text;
        float wrap;
        bool breakAnywhere;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // A space breaks and is dropped from the start of the next line.
        {"aaa bbb", 35, false, {"aaa", "bbb"}},
        // The asterisk is an invisible break opportunity.
        {"aaa*bbb", 35, false, {"aaa", "bbb"}},
        // ... also as the last character: the text before it is kept.
        {"abc*", 100, false, {"abc*"}},
        {"aaa*bbb*", 35, false, {"aaa", "bbb*"}},
        {"aaa bbb", 100, false, {"aaa bbb"}},
        // A trailing line feed adds no empty line; two in a row make one.
        {"abc\n", 100, false, {"abc"}},
        {"ab\n\ncd", 100, false, {"ab", "", "cd"}},
        {"ab\rcd", 100, false, {"ab", "cd"}},
        // A word longer than the line stays whole and overflows it.
        {"aaaaaa bb", 35, false, {"aaaaaa", "bb"}},
        {"aaaaaa", 35, false, {"aaaaaa"}},
        // ... unless breaking anywhere is on: it breaks after the
        // character that overflowed.
        {"aaaaaa", 35, true, {"aaaa", "aa"}},
        // The no-break space never breaks.
        {"aa\u00A0bb", 35, false, {"aa\u00A0bb"}},
        // Trailing spaces stay on the last line.
        {"ab  ", 100, false, {"ab  "}},
        // Spaces after a line feed are dropped from the new line, and the
        // line after them is kept whatever its width.
        {"a\n b", 100, false, {"a", "b"}},
        {"a\n bbbb", 25, false, {"a", "bbbb"}},
        {"aaa bbb ccc", 35, false, {"aaa", "bbb", "ccc"}},
    };
    for (const Case& c : cases) {
        Text* t = Text::createWithFont(font, nullptr);
        t->breakAnywhere = c.breakAnywhere;
        t->setStringandWidth(str(c.text), c.wrap);
        EXPECT_EQ(linesOf(t), c.lines) << c.text << " at " << c.wrap;
    }
}

TEST_F(TextLayoutTest, LineWidthsAndAutomaticWidth) {
    Text* t = make("ab\nabcd", -1);
    EXPECT_FLOAT_EQ(t->getWrapWidth(), 40.1f);  // widest piece between line feeds + 0.1
    EXPECT_FLOAT_EQ(t->width, 40.1f);
    ASSERT_EQ(t->lineCount(), 2);
    EXPECT_FLOAT_EQ(t->lineAt(0)->width, 20);
    EXPECT_FLOAT_EQ(t->lineAt(1)->width, 40);
    EXPECT_FLOAT_EQ(t->getRealWidth(), 40);
    EXPECT_FLOAT_EQ(t->getRealHeight(), 48);
    EXPECT_FLOAT_EQ(t->height, 44);  // (20 + 4) x 2 - 4

    font->charOffset = 1;
    t = make("ab c", -1);
    EXPECT_FLOAT_EQ(t->getWrapWidth(), 10 + 1 + 10 + 1 + 5 + 1 + 10 + 0.1f);
}

TEST_F(TextLayoutTest, AlignmentPlacesEachLineInsideTheWrapWidth) {
    struct Case {
        int align;
        float firstX;
    };
    const Case cases[] = {{ANCHOR_LEFT, 0}, {ANCHOR_HCENTER, 40}, {ANCHOR_RIGHT, 80}, {ANCHOR_TOP, 0}};
    for (const Case& c : cases) {
        Text* t = make("ab\nabcd", 100, c.align);
        ASSERT_EQ(t->getPlacedQuadCount(), 6);
        EXPECT_FLOAT_EQ(quadX(t, 0, 0), c.firstX) << c.align;
        EXPECT_FLOAT_EQ(quadX(t, 0, 1), c.firstX + 10) << c.align;
        // Second line, 40 wide.
        const float second = c.align == ANCHOR_HCENTER ? 30 : c.align == ANCHOR_RIGHT ? 60 : 0;
        EXPECT_FLOAT_EQ(quadX(t, 0, 2), second) << c.align;
        EXPECT_FLOAT_EQ(quadY(t, 0, 2), 24) << c.align;  // one line step down
    }
}

TEST_F(TextLayoutTest, GlyphsGoToTheirCharmapsDrawerAndPositionsAreRounded) {
    font->charOffset = 0.4f;
    Text* t = make("aBcD", 200);
    ASSERT_NE(t->drawerAt(0), nullptr);
    ASSERT_NE(t->drawerAt(1), nullptr);
    EXPECT_EQ(t->drawerAt(0)->getCapacity(), 2);
    EXPECT_EQ(t->drawerAt(1)->getCapacity(), 2);
    EXPECT_FLOAT_EQ(quadX(t, 0, 0), 0);
    EXPECT_FLOAT_EQ(quadX(t, 1, 0), 10);  // 10.4 rounded
    EXPECT_FLOAT_EQ(quadX(t, 0, 1), 21);  // 20.8 rounded
    EXPECT_FLOAT_EQ(quadX(t, 1, 1), 31);  // 31.2 rounded

    t = make("abc", 200);
    EXPECT_EQ(t->drawerAt(1), nullptr);  // no upper-case glyph

    // A character without a quad advances like a space and draws nothing;
    // spaces and breaks place nothing either.
    font->charOffset = 0;
    t = make("a#b *c", 200);
    EXPECT_EQ(t->getPlacedQuadCount(), 3);
    EXPECT_FLOAT_EQ(quadX(t, 0, 1), 15);
    EXPECT_FLOAT_EQ(quadX(t, 0, 2), 30);

    t = make(nullptr, 100);
    EXPECT_EQ(t->getPlacedQuadCount(), 0);
    EXPECT_EQ(t->lineCount(), 0);
}

TEST_F(TextLayoutTest, MaximumHeightCutsTheLastVisibleLineWithThreeDots) {
    struct Case {
        const char* text;
        float wrap;
        std::vector<float> dotsX;  // where the three full stops go on line 2
        int placed;
    };
    const Case cases[] = {
        // Dots and a space fit after the second-to-last character: the last
        // character makes way for them.
        {"aaa\nbbb\nccc", 100, {20, 28, 36}, 3 + 2 + 3},
        // They do not fit: the second-to-last character goes too.
        {"aaa bbb ccc", 35, {10, 18, 26}, 3 + 1 + 3},
    };
    for (const Case& c : cases) {
        Text* t = Text::createWithFont(font, nullptr);
        t->setMaxHeight(50);  // two lines of 24
        t->setStringandWidth(str(c.text), c.wrap);
        ASSERT_EQ(t->lineCount(), 3) << c.text;
        EXPECT_EQ(t->getPlacedQuadCount(), c.placed) << c.text;
        EXPECT_FLOAT_EQ(t->height, 50) << c.text;  // all lines would be 68
        ImageMultiDrawer* d = t->drawerAt(0);
        const int first = c.placed - 3;
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(d->vertexQuad(first + k).tl.x, c.dotsX[size_t(k)]) << c.text;
            EXPECT_FLOAT_EQ(d->vertexQuad(first + k).tl.y, 24) << c.text;
            EXPECT_FLOAT_EQ(d->vertexQuad(first + k).tr.x - d->vertexQuad(first + k).tl.x, 8) << c.text;
        }
    }
}

TEST_F(TextLayoutTest, SingleLineBoxAndClone) {
    Text* t = Text::createWithFont(font, nullptr);
    t->singleLineBox = true;
    t->setString(str("ab"));
    EXPECT_FLOAT_EQ(t->height, 24);
    EXPECT_FLOAT_EQ(t->getVerticalOffset(), 2);

    Text* c = make("ab cd", 30, ANCHOR_RIGHT);
    c->setPos(Vector{7, 9});
    Text* copy = static_cast<Text*>(c->clone(false, false, false));
    EXPECT_EQ(linesOf(copy), linesOf(c));
    EXPECT_EQ(copy->getAlignment(), ANCHOR_RIGHT);
    EXPECT_FLOAT_EQ(copy->x, 7);
    EXPECT_EQ(copy->getFont(), font);
}

TEST_F(TextLayoutTest, FontHearsOfTheTextsLife) {
    Text* t = LAlloc<Text>();
    ASSERT_NE(t->initWithFont(font), nullptr);
    t->setString(str("ab"));
    t->setString(str("cd"));
    t->release();
    EXPECT_EQ(font->created, 1);
    EXPECT_EQ(font->changed, 2);
    EXPECT_EQ(font->deleted, 1);

    Text* none = LAlloc<Text>();
    EXPECT_EQ(none->initWithFont(nullptr), nullptr);
    none->release();
}

TEST_F(TextLayoutTest, ScaleFitting) {
    // Natural width 40.1 into 20.
    Text* t = make("abcd", -1);
    t->scaleToFitWidth(20);
    EXPECT_NEAR(t->scaleX, 20 / 40.1f, 1e-5);

    // Shrinks in steps of 0.05 until two lines fit 30 high (at 0.5, wrap
    // 70), then the width decides: lines of 65 units into 35.
    t = make("aaa bbb ccc ddd", -1);
    t->multilineScaleToFitRect(Vector{35, 30}, 1.0f);
    EXPECT_EQ(t->lineCount(), 2);
    EXPECT_NEAR(t->scaleX, 35.0f / 65.0f, 1e-4);
    EXPECT_FLOAT_EQ(t->scaleX, t->scaleY);
    EXPECT_LE(t->getRealWidth() * t->scaleX, 35.001f);

    // Already fitting: scale 1.
    t = make("ab", -1);
    t->multilineScaleToFitRect(Vector{100, 100}, 1.0f);
    EXPECT_FLOAT_EQ(t->scaleX, 1);

    // Too tall at the box width: scaled to the height, re-laid wider.
    t = make("aa bb cc", -1);
    t->scaleToFitRect(Vector{25, 30});
    EXPECT_LT(t->scaleX, 1);
    EXPECT_LE(t->height * t->scaleY, 30.001f);
    EXPECT_LE(t->getRealWidth() * t->scaleX, 25.001f);

    t = make("aa bb cc", -1);
    t->scaleToFitRect2(Vector{40, 40}, 4);  // bounded loop
    EXPECT_GT(t->scaleX, 0);
    EXPECT_LE(t->scaleX, 1);
}

}  // namespace
