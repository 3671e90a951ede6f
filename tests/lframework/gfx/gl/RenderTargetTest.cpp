// Drawing into a texture: what is drawn between begin and end lands in the
// target's texture, not in the frame, and end gives back the framebuffer,
// viewport, scissor test and clear colour that were in force; quads held
// back for the frame are drawn into the frame, not into the target.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "gfx/RenderTarget.h"
#include "gfx/Shader.h"
#include "support_gl/GLTestSupport.h"

namespace {

using lftest::Rgba;

Quad2D rect(float x, float y, float w, float h) { return Quad2D{{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}; }
const Quad2D kWholeTexture = rect(0, 0, 1, 1);

class RenderTargetTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useSurface(64, 64);
        setUpScreen(64, 64);
        const uint8_t red[4] = {255, 0, 0, 255};
        red_ = makeTexture(1, 1, red);
    }
    void TearDown() override {
        while (isBatchedDrawingOn()) endBatchedDrawing();
        GLTest::TearDown();
    }
    // The target's texture read back, bottom row first.
    std::vector<uint8_t> readTarget(const RenderTarget& t) {
        GLint was = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &was);
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.textureName(), 0);
        std::vector<uint8_t> px(size_t(t.width() * t.height() * 4));
        glReadPixels(0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(was));
        glDeleteFramebuffers(1, &fb);
        return px;
    }
    GLuint red_ = 0;
};

TEST_F(RenderTargetTest, DrawsIntoItsTextureAndGivesTheFrameStateBack) {
    GLint frameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    glViewport(3, 4, 50, 40);
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, 1, 1);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);

    RenderTarget target;
    EXPECT_EQ(target.textureName(), kNoTextureName);
    EXPECT_FALSE(target.holdsPicture());
    BatchedDrawingScope batched;
    // Held for the frame when the target begins: drawn into the frame.
    drawGLTextureQuadAtQuad(kWholeTexture, rect(0, 0, 64, 64), red_, false);
    ASSERT_TRUE(target.begin(8, 4));
    {
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[2], 8);
        EXPECT_EQ(vp[3], 4);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));  // the whole target is drawn
    }
    // The left half of the target, in its own clip space.
    const Matrix3x3 frameProjection = lGLBatch.projection();
    lGLBatch.setProjection(Matrix3x3{{2.0f / 8, 0, 0, 0, 2.0f / 4, 0, -1, -1, 1}});
    drawGLTextureQuadAtQuad(kWholeTexture, rect(0, 0, 4, 4), red_, false);
    target.end();
    lGLBatch.setProjection(frameProjection);
    EXPECT_TRUE(target.holdsPicture());
    ASSERT_TRUE(noGLError());

    GLint fb = 0, vp[4] = {0, 0, 0, 0};
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(fb, frameBuffer);
    EXPECT_EQ(std::vector<GLint>(vp, vp + 4), (std::vector<GLint>{3, 4, 50, 40}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1.0f}));
    glDisable(GL_SCISSOR_TEST);

    const std::vector<uint8_t> px = readTarget(target);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = &px[size_t(y * 8 + x) * 4];
            const Rgba got{p[0], p[1], p[2], p[3]};
            EXPECT_EQ(got, x < 4 ? (Rgba{255, 0, 0, 255}) : (Rgba{0, 0, 0, 0})) << x << "," << y;
        }
    // The quad held for the frame went to the frame (scissored to one
    // pixel, 10 up from the bottom), nothing of the target's quad did.
    EXPECT_TRUE(expectPixel(10, 53, Rgba{255, 0, 0, 255}, 0));
    EXPECT_TRUE(expectPixel(11, 53, Rgba{0, 0, 0, 255}, 0));
    EXPECT_TRUE(expectPixel(3, 59, Rgba{0, 0, 0, 255}, 0));
}

TEST_F(RenderTargetTest, ARegionIsClearedAndDrawnAloneAndTheScissorBoxIsGivenBack) {
    RenderTarget target;
    // The whole target red first.
    ASSERT_TRUE(target.begin(8, 4));
    const Matrix3x3 frameProjection = lGLBatch.projection();
    lGLBatch.setProjection(Matrix3x3{{2.0f / 8, 0, 0, 0, 2.0f / 4, 0, -1, -1, 1}});
    drawGLTextureQuadAtQuad(kWholeTexture, rect(0, 0, 8, 4), red_, false);
    target.end();

    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    // The region 3 x 2 at (4, 1): only it is cleared, the rest stays red.
    ASSERT_TRUE(target.beginRegion(8, 4, 4, 1, 3, 2));
    {
        GLint vp[4], box[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(std::vector<GLint>(vp, vp + 4), (std::vector<GLint>{4, 1, 3, 2}));
        EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{4, 1, 3, 2}));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    }
    // In the region's clip space a pixel column is 2/3 wide: a quad from
    // far left and below to the end of the first column, and far above,
    // fills that column of the region and nothing outside it.
    lGLBatch.setProjection(Matrix3x3{{2.0f / 3, 0, 0, 0, 1, 0, -1, -1, 1}});
    drawGLTextureQuadAtQuad(kWholeTexture, rect(-5, -5, 6, 10), red_, false);
    target.end();
    lGLBatch.setProjection(frameProjection);
    {
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{1, 2, 3, 4}));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    }
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(noGLError());

    const std::vector<uint8_t> px = readTarget(target);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = &px[size_t(y * 8 + x) * 4];
            const bool inRegion = x >= 4 && x < 7 && y >= 1 && y < 3;
            const bool cleared = inRegion && x != 4;
            EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), cleared ? (Rgba{0, 0, 0, 0}) : (Rgba{255, 0, 0, 255}))
                << x << "," << y;
        }

    // Regions that do not lie inside the target are refused.
    const int bad[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 2}, {0, 3, 2, 2}, {0, 0, 0, 2}, {0, 0, 2, 0}};
    for (const auto& r : bad) EXPECT_FALSE(target.beginRegion(8, 4, r[0], r[1], r[2], r[3])) << r[0] << "," << r[1];
}

TEST_F(RenderTargetTest, RefusesSizesItCannotHoldAndForgetsNamesOfALostContext) {
    RenderTarget target;
    const int sizes[][2] = {{0, 4}, {4, 0}, {-1, 4}, {RenderTarget::maxSide() + 1, 4}};
    for (const auto& s : sizes) {
        EXPECT_FALSE(target.begin(s[0], s[1])) << s[0] << " x " << s[1];
        GLint fb = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
        EXPECT_NE(fb, 0);  // the fixture's target is still bound
    }
    ASSERT_TRUE(target.begin(4, 4));
    target.end();
    const unsigned before = target.textureName();
    EXPECT_NE(before, kNoTextureName);
    EXPECT_TRUE(target.holdsPicture());

    Shader::rebind();  // what the application does after losing the context
    EXPECT_FALSE(target.holdsPicture());
    EXPECT_EQ(target.textureName(), kNoTextureName);
    ASSERT_TRUE(target.begin(4, 4));
    target.end();
    EXPECT_TRUE(target.holdsPicture());
    EXPECT_NE(target.textureName(), kNoTextureName);
    ASSERT_TRUE(noGLError());
}

}  // namespace
