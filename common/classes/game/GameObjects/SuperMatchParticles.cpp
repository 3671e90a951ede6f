/*
 * Configures a spark emitter. The factory releases the object when initWithQuads fails.
 * initWithQuads hands the quad range and a capacity of kStartCount to the base class, then sets
 * every emission parameter. draw wraps the base draw in a single-texture batch under a temporary
 * blend mode.
 */
#include "classes/game/GameObjects/SuperMatchParticles.h"

#include "gfx/GLDrawer.h"

SuperMatchParticles* SuperMatchParticles::createWithQuads(int firstQuad, int lastQuad) {
    SuperMatchParticles* p = LAlloc<SuperMatchParticles>();
    if (!p->initWithQuads(firstQuad, lastQuad)) {
        p->release();
        return nullptr;
    }
    return LAutorelease(p);
}

SuperMatchParticles* SuperMatchParticles::initWithQuads(int firstQuad, int lastQuad) {
    startCount_ = kStartCount;
    if (!Particles::initWithFirstLastQuadCapacity(firstQuad, lastQuad, kStartCount)) return nullptr;
    blendMode = BLEND_ONE_ONE;
    duration = 0.8f;
    gravity = Vector{0.0f, 200.0f};
    posVar = Vector{50.0f, 50.0f};
    angle = -90.0f;
    angleVar = 110.0f;
    speed = 450.0f;
    speedVar = 100.0f;
    radialAccel = -400.0f;
    radialAccelVar = 0.0f;
    tangentialAccel = 0.0f;
    tangentialAccelVar = 0.0f;
    startSize = Vector{0.7f, 0.7f};
    startSizeVar = Vector{0.3f, 0.3f};
    life = 0.8f;
    lifeVar = 0.0f;
    startSpin = 0.0f;
    startSpinVar = 0.0f;
    spinSpeed = 0.0f;
    spinSpeedVar = 0.0f;
    startColor = RGBAColor{1.0f, 1.0f, 1.0f, 1.0f};
    startColorVar = RGBAColor{0.0f, 0.0f, 0.0f, 0.0f};
    endColor = RGBAColor{1.0f, 1.0f, 1.0f, 1.0f};
    endColorVar = RGBAColor{0.0f, 0.0f, 0.0f, 0.0f};
    emissionRate = 100.0f;
    return this;
}

// Spawns each particle exactly as the base class does.
void SuperMatchParticles::initParticle(Particle* p) { Particles::initParticle(p); }

void SuperMatchParticles::draw() {
    // Sparks add light: source alpha onto what is below, in one batch.
    signed char own = blendMode;
    // The stored blendMode is swapped only for this draw and put back, so code reading blendMode
    // outside draw still sees BLEND_ONE_ONE.
    blendMode = BLEND_SRC_ALPHA_ONE;
    startBatchSingleTextureDrawing();
    Particles::draw();
    finishBatchSingleTextureDrawing();
    blendMode = own;
}
