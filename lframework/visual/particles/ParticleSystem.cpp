/*
 * Runs particle effects from presets. LParticleSystem::simulate turns each visible layer into an
 * LEmitter, sampling the layer once. The emitter's per-frame update emits LParticles into its
 * particle parent, which is the emitter itself unless another is given; each particle samples its
 * own parameters, and the emitter stops emitting after emissionTime. A particle follows its
 * formulas on each update and marks itself for removal when its lifetime ends, and a stopped
 * emitter marks itself once it has no live children. Emission is bounded by kMaxLiveParticles live
 * children of the parent and by kMaxEmitPerUpdate per update; whatever does not fit is dropped.
 */
#include "visual/particles/ParticleSystem.h"

#include <cmath>
#include <limits>

#include "gfx/LGLBatch.h"
#include "visual/images/Image.h"

namespace LF {
namespace ParticleSystem {

namespace {

// Child arrays can hold null slots; only non-null entries count.
bool hasLiveChildren(BaseElement* e) {
    LArray<BaseElement>* list = e->children.get();
    if (!list) return false;
    for (int i = 0; i <= list->lastIndex(); ++i)
        if (list->objectAtIndex(i)) return true;
    return false;
}

int liveChildrenCount(BaseElement* e) {
    LArray<BaseElement>* list = e->children.get();
    int n = 0;
    for (int i = 0; list && i <= list->lastIndex(); ++i)
        if (list->objectAtIndex(i)) ++n;
    return n;
}

// trunc(v) as an emitted-count target; NaN counts as nothing.
int countTarget(float v) {
    // NaN fails v == v. Results below -1 become -1, and the top is held one below INT_MAX, so
    // ++emittedCount in the emission loop cannot overflow.
    if (!(v == v)) return -1;
    double t = std::trunc(double(v));
    if (t < -1.0) return -1;
    if (t > double(std::numeric_limits<int>::max() - 1)) return std::numeric_limits<int>::max() - 1;
    return int(t);
}

}  // namespace

// ---------------------------------------------------------------- LParticle

LParticle* LParticle::create() { return LCreate<LParticle>(); }

void LParticle::simulate(const ParticleParams& p, const Vector& origin, float direction, float speed) {
    params = p;
    Image* img = Image::createWithQuad(params.imageId);
    image = img;
    if (img) {
        img->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        addChild(img);
    }
    // direction is in degrees. The speed is added to the linear coefficient a1 with the y part
    // subtracted, so 90 degrees moves toward smaller y.
    const float d = float(double(direction) * M_PI / 180.0);
    Formula<Vector>& pos = params.position;
    pos.a[1].x += speed * std::cos(d);
    pos.a[1].y -= speed * std::sin(d);
    elapsed = 0;
    // a0 is shifted by -a3 sin(a5), so f(0) = a0 + a3 sin(a5) equals the sampled a0, and the
    // particle starts exactly at that offset from origin.
    pos.a[0].x = pos.a[0].x - pos.a[3].x * std::sin(pos.a[5].x);
    pos.a[0].y = pos.a[0].y - pos.a[3].y * std::sin(pos.a[5].y);
    pos.a[0].x += origin.x;
    pos.a[0].y += origin.y;
    // Hidden until its first update places it.
    visible = false;
}

void LParticle::update(float dt) {
    BaseElement::update(dt);
    visible = true;
    const float life = params.lifetime;
    // Lifetime 0 removes the particle at once. A negative lifetime is never removed by age, though
    // tau still divides by its magnitude.
    if (life == 0) {
        visible = false;
        markedForRemoval = true;
        return;
    }
    const float t = elapsed;
    // tau is age over lifetime, 0 at birth and 1 at the end of life. Colour and scale use tau,
    // while position, drain and rotation use raw time. k blends toward drainPosition: drainSpeed
    // 50 at tau 0.5 gives k 0.25.
    const float tau = t / std::fabs(life);
    const float k = params.drainSpeed.at(t) * tau / 100.0f;
    const Vector p = params.position.at(t);
    const Vector dpos = params.drainPosition.at(t);
    setPos(Vector{p.x * (1 - k) + dpos.x * k, p.y * (1 - k) + dpos.y * k});
    color = params.color.at(tau);
    rotation = params.rotation.at(t);
    setScale(params.scale.at(tau));
    // The formulas are evaluated at the age before dt is added, so update(0) shows the state at
    // age 0.
    elapsed = t + dt;
    if (elapsed > life && life >= 0) markedForRemoval = true;
}

// ---------------------------------------------------------------- LEmitter

LEmitter* LEmitter::create() { return LCreate<LEmitter>(); }

LObject* LEmitter::init() {
    if (!BaseElement::init()) return nullptr;
    particleParent = this;
    target = nullptr;
    emitting = false;
    postponePending = false;
    paused = false;
    emittedCount = 0;
    time = 0;
    return this;
}

void LEmitter::simulate(const EmitterParams& p, BaseElement* parentForParticles, BaseElement* newTarget,
                        int imageResource) {
    particleParent = parentForParticles ? parentForParticles : this;
    target = newTarget;
    params = p;
    // Builds the quad id, resource << 16 | quad, that Image::createWithQuad takes, in 64 bits,
    // then clamps it. Only value changes, so delta still varies the quad index.
    int64_t id = int64_t(params.particleParams.imageId.value) + int64_t(imageResource) * 65536;
    if (id > std::numeric_limits<int>::max()) id = std::numeric_limits<int>::max();
    if (id < std::numeric_limits<int>::min()) id = std::numeric_limits<int>::min();
    params.particleParams.imageId.value = int(id);
    blendMode = params.additive ? BLEND_ONE_ONE : BLEND_ONE_ONE_MINUS_SRC_ALPHA;
    emitting = true;
    paused = false;
    // postponePending always starts true, so even a zero postpone passes through the branch that
    // sets emittedCount to -1.
    postponePending = true;
    emittedCount = 0;
    time = 0;
    // Clears only the emitter's own children; particles given to another parent are left.
    removeAllChildren();
}

void LEmitter::pause() { paused = true; }
void LEmitter::resume() { paused = false; }

void LEmitter::emitOne() {
    LParticle* particle = LParticle::create();
    if (!particle) return;
    particle->setAnchors(ANCHOR_CENTER, parentAnchor);
    particleParent->addChild(particle);
    particle->blendMode = blendMode;
    // Draw order per particle: parameters, then direction, then speed.
    ParticleParams sampled = params.particleParams.sample();
    // The origin is the emitter's position formula at its current time, plus the target's position
    // when a target is set.
    Vector origin = params.position.at(time);
    if (target) {
        Vector tp = target->getPos();
        origin.x += tp.x;
        origin.y += tp.y;
    }
    const float direction = params.particleInitialDirection.sample();
    const float speed = params.particleInitialSpeed.sample();
    particle->simulate(sampled, origin, direction, speed);
    // Gives the particle its first position, colour and scale before it is ever drawn.
    particle->update(0);
}

void LEmitter::update(float dt) {
    BaseElement::update(dt);
    if (paused) return;
    if (!emitting) {
        // Particles placed under another parent are not children here, so such an emitter is
        // marked as soon as it stops.
        if (!hasLiveChildren(this)) markedForRemoval = true;
        return;
    }
    time += dt;
    setSize(params.size.at(time));
    color = params.color.at(time);

    bool emit = true;
    if (postponePending) {
        if (time < params.emissionPostpone) {
            emit = false;
        } else {
            postponePending = false;
            // Time is rebased to the end of the postpone: a postpone of 1 reached at time 1.2
            // leaves 0.2. Starting from -1 against a target of 0 yields one particle the moment
            // emission begins.
            time -= params.emissionPostpone;
            emittedCount = -1;
        }
    }
    if (emit) {
        // With a zero emissionTime the target is emissionDensity itself, so density 5 emits 6 at
        // once from the -1 start. Otherwise the target is cumulative: density 20 at time 0.25
        // gives 5.
        const int wanted =
            countTarget(params.emissionTime == 0 ? params.emissionDensity : time * params.emissionDensity);
        if (emittedCount < wanted) {
            // room counts every live child of the particle parent, whatever its kind.
            int room = kMaxLiveParticles - liveChildrenCount(particleParent);
            if (room > kMaxEmitPerUpdate) room = kMaxEmitPerUpdate;
            while (emittedCount < wanted && room > 0) {
                ++emittedCount;
                emitOne();
                --room;
            }
            // What did not fit is skipped, not queued.
            emittedCount = wanted;
        }
    }
    // A negative emissionTime never stops emission; a zero one stops right after the burst.
    if (time >= params.emissionTime && params.emissionTime >= 0 && !postponePending) emitting = false;
}

void LEmitter::drawChildren() {
    // Children are drawn from last to first, and the index is checked again each step in case
    // drawing shrinks the array.
    for (int i = children ? children->lastIndex() : -1; i >= 0; --i) {
        if (!children || i > children->lastIndex()) continue;
        BaseElement* c = children->objectAtIndex(i);
        if (c && c->visible) c->draw();
    }
}

// ---------------------------------------------------------------- LParticleSystem

LParticleSystem* LParticleSystem::create() { return LCreate<LParticleSystem>(); }

LObject* LParticleSystem::init() {
    if (!BaseElement::init()) return nullptr;
    emitters.adopt(LAlloc<LArray<LEmitter>>());
    // On failure the array is dropped and null is returned.
    if (!emitters->initWithCapacity(10)) {
        emitters = nullptr;
        return nullptr;
    }
    return this;
}

void LParticleSystem::simulate(const SystemParams& p, int imageResource, BaseElement* target,
                               BaseElement* particleParent, bool restart) {
    // Without restart, the new emitters join those already running.
    if (restart) {
        removeAllChildren();
        if (emitters) emitters->removeAll();
    }
    if (!emitters) return;
    for (const Ranged<EmitterParams>& layer : p.layers) {
        if (!layer.visible) continue;
        LEmitter* emitter = LEmitter::create();
        if (!emitter) continue;
        emitter->setAnchors(ANCHOR_CENTER, parentAnchor);
        addChild(emitter);
        emitters->addObject(emitter);
        EmitterParams sampled = layer.sample();
        emitter->simulate(sampled, particleParent, target, imageResource);
        // Runs the first step at once: with a postpone of 0 this already emits at time 0,
        // including the whole burst when emissionTime is 0.
        emitter->update(0);
    }
}

void LParticleSystem::pause() {
    // Only emitters are paused; particles already emitted are not touched here.
    LArray<LEmitter>* list = emitters.get();
    for (int i = 0; list && i <= list->lastIndex(); ++i)
        if (LEmitter* e = list->objectAtIndex(i)) e->pause();
}

void LParticleSystem::resume() {
    LArray<LEmitter>* list = emitters.get();
    for (int i = 0; list && i <= list->lastIndex(); ++i)
        if (LEmitter* e = list->objectAtIndex(i)) e->resume();
}

}  // namespace ParticleSystem
}  // namespace LF
