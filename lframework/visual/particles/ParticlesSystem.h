#pragma once
// The classic particle system: a compact emitter element whose particles
// are plain records in one preallocated array (not elements). Each particle
// has a position, velocity, colour, size, rotation and remaining life,
// driven by an emission rate, gravity, radial and tangential acceleration
// (about the point where it was emitted) and per-particle randomness.
// Particles draws them as quads of one texture, one draw call for all of
// them, with per-particle colours.
//
// Emission and death allocate nothing: a dead particle is replaced by the
// last one, and the drawer mirrors the array slot for slot.
//
// Random numbers come from the program's seedable source (LRandom), so a
// run with a fixed seed and fixed steps is reproducible frame by frame.
// Main thread only.

#include <memory>

#include "gfx/Texture2D.h"
#include "math/Geometry.h"
#include "ios/LObject.h"
#include "visual/BaseElement.h"
#include "visual/primitives/ImageMultiDrawer.h"

struct Particle {
    Vector startPos;  // where the particle was emitted
    Vector pos;
    Vector dir;  // velocity, units per second
    RGBAColor color;
    RGBAColor deltaColor;  // per second
    float radialAccel;
    float tangentialAccel;
    float rotation;       // radians
    float deltaRotation;  // radians per second
    Vector size;          // scale of the particle's quad
    Vector deltaSize;     // per second
    float timeToLive;     // seconds
    float width, height;  // the quad's size in logic units (Particles)
};

class ParticlesSystem : public BaseElement {
public:
    // Largest number of particles of one system.
    static constexpr int kMaxCapacity = 1 << 16;

    const char* className() const override { return "ParticlesSystem"; }

    // Element initialisation, n particle records (clamped to 0 ..
    // kMaxCapacity), the defaults: everything 0 or false except start size
    // (1, 1), end size (NaN, NaN), source (NaN, NaN) and uniform size
    // variance; touch mode 1; inactive.
    virtual ParticlesSystem* initWithCapacity(int n);
    // False when full; otherwise initialises the record at index count,
    // reports it through onParticleUpdated and counts it.
    virtual bool addParticle();
    virtual void initParticle(Particle* p);
    // A burst: count := 0, then addParticle until count >= n (or full);
    // active.
    virtual bool startSystem(int n);
    // Stops emitting (elapsed := duration); live particles carry on.
    virtual void stopSystem();
    virtual void resetSystem();
    virtual bool isFull();
    virtual void onParticleUpdated(Particle* p, int index);
    virtual void onParticleRemoved(Particle* p, int index);

    void update(float dt) override;

    Particle* particleAt(int i) { return (i >= 0 && i < particleCount) ? &particles[i] : nullptr; }

    // ---- fields ----
    bool active;
    float duration;  // seconds; -1: endless
    float elapsed;
    Vector gravity;
    Vector posVar;
    Vector source;  // NaN: the element's own position
    float angle, angleVar;  // degrees
    float startSpin, startSpinVar;  // degrees
    float spinSpeed, spinSpeedVar;  // degrees per second
    float speed, speedVar;
    float tangentialAccel, tangentialAccelVar;
    float radialAccel, radialAccelVar;
    Vector startSize, startSizeVar;
    Vector endSize, endSizeVar;  // NaN: the size does not change
    bool uniformSizeVariance;
    float life, lifeVar;
    RGBAColor startColor, startColorVar;
    RGBAColor endColor, endColorVar;
    std::unique_ptr<Particle[]> particles;
    int particleCount;
    int totalParticles;  // capacity
    float emissionRate;  // particles per second; 0: none
    float emitCounter;
};

class Particles : public ParticlesSystem {
public:
    const char* className() const override { return "Particles"; }
    void dealloc() override;

    // Quad id resource << 16 | index; the texture of that resource.
    virtual Particles* initWithQuadCapacity(int quadId, int n);
    virtual Particles* initWithFirstLastQuadCapacity(int firstQuadId, int last, int n);
    // Every quad of the texture (the whole picture when it has none).
    virtual Particles* initWithTextureCapacity(Texture2D* texture, int n);
    // Null (release the object) for a null texture. first and last keep
    // their low 16 bits.
    virtual Particles* initWithTextureFirstLastQuadCapacity(Texture2D* texture, int first, int last, int n);

    void initParticle(Particle* p) override;
    void onParticleUpdated(Particle* p, int index) override;
    void onParticleRemoved(Particle* p, int index) override;
    void draw() override;

    // One slot per particle, mirroring the particle array.
    utility::shared<ImageMultiDrawerWithColors> drawer;
    utility::shared<Texture2D> texture;
    int firstQuad;
    int lastQuad;
};
