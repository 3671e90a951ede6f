#pragma once
// The burst of sparks shown when the character eats a gold candy: a classic
// particle system over a range of atlas quads, drawn additively.

#include "visual/particles/ParticlesSystem.h"

class SuperMatchParticles : public Particles {
public:
    static constexpr int kStartCount = 10;

    const char* className() const override { return "SuperMatchParticles"; }
    // Autoreleased; null when the quads' texture is not loaded.
    static SuperMatchParticles* createWithQuads(int firstQuad, int lastQuad);
    virtual SuperMatchParticles* initWithQuads(int firstQuad, int lastQuad);
    void initParticle(Particle* p) override;
    void draw() override;

    int getStartCount() const { return startCount_; }

private:
    int startCount_;
};
