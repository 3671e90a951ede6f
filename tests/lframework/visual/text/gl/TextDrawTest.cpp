// Drawn text under the headless GL fixture: where aligned lines land, the
// element colour, one draw call per charmap and the cut. The surface is
// 1280 x 1920 over a 640 x 960 logic screen (two pixels per unit); the
// test font draws every glyph as a solid block of its width, 20 high.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "gfx/QuadBatch.h"
#include "gfx/Texture2D.h"
#include "lframework/visual/text/FakeFont.h"
#include "support_gl/GLTestSupport.h"
#include "visual/primitives/TiledImage.h"
#include "visual/text/RichText.h"
#include "visual/text/Text.h"

namespace {

using lftest::Rgba;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};

class TextDrawTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useSurface(1280, 1920);
        setUpScreen(640, 960);
        static const uint8_t green[4] = {0, 255, 0, 255};
        font = lftest::newFakeFont(nullptr, green);  // lower case white, upper case green
    }
    void TearDown() override {
        LAutoReleasePool::instance()->performAutorelease();
        font->release();
        GLTest::TearDown();
    }
    lftest::FakeFont* font = nullptr;
};

TEST_F(TextDrawTest, AlignedLinesLandWhereExpected) {
    struct Case {
        int align;
        float left;  // where the 20-unit line "ab" starts inside the 100-unit box
    };
    const Case cases[] = {{ANCHOR_LEFT, 0}, {ANCHOR_HCENTER, 40}, {ANCHOR_RIGHT, 80}};
    for (const Case& c : cases) {
        setUpScreen(640, 960);  // clears
        Text* t = Text::createWithFont(font, nullptr);
        t->setAlignment(c.align);
        t->setStringandWidth(LString::createWithUtf8("ab"), 100);
        t->setPos(Vector{200, 300});
        t->draw();
        ASSERT_TRUE(noGLError());
        const float x0 = 200 + c.left;
        EXPECT_TRUE(expectPixelAtLogic(x0 + 0.5f, 300.5f, kWhite)) << c.align;
        EXPECT_TRUE(expectPixelAtLogic(x0 + 19.5f, 319.5f, kWhite)) << c.align;
        EXPECT_TRUE(expectPixelAtLogic(x0 - 0.5f, 310, kBlack)) << c.align;
        EXPECT_TRUE(expectPixelAtLogic(x0 + 20.5f, 310, kBlack)) << c.align;
        EXPECT_TRUE(expectPixelAtLogic(x0 + 10, 320.5f, kBlack)) << c.align;
    }
}

// A text on a batched tiled picture (the more-games board's header) is
// drawn over the picture: the picture's held quads go out before its
// children draw.
TEST_F(TextDrawTest, TextOnABatchedTiledPictureIsDrawnOverIt) {
    std::vector<uint8_t> blue(16 * 16 * 4, 0);
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    Texture2D* tex = new Texture2D;
    ASSERT_EQ(tex->initWithData(blue.data(), Texture2DPixelFormat::RGBA8888, 16, 16, false, true), tex);
    const Rectangle quad{0, 0, 8, 8};
    tex->setQuadsCapacity(1);
    tex->setQuadAt(&quad, false, 0);
    VerticallyTiledImage* board = VerticallyTiledImage::create(tex, true);
    board->setTileVerticallyTopCenterBottom(0, 0, 0);
    board->width = 60;
    board->height = 60;
    board->setPos(Vector{100, 100});
    Text* t = Text::createWithFont(font, LString::createWithUtf8("a"));
    t->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    t->setPos(Vector{0, 20});
    board->addChild(t);
    board->draw();
    ASSERT_TRUE(noGLError());
    EXPECT_TRUE(expectPixelAtLogic(104, 102, Rgba{0, 0, 255, 255}));  // the board
    EXPECT_TRUE(expectPixelAtLogic(104, 130, kWhite));               // the glyph on it
    LAutoReleasePool::instance()->performAutorelease();
    tex->release();
}

TEST_F(TextDrawTest, OneDrawPerCharmapInTheElementColour) {
    Text* t = Text::createWithFont(font, LString::createWithUtf8("aB a"));
    t->setPos(Vector{10, 10});
    t->color = RGBAColor{1, 0, 0, 1};
    t->draw();
    ASSERT_TRUE(noGLError());
    ASSERT_EQ(drawCalls().count(), 2u);  // lower-case page, upper-case page
    EXPECT_EQ(drawCalls().calls()[0].count, 12);
    EXPECT_EQ(drawCalls().calls()[1].count, 6);
    EXPECT_TRUE(expectPixelAtLogic(15, 20, kRed));              // white glyph times red
    EXPECT_TRUE(expectPixelAtLogic(25, 20, Rgba{0, 0, 0, 255}));  // green glyph times red
    EXPECT_TRUE(expectPixelAtLogic(32, 20, kBlack));            // the space
    EXPECT_TRUE(expectPixelAtLogic(40, 20, kRed));
}

TEST_F(TextDrawTest, CutTextDrawsNoLineBelowTheMaximumHeight) {
    Text* t = Text::createWithFont(font, nullptr);
    t->setMaxHeight(30);  // one line of 24
    t->setStringandWidth(LString::createWithUtf8("abc\nBBB"), 100);
    t->setPos(Vector{0, 100});
    t->draw();
    ASSERT_TRUE(noGLError());
    EXPECT_TRUE(expectPixelAtLogic(5, 110, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(25, 110, kWhite));   // the first dot, 8 wide at x 20
    EXPECT_TRUE(expectPixelAtLogic(29, 110, kWhite));   // the second at 28
    EXPECT_TRUE(expectPixelAtLogic(44.5f, 110, kBlack));  // three dots end at 44
    EXPECT_TRUE(expectPixelAtLogic(5, 130, kBlack));    // no green second line
    EXPECT_EQ(drawCalls().count(), 1u);  // nothing placed on the upper-case page
}

TEST_F(TextDrawTest, RichTextDrawsItsRunsOnTheirLines) {
    RichText* r = RichText::createWithFonts(LString::createWithUtf8("[l]ab\n[#00FF00FF]cd"), font, font, 1, 0, {});
    ASSERT_NE(r, nullptr);
    r->setPos(Vector{100, 100});
    r->draw();
    ASSERT_TRUE(noGLError());
    // Both lines at the left of the box (the alignment lasts until changed),
    // the second one in green.
    EXPECT_TRUE(expectPixelAtLogic(101, 112, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(101, 136, kGreen));
    EXPECT_TRUE(expectPixelAtLogic(125, 112, kBlack));
}

}  // namespace

namespace {

// Drawn batched, a text reuses its transformed glyph quads from frame to
// frame; every change that moves, recolours or re-lays them out must show
// at once, exactly as a text made afresh with the same settings draws.
class TextGlyphReuseTest : public TextDrawTest {
protected:
    std::vector<uint8_t> frame(const std::vector<Text*>& texts) {
        setUpScreen(640, 960);
        drawCalls().clear();
        {
            BatchedDrawingScope batched;
            for (Text* t : texts) t->draw();
        }
        EXPECT_TRUE(noGLError());
        return readPixels();
    }
    Text* make(const char* s, Vector pos, RGBAColor color, float scale) {
        Text* t = Text::createWithFont(font, nullptr);
        t->setStringandWidth(LString::createWithUtf8(s), 120);
        t->setPos(pos);
        t->color = color;
        t->setScale(scale);
        return t;
    }
};

TEST_F(TextGlyphReuseTest, ChangesShowAtOnceAndUnchangedFramesRepeat) {
    struct Settings {
        const char* text;
        Vector pos;
        RGBAColor color;
        float scale;
    };
    Settings now{"ab Cd ef gH ij", {40, 60}, {1, 1, 1, 1}, 1};
    Text* t = make(now.text, now.pos, now.color, now.scale);
    const std::vector<uint8_t> first = frame({t});
    const size_t firstCalls = drawCalls().count();
    EXPECT_TRUE(frame({t}) == first);  // drawn again from what was kept
    EXPECT_EQ(drawCalls().count(), firstCalls);

    struct Change {
        const char* name;
        void (*apply)(Text*, Settings&);
    };
    const Change changes[] = {
        {"moved", [](Text* x, Settings& s) { s.pos = Vector{300, 500}, x->setPos(s.pos); }},
        {"recoloured", [](Text* x, Settings& s) { s.color = RGBAColor{1, 0, 0, 1}, x->color = s.color; }},
        {"faded", [](Text* x, Settings& s) { s.color.a = 0.5f, x->color = s.color; }},
        {"new text", [](Text* x, Settings& s) { s.text = "Xy zz", x->setStringandWidth(LString::createWithUtf8(s.text), 120); }},
        {"scaled", [](Text* x, Settings& s) { s.scale = 2, x->setScale(s.scale); }},
    };
    std::vector<uint8_t> before = first;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply(t, now);
        const std::vector<uint8_t> changed = frame({t});
        EXPECT_FALSE(changed == before);
        Text* fresh = make(now.text, now.pos, now.color, now.scale);
        EXPECT_TRUE(changed == frame({fresh}));
        before = changed;
    }
}

}  // namespace
