#pragma once
// The JSON particle system: effects described by presets (see
// ParticlePresets.h) played as elements. LParticleSystem holds one LEmitter
// per visible layer; each emitter spawns LParticle elements into a particle
// parent (itself by default), and each particle shows one atlas quad whose
// position, colour, scale and rotation follow the formulas of its sampled
// parameters.
//
// An emitter's own size and colour follow its layer's size and colour
// formulas; its colour is passed down to the particles it holds, so a layer
// without a colour formula (all 0) shows its own particles transparent.
//
// Limits: an emitter adds at most kMaxEmitPerUpdate particles per update
// and none while its particle parent already holds kMaxLiveParticles
// elements, so a preset with a huge density or lifetime stays bounded (the
// emission clock still runs; the particles it could not add are skipped).
// Main thread only.

#include "ios/LObject.h"
#include "visual/BaseElement.h"
#include "visual/particles/ParticlePresets.h"

class Image;

namespace LF {
namespace ParticleSystem {

class LEmitter;

class LParticle : public BaseElement {
public:
    const char* className() const override { return "LParticle"; }
    // Autoreleased and initialised.
    static LParticle* create();

    // Starts the particle at origin, moving in direction (degrees; 0 right,
    // 90 up the screen) at speed. Invisible until its first update.
    virtual void simulate(const ParticleParams& params, const Vector& origin, float direction, float speed);
    void update(float dt) override;

    const ParticleParams& getParams() const { return params; }
    float getElapsed() const { return elapsed; }
    Image* getImage() const { return image; }

    ParticleParams params;
    Image* image;  // the child, held by the children list
    float elapsed;
};

class LEmitter : public BaseElement {
public:
    static constexpr int kMaxEmitPerUpdate = 512;
    static constexpr int kMaxLiveParticles = 4096;

    const char* className() const override { return "LEmitter"; }
    static LEmitter* create();
    LObject* init() override;

    // Starts emitting with the sampled parameters. particleParent receives
    // the particles (not retained; the emitter itself when null); the
    // target (retained) moves the origin of the particles with it. Image ids
    // of the preset are quad indices of imageResource (whole quad ids when
    // imageResource is 0).
    virtual void simulate(const EmitterParams& params, BaseElement* particleParent, BaseElement* target,
                          int imageResource);
    virtual void pause();
    virtual void resume();

    void update(float dt) override;
    // Children drawn from the last added to the first: older particles over
    // newer ones.
    void drawChildren() override;

    bool isEmitting() const { return emitting; }
    bool isPaused() const { return paused; }
    int getEmittedCount() const { return emittedCount; }
    float getTime() const { return time; }
    const EmitterParams& getParams() const { return params; }

    EmitterParams params;
    BaseElement* particleParent;  // not retained
    utility::shared<BaseElement> target;
    bool emitting;
    bool postponePending;
    bool paused;
    int emittedCount;
    float time;

private:
    void emitOne();
};

class LParticleSystem : public BaseElement {
public:
    const char* className() const override { return "LParticleSystem"; }
    // Autoreleased: element initialisation and an empty emitter list.
    static LParticleSystem* create();
    LObject* init() override;

    // With restart, removes every child and forgets the emitters first. Then
    // one emitter per visible layer, in order, added as a child, started
    // and updated once with 0.
    virtual void simulate(const SystemParams& params, int imageResource, BaseElement* target,
                          BaseElement* particleParent, bool restart);
    virtual void pause();
    virtual void resume();

    LArray<LEmitter>* getEmitters() { return emitters.get(); }

    utility::shared<LArray<LEmitter>> emitters;
};

}  // namespace ParticleSystem
}  // namespace LF
