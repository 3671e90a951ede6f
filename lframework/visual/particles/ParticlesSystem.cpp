#include "visual/particles/ParticlesSystem.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "gfx/GLDrawer.h"
#include "gfx/ScreenSizeMgr.h"
#include "gfx/Texture2D.h"
#include "helpers/math/LRandom.h"
#include "visual_res/images/Image.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDegToRad = float(M_PI / 180.0);

// Uniform in [-1, 1), a fresh draw each call.
inline float rnd() { return LRandom::signedUnitFloat(); }

int clampCapacity(int n) { return n < 0 ? 0 : (n > ParticlesSystem::kMaxCapacity ? ParticlesSystem::kMaxCapacity : n); }

}  // namespace

// ---------------------------------------------------------------- ParticlesSystem

ParticlesSystem* ParticlesSystem::initWithCapacity(int n) {
    if (!BaseElement::init()) return nullptr;
    touchMode = TOUCHABLE;
    n = clampCapacity(n);
    std::free(particles);
    particles = static_cast<Particle*>(std::calloc(size_t(n > 0 ? n : 1), sizeof(Particle)));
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

void ParticlesSystem::dealloc() {
    std::free(particles);
    particles = nullptr;
    BaseElement::dealloc();
}

bool ParticlesSystem::isFull() { return particleCount >= totalParticles; }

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
        p->deltaColor = RGBAColor{(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                                  (end.a - start.a) / ttl};
    } else {
        p->deltaColor = RGBAColor{0, 0, 0, 0};
    }
    // 6. Size.
    float r1 = rnd();
    float r2 = uniformSizeVariance ? r1 : rnd();
    p->size = Vector{startSize.x + startSizeVar.x * r1, startSize.y + startSizeVar.y * r2};
    p->deltaSize = Vector{0, 0};
    if (!std::isnan(endSize.x) || !std::isnan(endSize.y)) {
        float e1 = rnd();
        float e2 = uniformSizeVariance ? e1 : rnd();
        Vector end2{endSize.x + endSizeVar.x * e1, endSize.y + endSizeVar.y * e2};
        // An axis whose end size is NaN keeps its start size.
        if (ttl > 0) {
            if (!std::isnan(end2.x)) p->deltaSize.x = (end2.x - p->size.x) / ttl;
            if (!std::isnan(end2.y)) p->deltaSize.y = (end2.y - p->size.y) / ttl;
        }
    }
    // 7. Rotation.
    p->rotation = (startSpin + startSpinVar * rnd()) * kDegToRad;
    p->deltaRotation = (spinSpeed + spinSpeedVar * rnd()) * kDegToRad;
}

bool ParticlesSystem::startSystem(int n) {
    particleCount = 0;
    while (particleCount < n) {
        if (!addParticle()) break;
    }
    active = true;
    return true;
}

void ParticlesSystem::stopSystem() {
    active = false;
    elapsed = duration;
    emitCounter = 0;
}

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
        if (duration != -1 && elapsed > duration) stopSystem();
    }
    int i = 0;
    while (i < particleCount) {
        Particle* p = &particles[i];
        if (p->timeToLive <= 0) {
            onParticleRemoved(p, i);
            if (i != particleCount - 1) particles[i] = particles[particleCount - 1];
            --particleCount;
            continue;
        }
        Vector radial{0, 0}, tangential{0, 0};
        const float dx = p->pos.x - p->startPos.x, dy = p->pos.y - p->startPos.y;
        if (dx != 0 || dy != 0) {
            const float len = std::sqrt(dx * dx + dy * dy);
            const float nx = dx / len, ny = dy / len;
            radial = Vector{nx * p->radialAccel, ny * p->radialAccel};
            tangential = Vector{-ny * p->tangentialAccel, nx * p->tangentialAccel};
        }
        p->dir.x += dt * (radial.x + tangential.x + gravity.x);
        p->dir.y += dt * (radial.y + tangential.y + gravity.y);
        p->pos.x += dt * p->dir.x;
        p->pos.y += dt * p->dir.y;
        p->color.r += dt * p->deltaColor.r;
        p->color.g += dt * p->deltaColor.g;
        p->color.b += dt * p->deltaColor.b;
        p->color.a += dt * p->deltaColor.a;
        p->timeToLive -= dt;
        p->size.x += dt * p->deltaSize.x;
        p->size.y += dt * p->deltaSize.y;
        p->rotation += dt * p->deltaRotation;
        onParticleUpdated(p, i);
        ++i;
    }
}

// ---------------------------------------------------------------- ParticleQuadDrawer

ParticleQuadDrawer* ParticleQuadDrawer::create(Texture2D* texture, int capacity) {
    if (!texture) return nullptr;
    ParticleQuadDrawer* d = LAlloc<ParticleQuadDrawer>();
    const size_t n = size_t(clampCapacity(capacity));
    const size_t alloc = n > 0 ? n : 1;
    d->capacity = int(n);
    d->texCoords = static_cast<Quad2D*>(std::calloc(alloc, sizeof(Quad2D)));
    d->vertices = static_cast<Quad2D*>(std::calloc(alloc, sizeof(Quad2D)));
    d->colors = static_cast<RGBAColor*>(std::calloc(alloc, sizeof(RGBAColor)));
    d->triVertices = static_cast<Vector*>(std::calloc(alloc * 6, sizeof(Vector)));
    d->triTexCoords = static_cast<Vector*>(std::calloc(alloc * 6, sizeof(Vector)));
    d->triColors = static_cast<RGBAColor*>(std::calloc(alloc * 6, sizeof(RGBAColor)));
    if (!d->texCoords || !d->vertices || !d->colors || !d->triVertices || !d->triTexCoords || !d->triColors) {
        d->release();
        return nullptr;
    }
    LAssignRetained(d->texture, texture);
    return LAutorelease(d);
}

void ParticleQuadDrawer::dealloc() {
    std::free(texCoords);
    std::free(vertices);
    std::free(colors);
    std::free(triVertices);
    std::free(triTexCoords);
    std::free(triColors);
    LSafeRelease(texture);
    texture = nullptr;
    LObject::dealloc();
}

void ParticleQuadDrawer::setTextureQuad(int slot, const Quad2D& tc) {
    if (slot >= 0 && slot < capacity) texCoords[slot] = tc;
}
void ParticleQuadDrawer::setVertexQuad(int slot, const Quad2D& v) {
    if (slot >= 0 && slot < capacity) vertices[slot] = v;
}
void ParticleQuadDrawer::setColor(int slot, RGBAColor c) {
    if (slot >= 0 && slot < capacity) colors[slot] = c;
}
void ParticleQuadDrawer::copySlot(int from, int to) {
    if (from < 0 || from >= capacity || to < 0 || to >= capacity) return;
    texCoords[to] = texCoords[from];
    vertices[to] = vertices[from];
    colors[to] = colors[from];
}

void ParticleQuadDrawer::drawNumberOfQuadsStartingFrom(int count, int start) {
    if (start < 0 || count <= 0 || start >= capacity || !texture) return;
    if (count > capacity - start) count = capacity - start;
    // Two triangles per quad: top-left, top-right, bottom-left and
    // top-right, bottom-right, bottom-left.
    for (int i = 0; i < count; ++i) {
        const Quad2D& v = vertices[start + i];
        const Quad2D& t = texCoords[start + i];
        const RGBAColor c = colors[start + i];
        Vector* ov = &triVertices[i * 6];
        Vector* ot = &triTexCoords[i * 6];
        ov[0] = v.tl, ov[1] = v.tr, ov[2] = v.bl, ov[3] = v.tr, ov[4] = v.br, ov[5] = v.bl;
        ot[0] = t.tl, ot[1] = t.tr, ot[2] = t.bl, ot[3] = t.tr, ot[4] = t.br, ot[5] = t.bl;
        for (int k = 0; k < 6; ++k) triColors[i * 6 + k] = c;
    }
    if (texture->name == Texture2D::kNoName || texture->needsUpload) texture->generateGLTexture(false);
    drawColoredTexturedPolygonWOBorder(triVertices, triColors, triTexCoords, count * 6, texture->name,
                                       DRAW_TRIANGLES);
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
    return initWithTextureFirstLastQuadCapacity(t, 0, t->quadsCapacity - 1, n);
}

Particles* Particles::initWithTextureFirstLastQuadCapacity(Texture2D* t, int first, int last, int n) {
    if (!t) return nullptr;
    if (!initWithCapacity(n)) return nullptr;
    ParticleQuadDrawer* d = ParticleQuadDrawer::create(t, totalParticles);
    if (!d) return nullptr;
    LAssignRetained(drawer, d);
    width = ScreenSizeMgr::SCREEN.x;
    height = ScreenSizeMgr::SCREEN.y;
    LAssignRetained(texture, t);
    firstQuad = first & 0xFFFF;
    lastQuad = last & 0xFFFF;
    return this;
}

void Particles::dealloc() {
    LSafeRelease(texture);
    LSafeRelease(drawer);
    texture = nullptr;
    drawer = nullptr;
    ParticlesSystem::dealloc();
}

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
    drawer->setTextureQuad(particleCount, tc);
    drawer->setVertexQuad(particleCount, Quad2D{});
    Vector s = texture->getQuadSize(q);
    p->width = s.x;
    p->height = s.y;
}

void Particles::onParticleUpdated(Particle* p, int index) {
    if (!drawer) return;
    const float px = p->pos.x, py = p->pos.y;
    const float hw = p->size.x * p->width / 2, hh = p->size.y * p->height / 2;
    const float c = std::cos(p->rotation), s = std::sin(p->rotation);
    auto turn = [&](float cx, float cy) {
        return Vector{px + c * (cx - px) - s * (cy - py), py + s * (cx - px) + c * (cy - py)};
    };
    Quad2D q{turn(px - hw, py - hh), turn(px + hw, py - hh), turn(px - hw, py + hh), turn(px + hw, py + hh)};
    drawer->setVertexQuad(index, q);
    drawer->setColor(index, p->color);
}

void Particles::onParticleRemoved(Particle*, int index) {
    if (drawer && index != particleCount - 1) drawer->copySlot(particleCount - 1, index);
}

void Particles::draw() {
    preDraw();
    if (drawer && particleCount > 0) drawer->drawNumberOfQuadsStartingFrom(particleCount, 0);
    postDraw();
}
