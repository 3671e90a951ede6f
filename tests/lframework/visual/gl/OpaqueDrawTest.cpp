// Opaque pictures are drawn with blending off where blending would only
// copy them (the same pixels without reading the screen back), and quads
// whose colour adds nothing under the blend function in force are not drawn.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "gfx/ElementBlend.h"
#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "gfx/Texture2D.h"
#include "support_gl/GLTestSupport.h"
#include "support_gl/RectElement.h"
#include "visual/ElementTypes.h"

namespace {

using lftest::Rgba;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

// 16 x 16 texels: columns 0-7 opaque green, column 8 transparent, columns
// 9-15 half-transparent blue (premultiplied).
std::vector<uint8_t> atlasPixels() {
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &px[size_t(y * 16 + x) * 4];
            if (x < 8) p[1] = 255, p[3] = 255;
            if (x > 8) p[2] = 128, p[3] = 128;
        }
    return px;
}

class OpaqueDrawTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        setUpScreen(640, 960);
        const std::vector<uint8_t> px = atlasPixels();
        texture_ = new Texture2D;
        ASSERT_EQ(texture_->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, 16, 16, false, true), texture_);
        // Quad 0 lies in the green columns with its ring of one texel (the
        // filter's reach) green too; quad 1 is the translucent part; quad 2
        // is green but its ring takes in the transparent column 8.
        const Rectangle quads[3] = {{1, 0, 6, 16}, {10, 0, 5, 16}, {2, 0, 6, 16}};
        texture_->setQuadsCapacity(3);
        for (int i = 0; i < 3; ++i) texture_->setQuadAt(&quads[i], false, i);
        // Blending as each draw call found it.
        drawCalls().onDraw = [this](const lftest::DrawCall&) { blended_.push_back(glIsEnabled(GL_BLEND) == GL_TRUE); };
    }
    void TearDown() override {
        while (isBatchedDrawingOn()) endBatchedDrawing();
        if (texture_) texture_->release();
        LAutoReleasePool::instance()->clearPool(true);
        GLTest::TearDown();
    }
    // Fills the screen with opaque red (blending off for the fill).
    void redBackground() {
        ElementBlend::applyMode(6);
        lGLBatch.applyAndPushColor(RGBAColor{1, 0, 0, 1});
        drawGLColorAtQuad(Quad2D{{0, 0}, {640, 0}, {0, 960}, {640, 960}}, true);
        lGLBatch.popColor();
        ElementBlend::enableBlending();
        blended_.clear();
        drawCalls().clear();
    }

    Texture2D* texture_ = nullptr;
    std::vector<bool> blended_;
};

TEST_F(OpaqueDrawTest, AnOpaqueQuadInAnOpaqueColourUnderOverBlendingIsDrawnWithBlendingOff) {
    struct Case {
        const char* what;
        int quad;
        float alpha;
        int mode;  // element blend mode in force (1: ONE, ONE_MINUS_SRC_ALPHA)
        bool batched;
        bool wantBlending;
    };
    const Case cases[] = {
        {"opaque quad, batched", 0, 1.0f, 1, true, false},
        {"opaque quad, drawn at once", 0, 1.0f, 1, false, false},
        {"opaque quad under SRC_ALPHA, ONE_MINUS_SRC_ALPHA", 0, 1.0f, 0, true, false},
        {"opaque quad at half alpha", 0, 0.5f, 1, true, true},
        {"opaque quad added (ONE, ONE)", 0, 1.0f, 3, true, true},
        {"translucent quad", 1, 1.0f, 1, true, true},
        {"opaque quad whose filter reaches a transparent texel", 2, 1.0f, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        redBackground();
        ElementBlend::applyMode(c.mode);
        if (c.batched) beginBatchedDrawing();
        lGLBatch.applyAndPushColor(RGBAColor{c.alpha, c.alpha, c.alpha, c.alpha});
        texture_->drawQuadAtPoint(c.quad, Vector{100, 100}, false);
        lGLBatch.popColor();
        if (c.batched) endBatchedDrawing();
        ASSERT_TRUE(noGLError());
        ASSERT_EQ(blended_.size(), 1u);
        EXPECT_EQ(blended_[0], c.wantBlending);
        // Blending is on again for whatever comes next.
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        ElementBlend::applyMode(1);
    }
    // Drawn without blending, the opaque quad shows exactly its texels
    // over the red screen.
    redBackground();
    texture_->drawQuadAtPoint(0, Vector{100, 100}, false);
    EXPECT_TRUE(expectPixelAtLogic(103, 108, kGreen, 0));
    EXPECT_TRUE(expectPixelAtLogic(98, 108, kRed, 0));
}

TEST_F(OpaqueDrawTest, OpaquePlacesAreFoundWhileThePixelsAreInMemoryAndForgottenWhenTheyChange) {
    // The areas were found at the first upload, before the pixels went.
    redBackground();
    texture_->drawQuadAtPoint(0, Vector{100, 100}, false);
    ASSERT_EQ(texture_->pixels, nullptr);
    texture_->drawQuadAtPoint(0, Vector{200, 100}, false);
    ASSERT_EQ(blended_.size(), 2u);
    EXPECT_FALSE(blended_[0]);
    EXPECT_FALSE(blended_[1]);

    // A whole picture that is opaque everywhere draws unblended as a
    // whole, a part of it too; changed pixels are not trusted any more.
    const std::vector<uint8_t> green(8 * 8 * 4, 255);
    Texture2D* whole = new Texture2D;
    ASSERT_EQ(whole->initWithData(green.data(), Texture2DPixelFormat::RGBA8888, 8, 8, false, true), whole);
    redBackground();
    whole->drawAtPoint(Vector{10, 10}, false);
    whole->drawRectAtPoint(-1, Rectangle{2, 2, 3, 3}, Vector{30, 10}, false);
    whole->markRectChanged(0, 0, 1, 1);
    whole->drawAtPoint(Vector{50, 10}, false);
    ASSERT_EQ(blended_.size(), 3u);
    EXPECT_FALSE(blended_[0]);
    EXPECT_FALSE(blended_[1]);
    EXPECT_TRUE(blended_[2]);
    whole->release();
}

TEST_F(OpaqueDrawTest, AQuadWhoseColourAddsNothingIsNotDrawn) {
    struct Case {
        const char* what;
        RGBAColor color;
        int mode;  // element blend mode of the veil (6: blending off)
        bool drawn;
    };
    const Case cases[] = {
        {"transparent black over premultiplied blending", {0, 0, 0, 0}, 1, false},
        {"alpha 0 with colour under SRC_ALPHA, ONE_MINUS_SRC_ALPHA", {1, 1, 1, 0}, 0, false},
        {"alpha 0 with colour under SRC_ALPHA, ONE", {1, 1, 1, 0}, 2, false},
        {"alpha 0 with colour added under ONE, ONE_MINUS_SRC_ALPHA", {0.5f, 0, 0, 0}, 1, true},
        {"a faint veil", {0, 0, 0, 0.1f}, 1, true},
        {"transparent black with blending off (written as it is)", {0, 0, 0, 0}, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        redBackground();
        BaseElement* root = lftest::RectElement::make(0, 0, 640, 960, RGBAColor{1, 1, 1, 1});
        root->passColorToChildren = false;
        lftest::RectElement* veil = lftest::RectElement::make(0, 0, 640, 960, c.color);
        veil->premultiplyColor = false;
        veil->blendMode = ElementBlendMode(c.mode);
        root->addChild(veil);
        drawCalls().clear();
        root->draw();
        ASSERT_TRUE(noGLError());
        // The root's own fill, then the veil's when it is drawn.
        EXPECT_EQ(drawCalls().count(), c.drawn ? 2u : 1u);
        // Textured quads follow the same rule.
        drawCalls().clear();
        ElementBlend::applyMode(c.mode == 6 ? 6 : c.mode);
        lGLBatch.applyAndPushColor(c.color);
        texture_->drawQuadAtPoint(1, Vector{100, 100}, false);
        lGLBatch.popColor();
        ElementBlend::enableBlending();
        ElementBlend::applyMode(1);
        EXPECT_EQ(drawCalls().count(), c.drawn ? 1u : 0u);
    }
}

}  // namespace
