// The classic particle system without a graphics context: emission by burst
// and by rate, duration, motion under gravity, radial and tangential
// acceleration, removal by swapping with the last particle (mirrored by the
// quad drawer), bounds, and frame-by-frame reproducibility with a seed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "resources/ResourceMgr.h"
#include "gfx/Texture2D.h"
#include "math/LRandom.h"
#include "visual/particles/ParticlesSystem.h"
#include "visual/primitives/ImageMultiDrawer.h"

namespace {

// Records the hooks the drawing subclass relies on.
struct Probe : ParticlesSystem {
    std::vector<int> updated, removed;
    void onParticleUpdated(Particle*, int i) override { updated.push_back(i); }
    void onParticleRemoved(Particle*, int i) override { removed.push_back(i); }
};

template <class T>
T* make(int capacity) {
    T* s = LAlloc<T>();
    EXPECT_TRUE(s->initWithCapacity(capacity));
    return LAutorelease(s);
}

// A system whose particles are all alike: no variance, long life.
Probe* plain(int capacity) {
    Probe* s = make<Probe>(capacity);
    s->life = 10;
    s->startColor = RGBAColor{1, 1, 1, 1};
    s->endColor = RGBAColor{1, 1, 1, 1};
    return s;
}

TEST(ClassicParticles, DefaultsAfterInit) {
    Probe* s = make<Probe>(4);
    EXPECT_FALSE(s->active);
    EXPECT_EQ(s->totalParticles, 4);
    EXPECT_EQ(s->particleCount, 0);
    EXPECT_EQ(s->touchMode, unsigned(TOUCHABLE));
    EXPECT_EQ(s->startSize.x, 1);
    EXPECT_EQ(s->startSize.y, 1);
    EXPECT_TRUE(std::isnan(s->endSize.x) && std::isnan(s->endSize.y));
    EXPECT_TRUE(std::isnan(s->source.x) && std::isnan(s->source.y));
    EXPECT_TRUE(s->uniformSizeVariance);
    EXPECT_EQ(s->emissionRate, 0);
}

TEST(ClassicParticles, BurstFillsThenRateWaitsForRoom) {
    Probe* s = plain(10);
    s->life = 0.5f;
    s->emissionRate = 100;
    s->duration = -1;
    EXPECT_TRUE(s->startSystem(10));
    EXPECT_TRUE(s->active);
    EXPECT_EQ(s->particleCount, 10);
    EXPECT_TRUE(s->isFull());
    EXPECT_FALSE(s->addParticle());
    s->update(0.1f);
    EXPECT_EQ(s->particleCount, 10);  // full: nothing added
    // The burst dies at once after 0.5 s (removed at the following update),
    // then the rate refills.
    s->update(0.45f);
    s->update(0.01f);
    EXPECT_EQ(s->removed.size(), 10u);
    EXPECT_EQ(s->particleCount, 0);
    s->update(0.01f);  // the counter kept growing while full
    EXPECT_EQ(s->particleCount, 10);
    // A burst larger than the capacity stops at the capacity.
    Probe* small = plain(3);
    small->startSystem(1000000);
    EXPECT_EQ(small->particleCount, 3);
}

TEST(ClassicParticles, RateAddsOneParticlePerPeriodPassed) {
    Probe* s = plain(50);
    s->emissionRate = 100;
    s->duration = -1;
    s->startSystem(0);
    EXPECT_EQ(s->particleCount, 0);
    s->update(0.035f);
    EXPECT_EQ(s->particleCount, 3);
    EXPECT_NEAR(s->emitCounter, 0.005f, 1e-5f);
    s->update(0.006f);  // the counter passes 0.01 once more
    EXPECT_EQ(s->particleCount, 4);
    // Rates that cannot emit: zero, negative, not finite.
    for (float rate : {0.0f, -5.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        Probe* q = plain(5);
        q->emissionRate = rate;
        q->duration = -1;
        q->startSystem(0);
        q->update(1.0f);
        EXPECT_EQ(q->particleCount, 0) << rate;
    }
}

TEST(ClassicParticles, DurationStopsAtFirstUpdatePastIt) {
    Probe* endless = plain(1);
    endless->duration = -1;
    endless->startSystem(0);
    for (int i = 0; i < 100; ++i) endless->update(0.25f);
    EXPECT_TRUE(endless->active);

    Probe* s = plain(1);
    s->duration = 0.8f;
    s->startSystem(0);
    for (int i = 0; i < 3; ++i) {
        s->update(0.25f);
        EXPECT_TRUE(s->active) << i;
    }
    s->update(0.25f);  // elapsed 1.0 > 0.8
    EXPECT_FALSE(s->active);
    EXPECT_EQ(s->elapsed, 0.8f);  // stopSystem sets elapsed := duration
    EXPECT_EQ(s->emitCounter, 0);
}

TEST(ClassicParticles, MotionUnderGravityRadialAndTangential) {
    Probe* s = plain(1);
    s->source = Vector{100, 100};
    s->angle = 0;
    s->speed = 10;
    s->gravity = Vector{0, 20};
    s->radialAccel = 5;
    s->tangentialAccel = 3;
    s->startSystem(1);
    Particle* p = s->particleAt(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pos.x, 100);
    EXPECT_NEAR(p->dir.x, 10, 1e-5);
    EXPECT_NEAR(p->dir.y, 0, 1e-5);

    // At its start position the particle feels gravity only.
    s->update(0.5f);
    EXPECT_NEAR(p->dir.x, 10, 1e-4);
    EXPECT_NEAR(p->dir.y, 10, 1e-4);
    EXPECT_NEAR(p->pos.x, 105, 1e-4);
    EXPECT_NEAR(p->pos.y, 105, 1e-4);

    // d = (5, 5): n = (0.70711, 0.70711); radial n x 5, tangential
    // (-n.y, n.x) x 3; velocity += 0.5 (radial + tangential + gravity).
    s->update(0.5f);
    const double n = std::sqrt(0.5);
    const double vx = 10 + 0.5 * (n * 5 - n * 3);
    const double vy = 10 + 0.5 * (n * 5 + n * 3 + 20);
    EXPECT_NEAR(p->dir.x, vx, 1e-4);
    EXPECT_NEAR(p->dir.y, vy, 1e-4);
    EXPECT_NEAR(p->pos.x, 105 + 0.5 * vx, 1e-4);
    EXPECT_NEAR(p->pos.y, 105 + 0.5 * vy, 1e-4);
    EXPECT_NEAR(p->timeToLive, 9, 1e-5);
}

TEST(ClassicParticles, ColourSizeAndRotationChangeOverLife) {
    Probe* s = plain(2);
    s->life = 2;
    s->startColor = RGBAColor{1, 0, 0, 1};
    s->endColor = RGBAColor{0, 0, 1, 0};
    s->startSize = Vector{2, 3};
    s->endSize = Vector{4, 1};
    s->startSpin = 90;
    s->spinSpeed = 180;
    s->startSystem(1);
    s->update(1.0f);
    Particle* p = s->particleAt(0);
    EXPECT_NEAR(p->color.r, 0.5, 1e-5);
    EXPECT_NEAR(p->color.b, 0.5, 1e-5);
    EXPECT_NEAR(p->color.a, 0.5, 1e-5);
    EXPECT_NEAR(p->size.x, 3, 1e-5);
    EXPECT_NEAR(p->size.y, 2, 1e-5);
    EXPECT_NEAR(p->rotation, M_PI / 2 + M_PI, 1e-5);

    // End size NaN: the size never changes.
    Probe* keep = plain(1);
    keep->startSize = Vector{2, 3};
    keep->startSystem(1);
    for (int i = 0; i < 5; ++i) keep->update(0.3f);
    EXPECT_EQ(keep->particleAt(0)->size.x, 2);
    EXPECT_EQ(keep->particleAt(0)->size.y, 3);
    // Only one axis given: the other keeps its start size (no NaN).
    Probe* half = plain(1);
    half->life = 1;
    half->startSize = Vector{2, 3};
    half->endSize = Vector{4, std::nanf("")};
    half->startSystem(1);
    half->update(0.5f);
    EXPECT_NEAR(half->particleAt(0)->size.x, 3, 1e-5);
    EXPECT_EQ(half->particleAt(0)->size.y, 3);
}

TEST(ClassicParticles, DeadParticleIsReplacedByTheLast) {
    Probe* s = plain(8);
    s->startSystem(5);
    for (int i = 0; i < 5; ++i) s->particleAt(i)->pos.x = float(i);  // tags
    s->particleAt(2)->timeToLive = 0;
    s->removed.clear();
    s->updated.clear();
    s->update(0);
    EXPECT_EQ(s->removed, (std::vector<int>{2}));
    ASSERT_EQ(s->particleCount, 4);
    std::vector<float> tags;
    for (int i = 0; i < 4; ++i) tags.push_back(s->particleAt(i)->pos.x);
    EXPECT_EQ(tags, (std::vector<float>{0, 1, 4, 3}));
    // Slot 2 is examined again after the swap and updated.
    EXPECT_EQ(s->updated, (std::vector<int>{0, 1, 2, 3}));

    // Two dying in a row, the last one among them.
    s->particleAt(2)->timeToLive = 0;
    s->particleAt(3)->timeToLive = 0;
    s->update(0);
    EXPECT_EQ(s->particleCount, 2);
}

TEST(ClassicParticles, DrawerMirrorsTheParticleArray) {
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    Texture2D* tex = LAlloc<Texture2D>();
    tex->prepareForInitialization();
    ASSERT_TRUE(tex->initWithData(white.data(), Texture2DPixelFormat::RGBA8888, 4, 4, false, true));
    Particles* s = LAlloc<Particles>();
    ASSERT_TRUE(s->initWithTextureCapacity(tex, 8));
    s->life = 10;
    s->startColor = RGBAColor{1, 1, 1, 1};
    s->startSystem(5);
    for (int i = 0; i < 5; ++i) {
        s->particleAt(i)->pos = Vector{float(10 * i), 0};
        s->particleAt(i)->startPos = s->particleAt(i)->pos;
    }
    s->update(0);
    ASSERT_NE(s->drawer, nullptr);
    // The whole 4 x 4 picture, size 1: the quad is centred on the position.
    EXPECT_NEAR(s->drawer->vertexQuad(4).tl.x, 38, 1e-4);
    EXPECT_NEAR(s->drawer->vertexQuad(4).br.x, 42, 1e-4);
    s->particleAt(2)->timeToLive = 0;
    s->update(0);
    EXPECT_NEAR(s->drawer->vertexQuad(2).tl.x, 38, 1e-4);  // particle 4 moved in
    EXPECT_EQ(s->particleCount, 4);

    // Rotation turns the corners about the position.
    s->particleAt(0)->rotation = float(M_PI / 2);
    s->update(0);
    EXPECT_NEAR(s->drawer->vertexQuad(0).tl.x, 2, 1e-4);
    EXPECT_NEAR(s->drawer->vertexQuad(0).tl.y, -2, 1e-4);
    s->release();
    tex->release();
}

// A resource manager whose resource 2 is the given atlas.
class AtlasMgr : public ResourceMgr {
public:
    LObject* getResource(int id) override { return id == 2 ? atlas : nullptr; }
    Texture2D* atlas = nullptr;
};

TEST(ClassicParticles, QuadsArePickedFromTheResourceAtlasRange) {
    std::vector<uint8_t> white(8 * 8 * 4, 255);
    Texture2D* tex = LAlloc<Texture2D>();
    tex->prepareForInitialization();
    ASSERT_TRUE(tex->initWithData(white.data(), Texture2DPixelFormat::RGBA8888, 8, 8, false, true));
    tex->setQuadsCapacity(3);
    const Rectangle quads[3] = {{0, 0, 2, 2}, {2, 0, 4, 4}, {0, 4, 6, 2}};
    for (int i = 0; i < 3; ++i) tex->setQuadAt(&quads[i], false, i);
    AtlasMgr* mgr = LAlloc<AtlasMgr>();
    mgr->init();
    mgr->atlas = tex;

    LRandom::seed(3);
    Particles* s = LAlloc<Particles>();
    ASSERT_TRUE(s->initWithFirstLastQuadCapacity((2 << 16) | 1, (2 << 16) | 2, 40));
    EXPECT_EQ(s->texture, tex);
    EXPECT_EQ(s->firstQuad, 1);
    EXPECT_EQ(s->lastQuad, 2);
    s->life = 1;
    s->startSystem(40);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 40; ++i) {
        const Particle* p = s->particleAt(i);
        for (int q = 0; q < 3; ++q)
            if (p->width == quads[q].width && p->height == quads[q].height) ++seen[q];
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_EQ(seen[1] + seen[2], 40);
    s->release();

    // A resource that is not a loaded texture: no system.
    Particles* missing = LAlloc<Particles>();
    EXPECT_EQ(missing->initWithQuadCapacity(7 << 16, 4), nullptr);
    missing->release();
    mgr->release();
    tex->release();
}

TEST(ClassicParticles, CapacityIsBounded) {
    Probe* none = make<Probe>(-7);
    EXPECT_EQ(none->totalParticles, 0);
    EXPECT_TRUE(none->isFull());
    EXPECT_FALSE(none->addParticle());
    Probe* huge = make<Probe>(1 << 30);
    EXPECT_EQ(huge->totalParticles, ParticlesSystem::kMaxCapacity);
}

// Every particle's full state after each frame.
std::vector<Particle> runFrames(uint64_t seed) {
    LRandom::seed(seed);
    Probe* s = plain(64);
    s->source = Vector{50, 60};
    s->posVar = Vector{5, 5};
    s->angle = 90;
    s->angleVar = 45;
    s->speed = 30;
    s->speedVar = 10;
    s->radialAccel = 2;
    s->radialAccelVar = 1;
    s->tangentialAccelVar = 3;
    s->life = 0.5f;
    s->lifeVar = 0.3f;
    s->startColorVar = RGBAColor{0.2f, 0.2f, 0.2f, 0.2f};
    s->endSize = Vector{0, 0};
    s->endSizeVar = Vector{1, 1};
    s->uniformSizeVariance = false;
    s->emissionRate = 40;
    s->duration = 1.5f;
    s->startSystem(10);
    std::vector<Particle> frames;
    for (int f = 0; f < 60; ++f) {
        s->update(1.0f / 30);
        for (int i = 0; i < s->particleCount; ++i) frames.push_back(*s->particleAt(i));
        frames.push_back(Particle{});  // frame separator
    }
    return frames;
}

bool sameBytes(const std::vector<Particle>& a, const std::vector<Particle>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Particle)) == 0;
}

TEST(ClassicParticles, FixedSeedAndStepReplayFrameByFrame) {
    std::vector<Particle> a = runFrames(2024);
    std::vector<Particle> b = runFrames(2024);
    std::vector<Particle> c = runFrames(2025);
    EXPECT_GT(a.size(), 100u);
    EXPECT_TRUE(sameBytes(a, b));
    EXPECT_FALSE(sameBytes(a, c));
}

}  // namespace
