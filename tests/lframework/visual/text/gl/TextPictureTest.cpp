// A text of many glyphs that stays the same is drawn once into a texture
// and then as that one quad. Its pixels must be those of the glyphs drawn
// one by one (within one level: where antialiased glyph edges overlap, the
// picture rounds their blend to 8 bits once more before it is blended into
// the frame), wherever it is drawn, whatever its colour and transform,
// clipped or not; moving by whole pixels keeps the picture, and after a
// context loss a new one is made. Drawn with the system font through the
// glyph shader, over a coloured background.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gfx/ElementBlend.h"
#include "gfx/GLDrawer.h"
#include "gfx/PictureAtlas.h"
#include "gfx/QuadBatch.h"
#include "gfx/ScissorTest.h"
#include "gfx/Shader.h"
#include "support_gl/GLTestSupport.h"
#include "visual/fonts/CachedFont.h"
#include "visual/fonts/FontAdapter.h"
#include "visual/fonts/SystemFont2.h"
#include "visual/text/Text.h"

namespace {

constexpr const char* kParagraph =
    "Sweets, coins and little stars tumble down the glass, bounce off the walls and settle "
    "where they land; fill the fever bar and every pop counts twice. Have fun, now!";

struct Frame {
    std::vector<uint8_t> pixels;
    size_t calls = 0;
    int indices = 0;  // vertices of the triangle lists drawn (six per quad)
};

class TextPictureTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        SystemFont2* glyphs = SystemFont2::allocAndAutorelease();
        ASSERT_NE(glyphs->init(LString::createWithUtf8("DejaVu Sans"), 15), nullptr);
        if (!glyphs->canDraw(U'H')) GTEST_SKIP() << "no system font face available";
        // As the resource manager builds a font: glyphs cached over the face.
        font_ = FontAdapter::create(CachedFont::allocAndAutorelease()->init(glyphs));
        ASSERT_NE(font_, nullptr);
        font_->retain();
    }
    void TearDown() override {
        Text::setDrawsIntoTexture(true);
        setScissorTestEnabled(false);
        while (isBatchedDrawingOn()) endBatchedDrawing();
        if (font_) font_->release();
        LAutoReleasePool::instance()->performAutorelease();
        GLTest::TearDown();
    }
    Text* make(Vector pos) {
        Text* t = Text::createWithFont(font_, nullptr);
        t->setStringandWidth(LString::createWithUtf8(kParagraph), 300);
        t->setPos(pos);
        EXPECT_GE(t->getPlacedQuadCount(), Text::kPictureMinGlyphs);
        return t;
    }
    // One frame over a coloured background; `around` may set state before
    // the text draws (blend mode, clipping).
    Frame frame(Text* t, int logicW, int logicH, const std::function<void()>& around = nullptr) {
        setUpScreen(logicW, logicH);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawCalls().clear();
        {
            BatchedDrawingScope batched;
            if (around) around();
            t->draw();
        }
        setScissorTestEnabled(false);
        EXPECT_TRUE(noGLError());
        Frame f;
        f.pixels = readPixels();
        f.calls = drawCalls().count();
        for (const lftest::DrawCall& c : drawCalls().calls()) f.indices += c.mode == GL_TRIANGLES ? c.count : 0;
        return f;
    }
    // The glyphs drawn one by one.
    Frame glyphFrame(Text* t, int logicW, int logicH, const std::function<void()>& around = nullptr) {
        Text::setDrawsIntoTexture(false);
        Frame f = frame(t, logicW, logicH, around);
        Text::setDrawsIntoTexture(true);
        return f;
    }
    // Every channel within one level; the message counts and shows the
    // worst pixel.
    static ::testing::AssertionResult within1(const Frame& got, const Frame& want) {
        if (got.pixels.size() != want.pixels.size()) return ::testing::AssertionFailure() << "sizes differ";
        size_t off = 0, worstAt = 0;
        int worst = 0;
        for (size_t i = 0; i < got.pixels.size(); ++i) {
            const int d = std::abs(int(got.pixels[i]) - int(want.pixels[i]));
            if (d > 1) ++off;
            if (d > worst) worst = d, worstAt = i;
        }
        if (off == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << off << " channels differ by more than 1, the worst by " << worst
                                             << " at byte " << worstAt;
    }
    static bool lit(const Frame& a, const Frame& background) { return a.pixels != background.pixels; }

    FontAdapter* font_ = nullptr;
};

TEST_F(TextPictureTest, PictureDrawsTheGlyphsPixelsWhereverAndHoweverTheTextIsDrawn) {
    struct Case {
        const char* name;
        int surfaceW, surfaceH, logicW, logicH;
        Vector pos;
        RGBAColor color;
        float scale;
        float rotation;
        std::function<void()> around;
        bool picture;  // whether a picture can give the glyphs' pixels
    };
    const Case cases[] = {
        {"whole pixels", 640, 480, 640, 480, {20, 30}, {1, 1, 1, 1}, 1, 0, nullptr, true},
        {"half a pixel off", 640, 480, 640, 480, {20.5f, 30.25f}, {1, 1, 1, 1}, 1, 0, nullptr, true},
        {"translucent red", 640, 480, 640, 480, {20, 30}, {1, 0.2f, 0.2f, 0.6f}, 1, 0, nullptr, true},
        {"two pixels a unit", 1280, 960, 640, 480, {20, 30}, {1, 1, 1, 1}, 1, 0, nullptr, true},
        {"scaled", 640, 480, 640, 480, {20, 30}, {1, 1, 1, 1}, 1.5f, 0, nullptr, true},
        {"rotated", 640, 480, 640, 480, {60, 60}, {1, 1, 1, 1}, 1, 12, nullptr, true},
        {"clipped", 640, 480, 640, 480, {20, 30}, {1, 1, 1, 1}, 1, 0,
         [] {
             setScissorTestEnabled(true);
             setScissorRectangle(60, 40, 150, 30);
         },
         true},
        {"straight alpha blending", 640, 480, 640, 480, {20, 30}, {1, 1, 1, 0.7f}, 1, 0,
         [] { ElementBlend::applyMode(0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSurface(c.surfaceW, c.surfaceH);
        Text* t = make(c.pos);
        t->color = c.color;
        t->setScale(c.scale);
        t->rotation = c.rotation;
        const Frame glyphs = glyphFrame(t, c.logicW, c.logicH, c.around);
        Text::setDrawsIntoTexture(false);
        const Frame background = frame(Text::createWithFont(font_, nullptr), c.logicW, c.logicH);
        Text::setDrawsIntoTexture(true);
        ASSERT_TRUE(lit(glyphs, background));

        // The first frame draws the glyphs, the second makes the picture,
        // later ones draw it alone.
        const Frame first = frame(t, c.logicW, c.logicH, c.around);
        EXPECT_TRUE(first.pixels == glyphs.pixels);
        const Frame second = frame(t, c.logicW, c.logicH, c.around);
        const Frame third = frame(t, c.logicW, c.logicH, c.around);
        EXPECT_TRUE(within1(second, glyphs));
        EXPECT_TRUE(within1(third, glyphs));
        if (c.picture) {
            EXPECT_EQ(third.calls, 1u);
            EXPECT_EQ(third.indices, 6);
        } else {
            EXPECT_EQ(third.indices, glyphs.indices);
        }
    }
}

TEST_F(TextPictureTest, WholePixelMovesKeepThePictureOtherChangesRemakeIt) {
    useSurface(640, 480);
    Text* t = make(Vector{20, 30});
    frame(t, 640, 480);
    frame(t, 640, 480);
    ASSERT_EQ(frame(t, 640, 480).indices, 6);

    struct Change {
        const char* name;
        std::function<void(Text*)> apply;
        bool keepsPicture;
    };
    const Change changes[] = {
        {"moved by whole pixels", [](Text* x) { x->setPos(Vector{x->x + 37, x->y - 11}); }, true},
        {"moved by a fraction", [](Text* x) { x->setPos(Vector{x->x + 0.5f, x->y}); }, false},
        {"recoloured", [](Text* x) { x->color = RGBAColor{0.3f, 1, 0.3f, 1}; }, false},
        {"faded", [](Text* x) { x->color.a = 0.4f; }, false},
        {"scaled", [](Text* x) { x->setScale(1.25f); }, false},
        {"new text", [](Text* x) { x->setStringandWidth(LString::createWithUtf8((std::string(kParagraph) + " Again!").c_str()), 300); },
         false},
        {"narrower", [](Text* x) { x->setStringandWidth(LString::createWithUtf8(kParagraph), 200); }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply(t);
        const Frame glyphs = glyphFrame(t, 640, 480);
        const Frame now = frame(t, 640, 480);
        EXPECT_TRUE(within1(now, glyphs));
        // A kept picture is drawn at once; a stale one is not: the glyphs
        // are drawn until the text has looked the same twice.
        EXPECT_EQ(now.indices == 6, c.keepsPicture);
        if (!c.keepsPicture) {
            EXPECT_EQ(now.indices, glyphs.indices);
        }
        frame(t, 640, 480);
        const Frame again = frame(t, 640, 480);
        EXPECT_EQ(again.indices, 6);
        EXPECT_TRUE(within1(again, glyphs));
    }
}

TEST_F(TextPictureTest, TextChangingEveryFrameDrawsItsGlyphs) {
    useSurface(640, 480);
    Text* t = make(Vector{20, 30});
    for (int i = 0; i < 4; ++i) {
        t->color.a = 1.0f - 0.1f * float(i);
        const Frame f = frame(t, 640, 480);
        EXPECT_GT(f.indices, 6) << i;
        // Nor is anything drawn into a target.
        EXPECT_EQ(f.calls, glyphFrame(t, 640, 480).calls) << i;
    }
}

TEST_F(TextPictureTest, PicturesOfSeveralTextsShareATextureAndADrawCall) {
    useSurface(640, 480);
    const int slotsBefore = PictureAtlas::liveSlots();
    std::vector<Text*> texts;
    for (int i = 0; i < 3; ++i) {
        Text* t = make(Vector{float(10 + 7 * i), float(20 + 110 * i)});
        t->retain();
        texts.push_back(t);
    }
    texts[1]->color = RGBAColor{1, 0.5f, 0.2f, 0.8f};
    auto drawAll = [&](bool pictures) {
        Text::setDrawsIntoTexture(pictures);
        const Frame f = frame(texts[0], 640, 480, [&] {
            texts[1]->draw();
            texts[2]->draw();
        });
        Text::setDrawsIntoTexture(true);
        return f;
    };
    const Frame glyphs = drawAll(false);
    drawAll(true);
    drawAll(true);
    const Frame pictures = drawAll(true);
    EXPECT_EQ(pictures.calls, 1u);
    EXPECT_EQ(pictures.indices, 3 * 6);
    EXPECT_TRUE(within1(pictures, glyphs));
    EXPECT_EQ(PictureAtlas::liveSlots(), slotsBefore + 3);

    // A text that goes gives its room back.
    for (Text* t : texts) t->release();
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_EQ(PictureAtlas::liveSlots(), slotsBefore);
}

TEST_F(TextPictureTest, AfterAContextLossANewPictureIsMade) {
    useSurface(640, 480);
    Text* t = make(Vector{20, 30});
    frame(t, 640, 480);
    frame(t, 640, 480);
    GLint pictureTexture = 0;
    drawCalls().onDraw = [&](const lftest::DrawCall&) { glGetIntegerv(GL_TEXTURE_BINDING_2D, &pictureTexture); };
    ASSERT_EQ(frame(t, 640, 480).indices, 6);
    drawCalls().onDraw = nullptr;
    ASSERT_NE(pictureTexture, 0);

    // As after a real loss: the names of the old context are gone.
    Shader::rebind();
    const GLuint old = GLuint(pictureTexture);
    glDeleteTextures(1, &old);

    const Frame glyphs = glyphFrame(t, 640, 480);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(within1(frame(t, 640, 480), glyphs)) << i;
    EXPECT_EQ(frame(t, 640, 480).indices, 6);
}

}  // namespace
