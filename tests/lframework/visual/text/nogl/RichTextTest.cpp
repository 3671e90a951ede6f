// Markup parsing, run placement, wrapping and fitting of rich text, and
// text elements built from element XML, against fonts with known metrics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ios/XMLDocument.h"
#include "lframework/visual/text/FakeFont.h"
#include "lframework/visual/text/FakeResources.h"
#include "visual/text/RichText.h"
#include "visual/text/Text.h"
#include "visual/factory/ElementFactory.h"

namespace {

using lftest::FakeFont;

LString* str(const char* s) { return LString::createWithUtf8(s); }

class RichTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        first = lftest::newFakeFont();
        second = lftest::newFakeFont();
        second->lineOffset = 10;  // tells the fonts apart
    }
    void TearDown() override {
        LAutoReleasePool::instance()->performAutorelease();
        first->release();
        second->release();
    }
    RichText* build(const char* s, float maxWidth = 0, float scale = 1, std::vector<BaseElement*> embedded = {}) {
        return RichText::createWithFonts(str(s), first, second, scale, maxWidth, embedded);
    }
    static BaseElement* line(RichText* r, int i) { return r->getChild(i); }
    static BaseElement* run(RichText* r, int l, int i) { return r->getChild(l)->getChild(i); }
    static std::string textOf(BaseElement* e) {
        Text* t = dynamic_cast<Text*>(e);
        return t && t->getString() ? t->getString()->asUtf8() : "<not text>";
    }
    static int runCount(RichText* r, int l) {
        int n = 0;
        for (int i = 0; i < r->getChild(l)->childrenCount(); ++i) n += r->getChild(l)->getChild(i) ? 1 : 0;
        return n;
    }

    FakeFont* first = nullptr;
    FakeFont* second = nullptr;
};

TEST_F(RichTextTest, RunsSplitAtSpacesAndTagsAndLinesAtLineFeeds) {
    RichText* r = build("ab cd\nef");
    ASSERT_EQ(r->childrenCount(), 2);
    ASSERT_EQ(runCount(r, 0), 2);
    EXPECT_EQ(textOf(run(r, 0, 0)), "ab");
    EXPECT_EQ(textOf(run(r, 0, 1)), " cd");  // the space opens the next run
    EXPECT_EQ(textOf(run(r, 1, 0)), "ef");
    // Runs follow each other along the line; lines stack by their heights.
    Text* ab = static_cast<Text*>(run(r, 0, 0));
    EXPECT_FLOAT_EQ(run(r, 0, 1)->x, ab->width);
    EXPECT_FLOAT_EQ(line(r, 1)->y, 24);  // a single-line text box: 20 + 4
    EXPECT_FLOAT_EQ(r->height, 48);
    EXPECT_TRUE(ab->singleLineBox);
    // Centred lines by default, runs anchored at the left of the line's middle.
    EXPECT_EQ(line(r, 0)->anchor, ANCHOR_TOP | ANCHOR_HCENTER);
    EXPECT_EQ(ab->anchor, ANCHOR_VCENTER | ANCHOR_LEFT);

    // A blank line keeps a text line's height.
    r = build("ab\n\ncd");
    EXPECT_FLOAT_EQ(r->height, 72);
}

TEST_F(RichTextTest, TagsChangeColourFontScaleRotationAlignmentAndDirection) {
    // A space before a tag is a run of its own: the words are runs 0, 2, 4...
    RichText* r = build("[#FF0000FF]red [#FFFFFFFF]white [s=150,150]big [/h]second [h]first [a=-10]turned");
    ASSERT_EQ(runCount(r, 0), 11);
    EXPECT_EQ(textOf(run(r, 0, 1)), " ");
    const RGBAColor red = run(r, 0, 0)->color;
    EXPECT_FLOAT_EQ(red.r, 1);
    EXPECT_FLOAT_EQ(red.g, 0);
    EXPECT_FLOAT_EQ(red.a, 1);
    EXPECT_FLOAT_EQ(run(r, 0, 2)->color.g, 1);
    EXPECT_FLOAT_EQ(run(r, 0, 4)->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(run(r, 0, 4)->scaleY, 1.5f);
    EXPECT_EQ(static_cast<Text*>(run(r, 0, 6))->getFont(), second);
    EXPECT_EQ(static_cast<Text*>(run(r, 0, 8))->getFont(), first);
    EXPECT_FLOAT_EQ(run(r, 0, 10)->rotation, -10);

    r = build("[r][L]ab cd[o=3,-4] ef[x]gh");
    EXPECT_EQ(line(r, 0)->anchor, ANCHOR_TOP | ANCHOR_RIGHT);
    EXPECT_EQ(run(r, 0, 0)->anchor, ANCHOR_VCENTER | ANCHOR_RIGHT);
    EXPECT_EQ(textOf(run(r, 0, 1)), "cd ");  // leftwards: leading spaces move to the end
    // Leftwards runs go to the left of what the line holds, the offset added.
    EXPECT_FLOAT_EQ(run(r, 0, 2)->x, 3 - (run(r, 0, 0)->width + run(r, 0, 1)->width));
    EXPECT_FLOAT_EQ(run(r, 0, 2)->y, -4);  // a later run: offset y minus the first run's y (0)
    EXPECT_EQ(textOf(run(r, 0, 3)), "]gh");  // an unknown tag: only "[" and its letter are dropped
}

TEST_F(RichTextTest, EmbeddedElementsAndEntities) {
    BaseElement* icon = BaseElement::create();
    icon->setSize(Vector{30, 30});
    RichText* r = build("ab[i=0]cd[i=7]a\u00A0b nbsp;x", 0, 1, {icon});
    ASSERT_GE(runCount(r, 0), 3);
    EXPECT_EQ(run(r, 0, 1), icon);  // placed at once as a run; index 7 does not exist
    EXPECT_EQ(icon->parent, line(r, 0));
    EXPECT_EQ(textOf(run(r, 0, 3)), "a\u00A0b");  // the no-break space splits nothing
    EXPECT_EQ(textOf(run(r, 0, 4)), "  x");       // "nbsp;" became a space
}

TEST_F(RichTextTest, WrappingOnlyAfterASpace) {
    // "ab" is 20.1 wide, " cd" 25.1: together they pass 40.
    RichText* r = build("ab cd", 40);
    ASSERT_EQ(r->childrenCount(), 2);
    EXPECT_EQ(textOf(run(r, 1, 0)), "cd");  // the space is dropped on the new line
    // A run right after a tag never wraps.
    r = build("ab[#FFFFFFFF]cdefgh", 40);
    EXPECT_EQ(r->childrenCount(), 1);
    EXPECT_EQ(runCount(r, 0), 2);
}

TEST_F(RichTextTest, RunAfterASpaceWrapsAlsoOnTheLineALineFeedOpened) {
    // " cdefgh" is 65.1 wide: past 40 it goes to a new line without its
    // space, as any wrapped run does; the line the line feed opened stays
    // empty and takes no height.
    for (const char* s : {"ab\n cdefgh", "ab\n[#FFFFFFFF] cdefgh"}) {
        SCOPED_TRACE(s);
        RichText* r = build(s, 40);
        const int last = r->childrenCount() - 1;
        ASSERT_GE(last, 1);
        EXPECT_EQ(textOf(run(r, 0, 0)), "ab");
        ASSERT_EQ(runCount(r, last), 1);
        EXPECT_EQ(textOf(run(r, last, 0)), "cdefgh");
        for (int l = 1; l < last; ++l) EXPECT_EQ(runCount(r, l), 0);
        EXPECT_FLOAT_EQ(line(r, last)->y, 24);  // right under the first line
        EXPECT_FLOAT_EQ(r->height, 48);
    }
    // A run that fits keeps its space there.
    RichText* r = build("ab\n cd", 40);
    ASSERT_EQ(r->childrenCount(), 2);
    EXPECT_EQ(textOf(run(r, 1, 0)), " cd");
}

TEST_F(RichTextTest, FittingSearchesTheLargestScaleThatFits) {
    // Fits at scale 1 with a maximum of 1: one attempt.
    RichText* r = RichText::createFittedWithFonts(str("ab"), first, second, Vector{200, 100}, 0.5f, 1.0f, {});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(RichText::lastFitAttempts(), 1);
    EXPECT_FLOAT_EQ(r->height, 24);

    // 12 units high at most: about half the natural size.
    r = RichText::createFittedWithFonts(str("ab"), first, second, Vector{0, 12}, 0.1f, 1.0f, {});
    ASSERT_NE(r, nullptr);
    EXPECT_LE(r->height, 12.0f);
    EXPECT_GT(r->height, 11.0f);
    EXPECT_GT(RichText::lastFitAttempts(), 1);
    EXPECT_LE(RichText::lastFitAttempts(), 20);
}

TEST_F(RichTextTest, FittingMeasuresRunsOnceAndBuildsOnlyTheChosenTree) {
    // Markup with wrapping, both fonts, offsets, run scales, leftwards runs,
    // entities, line feeds and an embedded element, fitted into boxes that
    // need many attempts: the result fits, is the tree built directly at
    // its scale, and the search made text elements for each distinct run
    // about once, not once per attempt.
    const char* markups[] = {
        "ab cd ef gh ij kl mn op qr st uv wx",
        "[l]ab [/h]cd[h] ef\n[r]gh [o=3,2]ij [s=150,80]kl mn[i=0] op",
        "[L]ab cd [R]ef nbsp;gh [a=30]ij\nkl [#FF0000FF]mn op",
    };
    const Vector boxes[] = {{100, 30}, {0, 13}, {60, 20}, {37, 200}};
    BaseElement* embedded = BaseElement::create();
    embedded->setSize(Vector{12, 30});
    for (const char* markup : markups) {
        for (const Vector& box : boxes) {
            SCOPED_TRACE(std::string(markup) + " in " + std::to_string(box.x) + " x " + std::to_string(box.y));
            std::string text = markup;
            for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
            const int before = first->created + second->created;
            RichText* plain = build(text.c_str(), box.x, 0.5f, {embedded});
            const int perBuild = first->created + second->created - before;
            ASSERT_GT(perBuild, 4);

            const int start = first->created + second->created;
            RichText* r = RichText::createFittedWithFonts(str(text.c_str()), first, second, box, 0.1f, 1.0f, {embedded});
            const int made = first->created + second->created - start;
            ASSERT_NE(r, nullptr);
            EXPECT_GE(RichText::lastFitAttempts(), 10);
            // Measuring (each run once, and again where it wraps) and the
            // tree returned.
            EXPECT_LE(made, 3 * perBuild);
            if (box.x != 0) {
                EXPECT_LE(r->width, box.x);
            }
            if (box.y != 0) {
                EXPECT_LE(r->height, box.y);
            }

            // The same tree as a direct build at the scale chosen (the first
            // run of every markup has no scale tag).
            const float scale = run(r, 0, 0)->scaleX;
            RichText* direct = build(text.c_str(), box.x, scale, {embedded});
            EXPECT_FLOAT_EQ(r->width, direct->width);
            EXPECT_FLOAT_EQ(r->height, direct->height);
            ASSERT_EQ(r->childrenCount(), direct->childrenCount());
            for (int l = 0; l < r->childrenCount(); ++l) {
                ASSERT_EQ(runCount(r, l), runCount(direct, l));
                EXPECT_FLOAT_EQ(line(r, l)->y, line(direct, l)->y);
                for (int i = 0; i < runCount(r, l); ++i) {
                    EXPECT_EQ(textOf(run(r, l, i)), textOf(run(direct, l, i)));
                    EXPECT_FLOAT_EQ(run(r, l, i)->x, run(direct, l, i)->x);
                }
            }
            (void)plain;
        }
    }
}

TEST_F(RichTextTest, TextNodesOfElementXmlBuildTextElements) {
    lftest::FakeResourceMgr* mgr = lftest::FakeResourceMgr::make();
    mgr->objects[5] = first;
    mgr->strings[(53 << 16) | 2] = "hello world";
    ElementFactory* factory = ElementFactory::create();
    XMLDocument* doc = XMLDocument::create();
    const std::string xml =
        "<BaseElement><Text font=\"5\" align=\"HCENTER\" string=\"3473410\" width=\"60\" height=\"30\"/>"
        "<Text font=\"9\"/></BaseElement>";
    ASSERT_TRUE(doc->parseBytes(xml.data(), xml.size()));
    BaseElement* root = factory->generateElement(doc->root());
    ASSERT_NE(root, nullptr);
    Text* t = dynamic_cast<Text*>(root->getChild(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getAlignment(), ANCHOR_HCENTER);
    EXPECT_EQ(t->lineCount(), 2);  // "hello" / "world" at 60
    EXPECT_FLOAT_EQ(t->getWrapWidth(), 60);
    EXPECT_FLOAT_EQ(t->getMaxHeight(), 30);
    EXPECT_EQ(root->getChild(1), nullptr);  // no font 9: no element
    LAutoReleasePool::instance()->performAutorelease();
    mgr->release();
}

}  // namespace
