/*
 * Runs a classic particle emitter over a fixed array of plain particle records. The Particles
 * subclass mirrors that array, slot for slot, into a coloured multi-quad drawer. Each update first
 * emits at the emission rate (startSystem adds a burst instead), then moves every live record and
 * removes dead ones by copying the last record into their slot. Every change passes through
 * onParticleUpdated and onParticleRemoved, which Particles uses to rewrite the matching drawer
 * slot, so the drawer's first particleCount quads track the live particles. initParticle expects
 * particleCount to be the index of the record being filled.
 */
#include "visual/particles/ParticlesSystem.h"

#include <cmath>
#include <limits>
#include <new>

#include "gfx/ScreenSizeMgr.h"
#include "gfx/Texture2D.h"
#include "math/LRandom.h"
#include "visual/primitives/ImageMultiDrawer.h"
#include "visual/images/Image.h"

namespace {

// NaN marks "unset" for source and endSize; the code tests it with std::isnan, because NaN never
// compares equal to anything.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDegToRad = float(M_PI / 180.0);

// Uniform in [-1, 1), a fresh draw each call.
inline float rnd() { return LRandom::signedUnitFloat(); }

// For example, -5 gives 0 and 70000 gives 65536.
int clampCapacity(int n) { return n < 0 ? 0 : (n > ParticlesSystem::kMaxCapacity ? ParticlesSystem::kMaxCapacity : n); }

}  // namespace

// ---------------------------------------------------------------- ParticlesSystem

ParticlesSystem* ParticlesSystem::initWithCapacity(int n) {
    if (!BaseElement::init()) return nullptr;
    touchMode = TOUCHABLE;
    n = clampCapacity(n);
    // Zero-filled records.
    particles.reset(new (std::nothrow) Particle[size_t(n > 0 ? n : 1)]());
    // The array has at least one record, so a capacity of 0 still owns an array while
    // totalParticles stays 0 and no record is used. A failed allocation returns null.
    if (!particles) return nullptr;
    totalParticles = n;
    particleCount = 0;
    active = false;
    duration = elapsed = 0;
    gravity = posVar = Vector{0, 0};
    source = Vector{kNaN, kNaN};
    angle = angleVar = startSpin = startSpinVar = spinSpeed = spinSpeedVar = 0;
    speed = speedVar = tangentialAccel = tangentialAccelVar = radialAccel = radialAccelVar = 0;
    startSize = Vector{1, 1};
    startSizeVar = Vector{0, 0};
    endSize = Vector{kNaN, kNaN};
    endSizeVar = Vector{0, 0};
    uniformSizeVariance = true;
    life = lifeVar = 0;
    startColor = startColorVar = endColor = endColorVar = RGBAColor{0, 0, 0, 0};
    emissionRate = emitCounter = 0;
    return this;
}

bool ParticlesSystem::isFull() { return particleCount >= totalParticles; }

// The record is filled and reported while particleCount still equals its index, and is counted
// only afterwards. Particles::initParticle and onParticleUpdated use that index as the drawer
// slot.
bool ParticlesSystem::addParticle() {
    if (isFull()) return false;
    Particle* p = &particles[particleCount];
    initParticle(p);
    onParticleUpdated(p, particleCount);
    ++particleCount;
    return true;
}

void ParticlesSystem::initParticle(Particle* p) {
    // 1. Source and position.
    Vector src = (!std::isnan(source.x) || !std::isnan(source.y)) ? source : Vector{x, y};
    p->startPos = src;
    p->pos.x = src.x + posVar.x * rnd();
    p->pos.y = src.y + posVar.y * rnd();
    // 2. Direction and speed.
    const float a = (angle + angleVar * rnd()) * kDegToRad;
    const float s = speed + speedVar * rnd();
    p->dir = Vector{s * std::cos(a), s * std::sin(a)};
    // 3. Accelerations.
    p->radialAccel = radialAccel + radialAccelVar * rnd();
    p->tangentialAccel = tangentialAccel + tangentialAccelVar * rnd();
    // 4. Life.
    p->timeToLive = life + lifeVar * rnd();
    const float ttl = p->timeToLive;
    // 5. Colours, r, g, b, a of the start then of the end.
    RGBAColor start;
    // Each channel takes its own random draw, so channels vary independently.
    start.r = startColor.r + startColorVar.r * rnd();
    start.g = startColor.g + startColorVar.g * rnd();
    start.b = startColor.b + startColorVar.b * rnd();
    start.a = startColor.a + startColorVar.a * rnd();
    RGBAColor end;
    end.r = endColor.r + endColorVar.r * rnd();
    end.g = endColor.g + endColorVar.g * rnd();
    end.b = endColor.b + endColorVar.b * rnd();
    end.a = endColor.a + endColorVar.a * rnd();
    p->color = start;
    // A particle without life is removed before it moves; its rates stay 0
    // rather than infinite.
    if (ttl > 0) {
        // Rates are per second. For example, a start alpha of 1, an end alpha of 0 and ttl 2 give
        // deltaColor.a = -0.5.
        p->deltaColor = RGBAColor{(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                                  (end.a - start.a) / ttl};
    } else {
        p->deltaColor = RGBAColor{0, 0, 0, 0};
    }
    // 6. Size.
    float r1 = rnd();
    // With uniform variance, both axes share one draw. For example, startSize (1, 1), startSizeVar
    // (0.5, 0.5) and r1 = 0.2 give (1.1, 1.1).
    float r2 = uniformSizeVariance ? r1 : rnd();
    p->size = Vector{startSize.x + startSizeVar.x * r1, startSize.y + startSizeVar.y * r2};
    p->deltaSize = Vector{0, 0};
    if (!std::isnan(endSize.x) || !std::isnan(endSize.y)) {
        float e1 = rnd();
        float e2 = uniformSizeVariance ? e1 : rnd();
        Vector end2{endSize.x + endSizeVar.x * e1, endSize.y + endSizeVar.y * e2};
        // An axis whose end size is NaN keeps its start size.
        if (ttl > 0) {
            // Size 1, end size 3 and ttl 2 give deltaSize 1 per second.
            if (!std::isnan(end2.x)) p->deltaSize.x = (end2.x - p->size.x) / ttl;
            if (!std::isnan(end2.y)) p->deltaSize.y = (end2.y - p->size.y) / ttl;
        }
    }
    // 7. Rotation.
    p->rotation = (startSpin + startSpinVar * rnd()) * kDegToRad;
    p->deltaRotation = (spinSpeed + spinSpeedVar * rnd()) * kDegToRad;
}

// Sets the count to 0 without calling onParticleRemoved, so existing records are overwritten. Then
// n particles are added at once, stopping early at capacity. It returns true even when fewer than
// n were added.
bool ParticlesSystem::startSystem(int n) {
    particleCount = 0;
    while (particleCount < n) {
        if (!addParticle()) break;
    }
    active = true;
    return true;
}

void ParticlesSystem::stopSystem() {
    // Setting elapsed to duration lets the duration check settle. Already-live particles keep
    // moving in update because that loop does not depend on active.
    active = false;
    elapsed = duration;
    emitCounter = 0;
}

// Leaves active unchanged; only the clocks restart.
void ParticlesSystem::resetSystem() {
    elapsed = 0;
    emitCounter = 0;
}

void ParticlesSystem::onParticleUpdated(Particle*, int) {}
void ParticlesSystem::onParticleRemoved(Particle*, int) {}

void ParticlesSystem::update(float dt) {
    BaseElement::update(dt);
    if (active) {
        // Only a positive finite rate emits continuously.
        if (emissionRate > 0 && std::isfinite(emissionRate)) {
            const float rate = 1.0f / emissionRate;
            emitCounter += dt;
            while (particleCount < totalParticles && emitCounter > rate) {
                addParticle();
                emitCounter -= rate;
            }
        }
        elapsed += dt;
        // A duration of -1 never stops the system.
        if (duration != -1 && elapsed > duration) stopSystem();
    }
    // Particles emitted just above are already within particleCount, so this loop advances them by
    // the same dt.
    int i = 0;
    while (i < particleCount) {
        Particle* p = &particles[i];
        if (p->timeToLive <= 0) {
            // The hook runs before the copy and the decrement, so Particles can still find the
            // last slot at particleCount - 1. i is not incremented, so the record moved into slot
            // i is processed in this same pass.
            onParticleRemoved(p, i);
            if (i != particleCount - 1) particles[i] = particles[particleCount - 1];
            --particleCount;
            continue;
        }
        Vector radial{0, 0}, tangential{0, 0};
        const float dx = p->pos.x - p->startPos.x, dy = p->pos.y - p->startPos.y;
        // At the emission point the radial direction is undefined, so neither acceleration applies
        // until the particle has moved. The tangential vector (-ny, nx) is the radial unit turned
        // 90 degrees.
        if (dx != 0 || dy != 0) {
            const float len = std::sqrt(dx * dx + dy * dy);
            const float nx = dx / len, ny = dy / len;
            radial = Vector{nx * p->radialAccel, ny * p->radialAccel};
            tangential = Vector{-ny * p->tangentialAccel, nx * p->tangentialAccel};
        }
        // Velocity is updated before position, so this step's acceleration already moves the
        // particle.
        p->dir.x += dt * (radial.x + tangential.x + gravity.x);
        p->dir.y += dt * (radial.y + tangential.y + gravity.y);
        p->pos.x += dt * p->dir.x;
        p->pos.y += dt * p->dir.y;
        p->color.r += dt * p->deltaColor.r;
        p->color.g += dt * p->deltaColor.g;
        p->color.b += dt * p->deltaColor.b;
        p->color.a += dt * p->deltaColor.a;
        // Life runs out after drawing data is updated. A particle reaching 0 here is still shown
        // this frame and removed on the next update.
        p->timeToLive -= dt;
        p->size.x += dt * p->deltaSize.x;
        p->size.y += dt * p->deltaSize.y;
        p->rotation += dt * p->deltaRotation;
        onParticleUpdated(p, i);
        ++i;
    }
}

// ---------------------------------------------------------------- Particles

Particles* Particles::initWithQuadCapacity(int quadId, int n) {
    return initWithFirstLastQuadCapacity(quadId, quadId, n);
}

Particles* Particles::initWithFirstLastQuadCapacity(int firstQuadId, int last, int n) {
    return initWithTextureFirstLastQuadCapacity(Image::textureOfResource(firstQuadId >> 16), firstQuadId, last, n);
}

Particles* Particles::initWithTextureCapacity(Texture2D* t, int n) {
    if (!t) return nullptr;
    // With quadsCapacity 0, last is -1 and keeps 65535 after masking. Every pick is then out of
    // range and draws the whole picture.
    return initWithTextureFirstLastQuadCapacity(t, 0, t->quadsCapacity - 1, n);
}

Particles* Particles::initWithTextureFirstLastQuadCapacity(Texture2D* t, int first, int last, int n) {
    if (!t) return nullptr;
    if (!initWithCapacity(n)) return nullptr;
    // The drawer gets one slot per particle record, using the already clamped totalParticles.
    ImageMultiDrawerWithColors* d = ImageMultiDrawerWithColors::createWithTextureandCapacity(t, totalParticles);
    if (!d) return nullptr;
    drawer = d;
    width = ScreenSizeMgr::SCREEN.x;
    height = ScreenSizeMgr::SCREEN.y;
    texture = t;
    // Masking turns full quad ids into indices within the texture.
    firstQuad = first & 0xFFFF;
    lastQuad = last & 0xFFFF;
    return this;
}

void Particles::dealloc() {
    texture = nullptr;
    drawer = nullptr;
    ParticlesSystem::dealloc();
}

// The base record comes first, so the quad choice cannot disturb the random draws of the base
// fields. The quad index is uniform over firstQuad .. lastQuad; when last is not above first,
// firstQuad is used.
void Particles::initParticle(Particle* p) {
    ParticlesSystem::initParticle(p);
    if (!texture || !drawer) return;
    int q = firstQuad;
    if (lastQuad > firstQuad) q = firstQuad + int(LRandom::uniformBelow(uint32_t(lastQuad - firstQuad + 1)));
    // A quad the texture does not have draws the whole picture.
    Quad2D tc;
    if (q >= 0 && q < texture->quadsCapacity) {
        tc = texture->quadTexCoords[q];
    } else {
        q = -1;
        tc = Quad2D{{0, 0}, {texture->maxS, 0}, {0, texture->maxT}, {texture->maxS, texture->maxT}};
    }
    const Quad2D none{};
    // Stores the texture quad at the slot being filled, with empty corners. onParticleUpdated,
    // called right after by addParticle, fills in the corners.
    drawer->setTextureQuadatVertexQuadatIndex(&tc, &none, particleCount);
    Vector s = texture->getQuadSize(q);
    // The quad's own size, which onParticleUpdated scales by the particle's size.
    p->width = s.x;
    p->height = s.y;
}

void Particles::onParticleUpdated(Particle* p, int index) {
    if (!drawer) return;
    const float px = p->pos.x, py = p->pos.y;
    // For example, size (2, 1) on a 10 by 4 quad gives half extents 10 and 2. The four corners are
    // then turned by rotation about the particle's position.
    const float hw = p->size.x * p->width / 2, hh = p->size.y * p->height / 2;
    const float c = std::cos(p->rotation), s = std::sin(p->rotation);
    auto turn = [&](float cx, float cy) {
        return Vector{px + c * (cx - px) - s * (cy - py), py + s * (cx - px) + c * (cy - py)};
    };
    Quad2D q{turn(px - hw, py - hh), turn(px + hw, py - hh), turn(px - hw, py + hh), turn(px + hw, py + hh)};
    // The setter writes both quads, so the stored texture quad is read back and written again
    // unchanged.
    const Quad2D tc = drawer->textureQuad(index);
    drawer->setTextureQuadatVertexQuadatIndex(&tc, &q, index);
    drawer->setColorAtIndex(p->color, index);
}

void Particles::onParticleRemoved(Particle*, int index) {
    const int last = particleCount - 1;
    // Mirrors the record swap in update: the last slot's quad and colour move into index. Nothing
    // is copied when the removed particle is the last one or the last slot lies outside the
    // drawer.
    if (!drawer || index == last || last < 0 || last >= drawer->getCapacity()) return;
    const Quad2D tc = drawer->textureQuad(last);
    const Quad2D v = drawer->vertexQuad(last);
    drawer->setTextureQuadatVertexQuadatIndex(&tc, &v, index);
    drawer->setColorAtIndex(drawer->colorAtIndex(last), index);
}

void Particles::draw() {
    preDraw();
    // Only the first particleCount slots are drawn; stale slots past them are ignored.
    if (drawer && particleCount > 0) drawer->drawNumberOfQuadsStartingFrom(particleCount, 0, false);
    postDraw();
}
