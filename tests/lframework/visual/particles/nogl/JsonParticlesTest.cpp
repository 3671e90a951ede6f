// The JSON particle system without a graphics context: the generator, range
// sampling, every preset key, refusal of malformed or hostile presets, and
// the emission, drain and lifetime rules of emitters and particles.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "visual/particles/ParticlePresets.h"
#include "visual/particles/ParticleSystem.h"

using namespace LF::ParticleSystem;

namespace {

// Restores the process-wide generator after a test that moves it.
struct GeneratorState {
    // The state is read when the guard is constructed and written back in its destructor, so the
    // shared generator is restored even when an ASSERT leaves the test early; declare the guard
    // before anything that draws.
    uint32_t saved = lparticleRandomGenerator.getState();
    ~GeneratorState() { lparticleRandomGenerator.setState(saved); }
};

// Failure is reported through EXPECT, not ASSERT, so the caller still receives p; the message
// carries both the parser's error and the text that failed.
SystemParams parsed(const std::string& text) {
    SystemParams p;
    std::string error;
    EXPECT_TRUE(p.parse(text, &error)) << error << "\n" << text;
    return p;
}

// One layer with the given members (JSON text without braces).
SystemParams layer(const std::string& members) {
    // The members are pasted between braces, so layer("") yields one layer written as {} that
    // takes every default.
    return parsed(R"({"name": "t", "layers": [{)" + members + "}]}");
}

// Counts only the slots that hold an object, up to and including lastIndex; an element without a
// children container counts as 0.
int liveChildren(BaseElement* e) {
    int n = 0;
    for (int i = 0; e->children && i <= e->children->lastIndex(); ++i)
        if (e->children->objectAtIndex(i)) ++n;
    return n;
}

// Keeps the children that are LParticle instances, in slot order, and skips empty slots and
// children of any other type.
std::vector<LParticle*> particlesOf(BaseElement* e) {
    std::vector<LParticle*> out;
    for (int i = 0; e->children && i <= e->children->lastIndex(); ++i)
        if (auto* p = dynamic_cast<LParticle*>(e->children->objectAtIndex(i))) out.push_back(p);
    return out;
}

// Draws are compared with std::minstd_rand seeded with 1. The first draw is 48271 × 1 mod (2^31 −
// 1), the minstd multiplier itself, and unit() maps the second draw x to (x − 1) / 2^31. A state
// of 0 would stay 0 forever under a multiplicative generator, so setState(0) has to give 1.
TEST(ParticleGenerator, IsMinstdFromStateOne) {
    GeneratorState keep;
    lparticleRandomGenerator.setState(1);
    std::minstd_rand reference(1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(lparticleRandomGenerator.next(), reference()) << i;
    lparticleRandomGenerator.setState(1);
    EXPECT_EQ(lparticleRandomGenerator.next(), 48271u);
    EXPECT_NEAR(lparticleRandomGenerator.unit(), (182605794.0 - 1) / 2147483648.0, 1e-7);
    lparticleRandomGenerator.setState(0);  // not a state: back to 1
    EXPECT_EQ(lparticleRandomGenerator.getState(), 1u);
}

// Each case gives the closed interval [lo, hi] that a sample must fall in. For example, value 10
// with delta −2 lands in 8..10, and 2147483600 + 1000 would overflow int, so the expected top is
// INT_MAX.
TEST(ParticleGenerator, IntRangesDrawInsideTheirInterval) {
    GeneratorState keep;
    lparticleRandomGenerator.setState(777);
    // Delta 0: the value, no draw.
    EXPECT_EQ((Ranged<int>{3, 0}.sample()), 3);
    // The unchanged state shows that a zero delta returns the value without consuming a draw.
    EXPECT_EQ(lparticleRandomGenerator.getState(), 777u);

    struct Case {
        int value, delta, lo, hi;
    } cases[] = {
        {3, 4, 3, 7},
        {0, 1, 0, 1},
        {10, -2, 8, 10},  // a negative delta counts downwards
        {-5, 2, -5, -3},
        {0, 1 << 30, 0, LParticleRandomGenerator::kMaxIntDelta},  // delta limited
        {2147483600, 1000, 2147483600, 2147483647},                // saturates
    };
    for (const Case& c : cases) {
        // Only the first 65 values above lo are tracked, which keeps the vector small for the case
        // with a delta of 2^30.
        std::vector<bool> seen(size_t(std::min(c.hi - c.lo, 64) + 1), false);
        for (int i = 0; i < 400; ++i) {
            int v = Ranged<int>{c.value, c.delta}.sample();
            ASSERT_GE(v, c.lo) << c.value << " " << c.delta;
            ASSERT_LE(v, c.hi) << c.value << " " << c.delta;
            if (v - c.lo < int(seen.size())) seen[size_t(v - c.lo)] = true;
        }
        // Coverage is demanded only for intervals at most 8 wide; 400 draws over at most 9 values
        // should reach each of them.
        if (c.hi - c.lo <= 8) {
            for (size_t k = 0; k < seen.size(); ++k) {
                EXPECT_TRUE(seen[k]) << c.value << " " << c.delta << " " << k;
            }
        }
    }
    // A float range lies between value and value + delta.
    for (int i = 0; i < 200; ++i) {
        // A negative float delta also counts downwards: value 2 with delta −1 stays within [1, 2].
        float f = Ranged<float>{2, -1}.sample();
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
}

TEST(ParticleFormula, EvaluatesPolynomialPlusSine) {
    // The six coefficients give a0 + a1·t + a2·t² + a3·sin(a4·t + a5).
    Formula<float> f{{1, 2, 3, 4, 5, 6}};
    const float t = 0.5f;
    EXPECT_NEAR(f.at(t), 1 + 2 * t + 3 * t * t + 4 * std::sin(5 * t + 6), 1e-5);
    // With value-initialised coefficients only a0 and a1 are nonzero, and a3 = 0 removes the sine
    // term, so at t = 2 the result is (1 + 20, 2 − 20) = (21, −18).
    Formula<Vector> v{};
    v.a[0] = Vector{1, 2};
    v.a[1] = Vector{10, -10};
    EXPECT_NEAR(v.at(2).x, 21, 1e-5);
    EXPECT_NEAR(v.at(2).y, -18, 1e-5);
}

// Every key of a layer and of its particle parameters, with distinct values.
const char* kFullPreset = R"({
  "name": "full",
  "layers": [{
    "name": "sparks", "visible": true, "additive": true,
    "emissionTime": {"value": 2, "delta": 0.5},
    "emissionDensity": {"value": 10, "delta": 1},
    "emissionPostpone": {"value": 0.25},
    "rangedFormulaColor": {"a0": {"r": {"value": 0.1}, "g": {"value": 0.2}, "b": {"value": 0.3}, "a": {"value": 0.4, "delta": 0.05}}},
    "emissionSize": {"a1": {"x": {"value": 3}, "y": {"value": 4}}},
    "emissionPosition": {"a5": {"x": {"value": 5, "delta": 6}}},
    "rangedParticleParams": {
      "rangedLifetime": {"value": 1.5, "delta": 0.5},
      "rangedImageID": {"value": 7, "delta": 2},
      "rangedFormulaColor": {"a0": {"a": {"value": 1}}},
      "rangedFormulaScale": {"a2": {"value": 0.5}},
      "rangedFormulaRotation": {"a3": {"value": 45}},
      "rangedFormulaPosition": {"a4": {"y": {"value": -2}}},
      "rangedFormulaDrainPosition": {"a0": {"x": {"value": 100}}},
      "rangedFormulaDrainSpeed": {"a0": {"value": 100}}
    },
    "particleInitialSpeed": {"value": 50, "delta": 10},
    "particleInitialDirection": {"value": 90, "delta": 30}
  }, {
    "name": "hidden", "visible": false
  }]
})";

TEST(ParticlePresets, ReadsEveryKey) {
    SystemParams p = parsed(kFullPreset);
    EXPECT_EQ(p.name, "full");
    ASSERT_EQ(p.layers.size(), 2u);
    const Ranged<EmitterParams>& l = p.layers[0];
    EXPECT_EQ(l.name, "sparks");
    EXPECT_TRUE(l.visible);
    EXPECT_TRUE(l.additive);
    EXPECT_EQ(l.emissionTime.value, 2);
    EXPECT_EQ(l.emissionTime.delta, 0.5f);
    EXPECT_EQ(l.emissionDensity.value, 10);
    EXPECT_EQ(l.emissionDensity.delta, 1);
    EXPECT_EQ(l.emissionPostpone.value, 0.25f);
    // A range written without "delta" has a delta of 0.
    EXPECT_EQ(l.emissionPostpone.delta, 0);
    EXPECT_EQ(l.color.a[0].value.r, 0.1f);
    EXPECT_EQ(l.color.a[0].value.g, 0.2f);
    EXPECT_EQ(l.color.a[0].value.b, 0.3f);
    EXPECT_EQ(l.color.a[0].value.a, 0.4f);
    EXPECT_EQ(l.color.a[0].delta.a, 0.05f);
    EXPECT_EQ(l.size.a[1].value.x, 3);
    EXPECT_EQ(l.size.a[1].value.y, 4);
    EXPECT_EQ(l.position.a[5].value.x, 5);
    EXPECT_EQ(l.position.a[5].delta.x, 6);
    const Ranged<ParticleParams>& pp = l.particleParams;
    EXPECT_EQ(pp.lifetime.value, 1.5f);
    EXPECT_EQ(pp.lifetime.delta, 0.5f);
    EXPECT_EQ(pp.imageId.value, 7);
    EXPECT_EQ(pp.imageId.delta, 2);
    EXPECT_EQ(pp.color.a[0].value.a, 1);
    EXPECT_EQ(pp.color.a[0].value.r, 0);  // present object: absent keys 0
    EXPECT_EQ(pp.scale.a[2].value, 0.5f);
    EXPECT_EQ(pp.scale.a[0].value, 0);
    EXPECT_EQ(pp.rotation.a[3].value, 45);
    EXPECT_EQ(pp.position.a[4].value.y, -2);
    EXPECT_EQ(pp.drainPosition.a[0].value.x, 100);
    EXPECT_EQ(pp.drainSpeed.a[0].value, 100);
    EXPECT_EQ(l.particleInitialSpeed.value, 50);
    EXPECT_EQ(l.particleInitialSpeed.delta, 10);
    EXPECT_EQ(l.particleInitialDirection.value, 90);
    EXPECT_EQ(l.particleInitialDirection.delta, 30);
    EXPECT_FALSE(p.layers[1].visible);
    EXPECT_FALSE(p.layers[1].additive);

    // Absent keys: visible, not additive, particle defaults, zero ranges.
    SystemParams d = layer("");
    const Ranged<EmitterParams>& e = d.layers[0];
    EXPECT_TRUE(e.visible);
    EXPECT_FALSE(e.additive);
    EXPECT_EQ(e.emissionDensity.value, 0);
    EXPECT_EQ(e.particleParams.lifetime.value, 1);
    EXPECT_EQ(e.particleParams.color.a[0].value.r, 1);
    EXPECT_EQ(e.particleParams.color.a[0].value.a, 1);
    EXPECT_EQ(e.particleParams.scale.a[0].value, 1);
    EXPECT_EQ(e.particleParams.drainSpeed.a[0].value, 0);
    // An empty particle object: everything 0, lifetime included.
    EXPECT_EQ(layer(R"("rangedParticleParams": {})").layers[0].particleParams.lifetime.value, 0);
    // Integers and floats both read as numbers; the image id truncates.
    EXPECT_EQ(layer(R"("rangedParticleParams": {"rangedImageID": {"value": 4.9}})").layers[0].particleParams.imageId.value,
              4);
    // No layers at all.
    EXPECT_TRUE(parsed(R"({"name": "empty"})").layers.empty());
}

TEST(ParticlePresets, RefusesMalformedAndHostilePresets) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string manyLayers = R"({"layers": [)";
    // The loop runs from 0 through kMaxLayers inclusive, so the preset has kMaxLayers + 1 layers,
    // one more than the limit.
    for (size_t i = 0; i <= SystemParams::kMaxLayers; ++i) manyLayers += (i ? ",{}" : "{}");
    manyLayers += "]}";
    // The name alone is kMaxTextBytes long, so the surrounding JSON pushes the whole text past the
    // limit.
    const std::string huge = R"({"name": ")" + std::string(SystemParams::kMaxTextBytes, 'x') + R"("})";
    // The numeric cases include values outside float range (1e39, 1e999), JSON-invalid NaN and
    // −Infinity, and values outside int range for the image id (3000000000 and −1e12).
    const std::string cases[] = {
        "",
        "not json",
        R"({"name": "t", "layers": [)",
        "[]",
        "42",
        R"({"name": 5})",
        R"({"layers": {}})",
        R"({"layers": [5]})",
        R"({"layers": [{"visible": "yes"}]})",
        R"({"layers": [{"additive": 1}]})",
        R"({"layers": [{"name": ["x"]}]})",
        R"({"layers": [{"emissionTime": 2}]})",
        R"({"layers": [{"emissionTime": {"value": "2"}}]})",
        R"({"layers": [{"emissionDensity": {"value": null}}]})",
        R"({"layers": [{"emissionDensity": {"value": 1e39}}]})",
        R"({"layers": [{"emissionDensity": {"value": 1e999}}]})",
        R"({"layers": [{"emissionDensity": {"value": NaN}}]})",
        R"({"layers": [{"emissionDensity": {"delta": -Infinity}}]})",
        R"({"layers": [{"emissionSize": {"a0": {"x": 3}}}]})",
        R"({"layers": [{"emissionSize": {"a0": [1, 2]}}]})",
        R"({"layers": [{"rangedFormulaColor": {"a1": {"g": {"value": true}}}}]})",
        R"({"layers": [{"rangedParticleParams": []}]})",
        R"({"layers": [{"rangedParticleParams": {"rangedImageID": {"value": 3000000000}}}]})",
        R"({"layers": [{"rangedParticleParams": {"rangedImageID": {"delta": -1e12}}}]})",
        R"({"layers": [{"rangedParticleParams": {"rangedFormulaDrainSpeed": {"a5": 1}}}]})",
        R"({"layers": [{"particleInitialSpeed": "fast"}]})",
        deep,
        manyLayers,
        huge,
    };
    // The SystemParams starts out filled with a stale name and three layers, so each failure must
    // both clear the old contents and set an error message.
    for (const std::string& text : cases) {
        SystemParams p;
        p.name = "stale";
        p.layers.resize(3);
        std::string error;
        // The text is cut to 120 characters so that the deep, many-layer and huge cases do not
        // flood the test output.
        EXPECT_FALSE(p.parse(text, &error)) << text.substr(0, 120);
        EXPECT_FALSE(error.empty()) << text.substr(0, 120);
        EXPECT_TRUE(p.name.empty());
        EXPECT_TRUE(p.layers.empty());
    }
    // The message names the member at fault.
    SystemParams p;
    std::string error;
    EXPECT_FALSE(p.parse(R"({"layers": [{}, {"emissionTime": {"value": "2"}}]})", &error));
    // The path uses a dotted form, and array elements appear as indices: layer 1 is the second
    // layer.
    EXPECT_NE(error.find("layers.1.emissionTime.value"), std::string::npos) << error;
}

// The system is added under root, so root->update reaches the system, its emitters and their
// particles, while system->update drives only the system's subtree.
struct Harness {
    LParticleSystem* system = LParticleSystem::create();
    BaseElement* root = BaseElement::create();
    Harness() { root->addChild(system); }
    LEmitter* emitter(int i) { return system->getEmitters()->safeObjectAtIndex(i); }
};

TEST(JsonParticles, InvisibleLayerMakesNoEmitter) {
    Harness h;
    // The second layer of the full preset is not visible, so exactly one emitter is created.
    h.system->simulate(parsed(kFullPreset), 0, nullptr, nullptr, true);
    EXPECT_EQ(h.system->getEmitters()->count(), 1);
    EXPECT_TRUE(h.emitter(0)->isEmitting());
    EXPECT_EQ(h.emitter(0)->blendMode, BLEND_ONE_ONE);  // additive
    // The image-id range is moved into the resource's quads.
    h.system->simulate(parsed(kFullPreset), 3, nullptr, nullptr, true);
    EXPECT_EQ(h.system->getEmitters()->count(), 1);
    EXPECT_EQ(h.emitter(0)->getParams().particleParams.imageId.value, (3 << 16) + 7);
}

// A layer with no emission time emits density + 1 particles at once, here 5 + 1 = 6, and stops
// emitting.
TEST(JsonParticles, BurstEmitsDensityPlusOneAtOnce) {
    Harness h;
    h.system->simulate(layer(R"("emissionDensity": {"value": 5})"), 0, nullptr, nullptr, true);
    LEmitter* e = h.emitter(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(liveChildren(e), 6);
    EXPECT_FALSE(e->isEmitting());
    EXPECT_EQ(e->blendMode, BLEND_ONE_ONE_MINUS_SRC_ALPHA);
    // The particles live 1 s (defaults); then the emitter removes itself.
    for (int i = 0; i < 12; ++i) h.root->update(0.1f);
    h.root->update(0.1f);
    EXPECT_EQ(liveChildren(e), 0);
    EXPECT_TRUE(e->markedForRemoval);
    h.root->update(0.1f);
    EXPECT_EQ(liveChildren(h.system), 0);
}

TEST(JsonParticles, TimedEmissionFollowsTimeTimesDensity) {
    Harness h;
    // A lifetime of −1 keeps every particle alive, so the live count equals the number emitted.
    h.system->simulate(layer(R"("emissionTime": {"value": 2}, "emissionDensity": {"value": 10},
                                "rangedParticleParams": {"rangedLifetime": {"value": -1}})"),
                       0, nullptr, nullptr, true);
    LEmitter* e = h.emitter(0);
    EXPECT_EQ(e->getEmittedCount(), 0);  // the first particle at time 0
    EXPECT_EQ(liveChildren(e), 1);
    struct Step {
        float dt;
        int count;
        bool emitting;
    } steps[] = {{0.05f, 1, true}, {0.1f, 2, true}, {0.25f, 5, true}, {1.0f, 15, true}, {0.6f, 21, false}};
    for (const Step& s : steps) {
        h.system->update(s.dt);
        EXPECT_EQ(liveChildren(e), s.count) << e->getTime();
        EXPECT_EQ(e->isEmitting(), s.emitting) << e->getTime();
    }
}

// Nothing is emitted during the 0.5 s postponement; after it, the emitter's clock restarts from
// zero.
TEST(JsonParticles, PostponeDelaysEmissionAndShiftsItsClock) {
    Harness h;
    h.system->simulate(layer(R"("emissionTime": {"value": 1}, "emissionDensity": {"value": 4},
                                "emissionPostpone": {"value": 0.5})"),
                       0, nullptr, nullptr, true);
    LEmitter* e = h.emitter(0);
    EXPECT_EQ(liveChildren(e), 0);
    h.system->update(0.25f);
    EXPECT_EQ(liveChildren(e), 0);
    EXPECT_TRUE(e->postponePending);
    h.system->update(0.5f);  // time 0.75: 0.25 s past the postpone
    EXPECT_FALSE(e->postponePending);
    EXPECT_NEAR(e->getTime(), 0.25f, 1e-6);
    // At a total of 0.75 s the clock reads 0.25 s, giving 1 + floor(0.25 × 4) = 2 particles.
    EXPECT_EQ(liveChildren(e), 2);  // the first at once, one more at 0.25
}

// An emission time of −1 keeps the emitter running indefinitely. While it is paused its particles
// keep ageing but no new ones appear, and after resuming, 0.5 s at density 10 adds 5 particles to
// the first one.
TEST(JsonParticles, PauseStopsTheEmitterNotItsParticles) {
    Harness h;
    h.system->simulate(layer(R"("emissionTime": {"value": -1}, "emissionDensity": {"value": 10})"), 0, nullptr,
                       nullptr, true);
    LEmitter* e = h.emitter(0);
    h.system->pause();
    EXPECT_TRUE(e->isPaused());
    LParticle* first = particlesOf(e).at(0);
    float before = first->getElapsed();
    h.system->update(0.5f);
    EXPECT_EQ(liveChildren(e), 1);
    EXPECT_GT(first->getElapsed(), before);
    h.system->resume();
    h.system->update(0.5f);
    EXPECT_EQ(liveChildren(e), 6);
}

TEST(JsonParticles, HugeDensityStaysBounded) {
    // 10000 particles a second that never die: at most kMaxEmitPerUpdate
    // per update, never more than kMaxLiveParticles at once.
    Harness h;
    h.system->simulate(layer(R"("emissionTime": {"value": -1}, "emissionDensity": {"value": 10000},
                                "rangedParticleParams": {"rangedLifetime": {"value": 1e30}})"),
                       0, nullptr, nullptr, true);
    LEmitter* e = h.emitter(0);
    EXPECT_EQ(liveChildren(e), 1);
    h.system->update(0.1f);
    // One step of 0.1 s at 10000 per second would emit 1000 particles, but the step is capped at
    // kMaxEmitPerUpdate.
    EXPECT_EQ(liveChildren(e), 1 + LEmitter::kMaxEmitPerUpdate);
    for (int i = 0; i < 20; ++i) {
        h.system->update(0.1f);
        ASSERT_LE(liveChildren(e), LEmitter::kMaxLiveParticles);
    }
    EXPECT_EQ(liveChildren(e), LEmitter::kMaxLiveParticles);
    // A burst far beyond the limit adds one update's worth and ends.
    Harness b;
    // The sampled density can lie anywhere between 3e38 and 6e38, past the largest float, and the
    // burst must still stay within one update's cap.
    b.system->simulate(layer(R"("emissionDensity": {"value": 3e38, "delta": 3e38})"), 0, nullptr, nullptr, true);
    EXPECT_LE(liveChildren(b.emitter(0)), LEmitter::kMaxEmitPerUpdate);
    EXPECT_FALSE(b.emitter(0)->isEmitting());
}

TEST(JsonParticles, ParticleDrainsTowardsItsDrainPosition) {
    ParticleParams p{};
    p.lifetime = 2;
    p.position.a[0] = Vector{10, 20};
    p.drainPosition.a[0] = Vector{30, 60};
    p.drainSpeed.a[0] = 100;
    p.scale.a[0] = 1;
    p.color.a[0] = RGBAColor{1, 1, 1, 1};
    // Alpha is 1 − tau, where tau is age divided by lifetime; at tau 0.5 it is 0.5.
    p.color.a[1] = RGBAColor{0, 0, 0, -1};  // alpha falls with the age
    LParticle* particle = LParticle::create();
    // The particle stays hidden until its first update.
    particle->simulate(p, Vector{0, 0}, 0, 0);
    EXPECT_FALSE(particle->visible);
    particle->update(1.0f);  // shown at t = 0
    EXPECT_TRUE(particle->visible);
    EXPECT_NEAR(particle->getPos().x, 10, 1e-5);
    particle->update(0.5f);  // evaluated at t = 1: tau 0.5, k 0.5
    // Halfway from (10, 20) to the drain position (30, 60) is (20, 40), matching k = 0.5.
    EXPECT_NEAR(particle->getPos().x, 20, 1e-4);
    EXPECT_NEAR(particle->getPos().y, 40, 1e-4);
    EXPECT_NEAR(particle->color.a, 0.5f, 1e-5);
    EXPECT_FALSE(particle->markedForRemoval);
    particle->update(1.0f);  // elapsed 2.5 > 2
    EXPECT_TRUE(particle->markedForRemoval);

    // Lifetime 0: never shown.
    p.lifetime = 0;
    LParticle* none = LParticle::create();
    none->simulate(p, Vector{0, 0}, 0, 0);
    // With lifetime 0 the first update marks the particle for removal without ever showing it.
    none->update(0);
    EXPECT_FALSE(none->visible);
    EXPECT_TRUE(none->markedForRemoval);
}

TEST(JsonParticles, DirectionSpeedAndOriginMoveTheParticle) {
    ParticleParams p{};
    p.lifetime = 10;
    p.position.a[3] = Vector{2, 2};  // a sine term whose phase is cancelled at t = 0
    p.position.a[5] = Vector{1, 1};
    LParticle* particle = LParticle::create();
    // After one second of age, speed 10 at 90 degrees moves the particle from (100, 200) to (100,
    // 190), since y grows down the screen.
    particle->simulate(p, Vector{100, 200}, 90, 10);  // 90 degrees: up the screen
    particle->update(1.0f);
    EXPECT_NEAR(particle->getPos().x, 100, 1e-4);
    EXPECT_NEAR(particle->getPos().y, 200, 1e-4);
    particle->update(0);  // t = 1
    EXPECT_NEAR(particle->getPos().x, 100, 1e-3);
    EXPECT_NEAR(particle->getPos().y, 200 - 10, 1e-3);
}

TEST(JsonParticles, TargetMovesTheOriginAndIsHeld) {
    BaseElement* target = BaseElement::create();
    target->setPos(Vector{50, 60});
    target->retain();
    Harness h;
    // The emitter's origin is offset by the target's position: (50, 60) plus the x term of 10
    // places the first particle at (60, 60). The test retains the target for the emitter's
    // lifetime and releases it at the end.
    h.system->simulate(layer(R"("emissionPosition": {"a0": {"x": {"value": 10}}})"), 0, target, nullptr, true);
    LEmitter* e = h.emitter(0);
    EXPECT_EQ(e->target, target);
    std::vector<LParticle*> ps = particlesOf(e);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_NEAR(ps[0]->getPos().x, 60, 1e-5);
    EXPECT_NEAR(ps[0]->getPos().y, 60, 1e-5);
    // The particles may go to another parent; the emitter then has no
    // children of its own and leaves once emission has ended.
    BaseElement* layerParent = BaseElement::create();
    // The burst of 2 + 1 = 3 particles is parented to layerParent instead of the emitter.
    h.system->simulate(layer(R"("emissionDensity": {"value": 2})"), 0, nullptr, layerParent, true);
    EXPECT_EQ(liveChildren(layerParent), 3);
    EXPECT_EQ(h.system->getEmitters()->count(), 1);
    h.system->update(0.1f);
    EXPECT_TRUE(h.emitter(0)->markedForRemoval);
    target->release();
}

// The particles of one preset, as numbers.
std::vector<float> particleSnapshot() {
    Harness h;
    h.system->simulate(parsed(kFullPreset), 0, nullptr, nullptr, true);
    std::vector<float> out;
    for (int f = 0; f < 30; ++f) {
        h.system->update(0.05f);
        for (LParticle* p : particlesOf(h.emitter(0))) {
            out.push_back(p->getPos().x);
            out.push_back(p->getPos().y);
            out.push_back(p->color.a);
            out.push_back(p->rotation);
            out.push_back(float(p->getParams().imageId));
        }
    }
    return out;
}

TEST(JsonParticles, SameStartingStateSameParticles) {
    GeneratorState keep;
    lparticleRandomGenerator.setState(1);
    std::vector<float> a = particleSnapshot();
    lparticleRandomGenerator.setState(1);
    std::vector<float> b = particleSnapshot();
    // No reseed happens here, so this run continues from where b left the generator and must
    // produce different particles.
    std::vector<float> c = particleSnapshot();  // the generator moved on
    EXPECT_GT(a.size(), 50u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
