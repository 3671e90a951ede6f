// Particle bursts drawn headless: each particle's quad lands where its
// position and size say, in its own colour, all in one draw call; the
// JSON system's emitter draws through its blend mode.

#include <gtest/gtest.h>

#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/Texture2D.h"
#include "helpers/math/LRandom.h"
#include "support_gl/GLTestSupport.h"
#include "visual/particles/ParticlesSystem.h"

using lftest::Rgba;

namespace {

class ParticlesGLTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        setUpScreen(640, 960);
        std::vector<uint8_t> white(8 * 8 * 4, 255);
        texture = LAlloc<Texture2D>();
        texture->prepareForInitialization();
        ASSERT_TRUE(texture->initWithData(white.data(), Texture2DPixelFormat::RGBA8888, 8, 8, false, true));
        texture->calculateForQuickDrawing();
    }
    void TearDown() override {
        LSafeRelease(texture);
        GLTest::TearDown();
    }

    // A still burst of n particles from (x, y): no speed, no variance, the
    // 8 x 8 picture scaled by size.
    Particles* burst(int n, float x, float y, float size, RGBAColor color) {
        Particles* p = LAlloc<Particles>();
        EXPECT_TRUE(p->initWithTextureCapacity(texture, n));
        p->source = Vector{x, y};
        p->life = 5;
        p->startSize = Vector{size, size};
        p->startColor = color;
        p->endColor = color;
        p->startSystem(n);
        return LAutorelease(p);
    }

    Texture2D* texture = nullptr;
};

TEST_F(ParticlesGLTest, BurstDrawsEveryParticleInOneCall) {
    Particles* red = burst(3, 100, 100, 5, RGBAColor{1, 0, 0, 1});  // 40 x 40 quads
    // Spread the particles along x by hand.
    for (int i = 0; i < 3; ++i) {
        red->particleAt(i)->pos.x = 100 + 100 * i;
        red->particleAt(i)->startPos = red->particleAt(i)->pos;
    }
    red->update(0.01f);
    drawCalls().clear();
    red->draw();
    EXPECT_EQ(drawCalls().count(), 1);
    EXPECT_EQ(drawCalls().last().count, 18);  // two triangles per particle
    EXPECT_TRUE(noGLError());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(expectPixelAtLogic(100 + 100 * i, 100, Rgba{255, 0, 0, 255}, 3)) << i;
        EXPECT_TRUE(expectPixelAtLogic(100 + 100 * i + 15, 115, Rgba{255, 0, 0, 255}, 3)) << i;
        EXPECT_TRUE(expectPixelAtLogic(100 + 100 * i + 25, 100, Rgba{0, 0, 0, 255}, 3)) << i;  // outside
    }
    EXPECT_TRUE(expectPixelAtLogic(150, 100, Rgba{0, 0, 0, 255}, 3));

    // A removed particle's slot is no longer drawn; the last one took its
    // place.
    red->particleAt(0)->timeToLive = 0;
    red->update(0);
    setUpScreen(640, 960);
    drawCalls().clear();
    red->draw();
    EXPECT_EQ(drawCalls().last().count, 12);
    EXPECT_TRUE(expectPixelAtLogic(100, 100, Rgba{0, 0, 0, 255}, 3));
    EXPECT_TRUE(expectPixelAtLogic(300, 100, Rgba{255, 0, 0, 255}, 3));
}

TEST_F(ParticlesGLTest, ParticlesFallUnderGravityAndFade) {
    LRandom::seed(5);
    Particles* p = burst(1, 320, 200, 4, RGBAColor{0, 1, 0, 1});
    p->gravity = Vector{0, 200};
    p->endColor = RGBAColor{0, 0, 0, 0};
    p->life = 1;
    p->startSystem(1);
    // Two steps of 0.25 s: v = 50 then 100; y = 200 + 12.5 + 25.
    p->update(0.25f);
    p->update(0.25f);
    EXPECT_NEAR(p->particleAt(0)->pos.y, 237.5f, 1e-3);
    p->draw();
    EXPECT_TRUE(noGLError());
    // Half its life: colour (0, 0.5, 0, 0.5) added over black.
    EXPECT_TRUE(expectPixelAtLogic(320, 237.5f, Rgba{0, 128, 0, 255}, 4));
    EXPECT_TRUE(expectPixelAtLogic(320, 200 - 20, Rgba{0, 0, 0, 255}, 3));
}

}  // namespace
