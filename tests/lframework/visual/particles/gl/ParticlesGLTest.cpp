// Particle bursts drawn headless: each particle's quad lands where its
// position and size say, in its own colour, all in one draw call; the
// JSON system's emitter draws through its blend mode.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/Texture2D.h"
#include "math/LRandom.h"
#include "resources/ResourceMgr.h"
#include "visual/images/Image.h"
#include "support_gl/GLTestSupport.h"
#include "visual/particles/ParticleSystem.h"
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

// A resource manager whose resource 1 is the given atlas.
class OneTextureMgr : public ResourceMgr {
public:
    LObject* getResource(int id) override { return id == 1 ? atlas : nullptr; }
    Texture2D* atlas = nullptr;
};

// One preset layer: a burst of density + 1 particles at (320, 480), the
// 16 x 16 quad 0 of resource 1 scaled by 2, in the colour given. The
// layer's own colour (multiplied into its particles) is white; absent, it
// would be transparent.
std::string burstPreset(bool additive, float red) {
    return std::string(R"({"name": "probe", "layers": [{"additive": )") + (additive ? "true" : "false") +
           R"(, "emissionDensity": {"value": 1},
      "rangedFormulaColor": {"a0": {"r": {"value": 1}, "g": {"value": 1}, "b": {"value": 1}, "a": {"value": 1}}},
      "rangedParticleParams": {
        "rangedLifetime": {"value": 5},
        "rangedFormulaColor": {"a0": {"r": {"value": )" + std::to_string(red) + R"(}, "a": {"value": 1}}},
        "rangedFormulaScale": {"a0": {"value": 2}},
        "rangedFormulaPosition": {"a0": {"x": {"value": 320}, "y": {"value": 480}}}}}]})";
}

TEST_F(ParticlesGLTest, PresetBurstDrawsItsQuadsThroughTheLayersBlend) {
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    Texture2D* atlas = LAlloc<Texture2D>();
    atlas->prepareForInitialization();
    ASSERT_TRUE(atlas->initWithData(white.data(), Texture2DPixelFormat::RGBA8888, 16, 16, false, true));
    atlas->calculateForQuickDrawing();
    atlas->setQuadsCapacity(1);
    Rectangle whole{0, 0, 16, 16};
    atlas->setQuadAt(&whole, false, 0);
    OneTextureMgr* mgr = LAlloc<OneTextureMgr>();
    mgr->init();
    mgr->atlas = atlas;
    ASSERT_EQ(ResourceMgr::current(), mgr);

    struct Case {
        bool additive;
        uint8_t red;  // two particles of red 0.4 on black
    } cases[] = {{false, 102}, {true, 204}};
    for (const Case& c : cases) {
        LF::ParticleSystem::SystemParams preset;
        std::string error;
        ASSERT_TRUE(preset.parse(burstPreset(c.additive, 0.4f), &error)) << error;
        LF::ParticleSystem::LParticleSystem* system = LF::ParticleSystem::LParticleSystem::create();
        system->simulate(preset, 1, nullptr, nullptr, true);
        system->update(0.01f);
        setUpScreen(640, 960);
        system->draw();
        EXPECT_TRUE(noGLError());
        EXPECT_TRUE(expectPixelAtLogic(320, 480, Rgba{c.red, 0, 0, 255}, 3)) << c.additive;
        EXPECT_TRUE(expectPixelAtLogic(320 + 14, 480 - 14, Rgba{c.red, 0, 0, 255}, 3)) << c.additive;
        EXPECT_TRUE(expectPixelAtLogic(320 + 20, 480, Rgba{0, 0, 0, 255}, 3)) << c.additive;
    }

    // An emitter draws its children from the last added to the first: the
    // older particle ends on top.
    LF::ParticleSystem::LEmitter* emitter = LF::ParticleSystem::LEmitter::create();
    Image* older = Image::createWithQuad((1 << 16) | 0);
    Image* newer = Image::createWithQuad((1 << 16) | 0);
    ASSERT_TRUE(older && newer);
    older->color = RGBAColor{1, 0, 0, 1};
    newer->color = RGBAColor{0, 0, 1, 1};
    older->setPos(Vector{100, 100});
    newer->setPos(Vector{108, 100});
    emitter->addChild(older);
    emitter->addChild(newer);
    setUpScreen(640, 960);
    emitter->draw();
    EXPECT_TRUE(expectPixelAtLogic(112, 108, Rgba{255, 0, 0, 255}, 3));  // overlap: the older one
    EXPECT_TRUE(expectPixelAtLogic(120, 108, Rgba{0, 0, 255, 255}, 3));
    mgr->release();
    atlas->release();
}

}  // namespace
