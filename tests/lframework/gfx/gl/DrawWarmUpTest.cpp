// Drawing ahead of need: every combination of kind of texture, tint and
// blend mode reaches GL once, with that state bound, outside the frame;
// the frame's pixels, blend state and colour stay as they were.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "gfx/DrawWarmUp.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "gfx/Shader.h"
#include "gfx/Texture2D.h"
#include "support_gl/GLTestSupport.h"

namespace {

class DrawWarmUpTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useSurface(64, 96);
        setUpScreen(640, 960);
        draw_warmup::forget();
    }
    void TearDown() override {
        while (isBatchedDrawingOn()) endBatchedDrawing();
        for (Texture2D* t : textures_) t->release();
        draw_warmup::forget();
        GLTest::TearDown();
    }
    // A registered picture of w x h texels; in graphics memory when upload.
    Texture2D* picture(int w, int h, unsigned filter, bool upload) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 200);
        Texture2D* t = new Texture2D;
        EXPECT_EQ(t->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, unsigned(w), unsigned(h), false, true),
                  t);
        t->minFilter = t->magFilter = filter;
        t->reg();
        if (upload) t->generateGLTexture(false);
        textures_.push_back(t);
        return t;
    }
    // Calls drawNext until it reports nothing left; how many it drew.
    static int drawAll(const std::vector<int>& modes) {
        int n = 0;
        while (n < 100 && draw_warmup::drawNext(modes.data(), int(modes.size()))) ++n;
        return n;
    }

    std::vector<Texture2D*> textures_;
};

TEST_F(DrawWarmUpTest, DrawsEachCombinationOnceWithItsStateAndLeavesTheFrameAsItWas) {
    Texture2D* wide = picture(6, 10, Texture2D::kLinear, true);
    Texture2D* square = picture(8, 8, Texture2D::kLinear, true);         // power-of-two sides: another kind
    Texture2D* sameKind = picture(6, 10, Texture2D::kLinear, true);      // the kind of `wide`
    ASSERT_NE(sameKind->name, Texture2D::kNoName);

    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> before = readPixels();
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, 0);  // the last upload bound sameKind
    lGLBatch.applyAndPushColor(RGBAColor{0.25f, 0.5f, 0.75f, 1.0f});
    const size_t colorDepth = lGLBatch.colorDepth();

    // What each draw had bound: program, texture, tinted (per-vertex
    // colours) or not, blending and its factors.
    using State = std::tuple<GLint, GLint, bool, GLboolean, GLint, GLint>;
    std::vector<State> seen;
    drawCalls().onDraw = [&](const lftest::DrawCall& call) {
        GLint program = 0, texture = 0, src = 0, dst = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_BLEND_SRC_RGB, &src);
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        seen.emplace_back(program, texture, call.elements, glIsEnabled(GL_BLEND), src, dst);
    };
    // As the program draws: inside batched drawing, where quads are held
    // for one draw call until the state changes.
    beginBatchedDrawing();
    const int drawn = drawAll({1, 3});
    endBatchedDrawing();
    drawCalls().onDraw = nullptr;

    // Two kinds of picture, tinted and white, and untextured quads, in two
    // blend modes.
    EXPECT_EQ(drawn, (2 * 2 + 1) * 2);
    EXPECT_EQ(draw_warmup::drawnCount(), drawn);
    ASSERT_EQ(seen.size(), size_t(drawn));
    std::set<State> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), seen.size());
    for (const State& s : seen) {
        EXPECT_NE(std::get<1>(s), GLint(sameKind->name)) << "one picture of a kind is enough";
        EXPECT_TRUE(std::get<3>(s)) << "drawn with blending on";
        EXPECT_EQ(std::get<4>(s), GL_ONE);
        EXPECT_TRUE(std::get<5>(s) == GL_ONE_MINUS_SRC_ALPHA || std::get<5>(s) == GL_ONE);
    }
    // Untextured quads once per mode.
    const GLint solid = SolidShader::instance()->program();
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [&](const State& s) { return std::get<0>(s) == solid; }), 2);
    // Each picture kind tinted (indexed, per-vertex colours) and white, in
    // both modes.
    for (GLuint name : {wide->name, square->name})
        for (bool tinted : {true, false})
            for (GLint dst : {GL_ONE_MINUS_SRC_ALPHA, GL_ONE}) {
                const auto matches = [&](const State& s) {
                    return std::get<0>(s) != solid && std::get<1>(s) == GLint(name) && std::get<2>(s) == tinted && std::get<5>(s) == dst;
                };
                EXPECT_EQ(std::count_if(seen.begin(), seen.end(), matches), 1)
                    << "texture " << name << " tinted " << tinted << " dst " << dst;
            }

    EXPECT_TRUE(readPixels() == before) << "a warm-up draw reached the frame";
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ZERO);
    EXPECT_EQ(lGLBatch.colorDepth(), colorDepth);
    const RGBAColor c = lGLBatch.getColor();
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    lGLBatch.popColor();
    EXPECT_TRUE(noGLError());
}

TEST_F(DrawWarmUpTest, PicturesWaitForGraphicsMemoryAndANewContextStartsAgain) {
    picture(6, 10, Texture2D::kLinear, true);
    Texture2D* later = picture(16, 16, Texture2D::kNearest, false);
    const std::vector<int> normal{1};

    // Untextured quads and the uploaded picture, tinted and white.
    EXPECT_EQ(drawAll(normal), 3);
    EXPECT_EQ(drawAll(normal), 0);
    later->generateGLTexture(false);
    EXPECT_EQ(drawAll(normal), 2);
    // A mode not asked for before adds its combinations only.
    EXPECT_EQ(drawAll({1, 3}), 5);
    draw_warmup::forget();
    EXPECT_EQ(drawAll(normal), 5);
    EXPECT_TRUE(noGLError());
}

}  // namespace
