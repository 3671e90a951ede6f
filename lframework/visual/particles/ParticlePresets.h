#pragma once
// Particle presets: the records of the JSON particle system and their
// reading. A preset (SystemParams) is a list of layers; each layer describes
// one emitter, and every number in it is a range (a value and a random
// delta) sampled when the emitter or a particle is made. Positions, sizes,
// colours, scales and rotations are formulas of time,
//   f(t) = a0 + a1 t + a2 t^2 + a3 sin(a4 t + a5)   (per component).
//
// Preset files are outside data: SystemParams::parse bounds the text size
// and nesting depth before parsing, parses without exceptions and checks
// the type of every member; a preset with a member of the wrong type, a
// number that is not finite in single precision or too many layers is
// refused as a whole with a message, and nothing of it is kept.
//
// All randomness of this system comes from lparticleRandomGenerator: one
// process-wide MINSTD generator whose state starts at 1, so that a given
// sequence of effects is the same in every run. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "math/Geometry.h"

namespace LF {
namespace ParticleSystem {

// MINSTD: state' = 48271 x state mod (2^31 - 1).
class LParticleRandomGenerator {
public:
    static constexpr uint32_t kModulus = 2147483647u;

    // Advances the state and returns it (1 .. 2^31 - 2).
    uint32_t next();
    // Advances and gives (state - 1) x 2^-31, from 0 to 1.
    float unit();
    // Uniform integer from value to value + delta inclusive (value + delta
    // to value for a negative delta); value itself without a draw when delta
    // is 0. |delta| is limited to kMaxIntDelta.
    int uniformInt(int value, int delta);

    // For tests that need a known starting point; the program itself never
    // reseeds. A state outside 1 .. 2^31 - 2 becomes 1.
    uint32_t getState() const { return state_; }
    void setState(uint32_t s) { state_ = (s == 0 || s >= kModulus) ? 1u : s; }

    static constexpr int kMaxIntDelta = 0xFFFF;

private:
    uint32_t state_ = 1;
};

extern LParticleRandomGenerator lparticleRandomGenerator;

// ---- value kinds ----

template <class T>
struct Formula {
    T a[6];
    T at(float t) const;
};

template <class T>
struct Ranged {
    T value;
    T delta;
    // A fresh draw (or several, component by component).
    T sample() const;
    operator T() const { return sample(); }
};

template <class T>
struct Ranged<Formula<T>> {
    Ranged<T> a[6];
    Formula<T> sample() const;
    operator Formula<T>() const { return sample(); }
};

// Sampling of the plain kinds (defined with the generator).
template <>
float Ranged<float>::sample() const;
template <>
int Ranged<int>::sample() const;
template <>
Vector Ranged<Vector>::sample() const;
template <>
RGBAColor Ranged<RGBAColor>::sample() const;
extern template struct Ranged<Formula<float>>;
extern template struct Ranged<Formula<Vector>>;
extern template struct Ranged<Formula<RGBAColor>>;

float evalFormula(const Formula<float>& f, float t);
Vector evalFormula(const Formula<Vector>& f, float t);
RGBAColor evalFormula(const Formula<RGBAColor>& f, float t);
template <class T>
T Formula<T>::at(float t) const {
    return evalFormula(*this, t);
}

// ---- records ----

struct ParticleParams {
    float lifetime;
    int imageId;
    Formula<RGBAColor> color;
    Formula<float> scale;
    Formula<float> rotation;  // degrees
    Formula<Vector> position;
    Formula<Vector> drainPosition;
    Formula<float> drainSpeed;  // percent
};

template <>
struct Ranged<ParticleParams> {
    Ranged<float> lifetime;
    Ranged<int> imageId;
    Ranged<Formula<RGBAColor>> color;
    Ranged<Formula<float>> scale;
    Ranged<Formula<float>> rotation;
    Ranged<Formula<Vector>> position;
    Ranged<Formula<Vector>> drainPosition;
    Ranged<Formula<float>> drainSpeed;

    // Lifetime 1, colour a0 (1, 1, 1, 1), scale a0 1, everything else 0.
    static Ranged defaults();
    ParticleParams sample() const;
    operator ParticleParams() const { return sample(); }
    // Every absent key reads as all 0. False with a message on a member of
    // the wrong type; the record is then unspecified.
    bool deserialize(const nlohmann::json& object, std::string* error);
};

struct EmitterParams {
    std::string name;
    bool visible;
    bool additive;
    float emissionTime;
    float emissionDensity;
    float emissionPostpone;
    Formula<RGBAColor> color;
    Formula<Vector> size;
    Formula<Vector> position;
    // Sampled per particle.
    Ranged<ParticleParams> particleParams;
    Ranged<float> particleInitialSpeed;
    Ranged<float> particleInitialDirection;  // degrees
};

template <>
struct Ranged<EmitterParams> {
    std::string name;
    bool visible;
    bool additive;
    Ranged<float> emissionTime;
    Ranged<float> emissionDensity;
    Ranged<float> emissionPostpone;
    Ranged<Formula<RGBAColor>> color;
    Ranged<Formula<Vector>> size;
    Ranged<Formula<Vector>> position;
    Ranged<ParticleParams> particleParams;
    Ranged<float> particleInitialSpeed;
    Ranged<float> particleInitialDirection;

    // Visible, particle defaults, everything else 0.
    static Ranged defaults();
    EmitterParams sample() const;
    operator EmitterParams() const { return sample(); }
    // Absent keys give the values of a missing key (visible true, particle
    // defaults when "rangedParticleParams" is absent, 0 elsewhere).
    bool deserialize(const nlohmann::json& object, std::string* error);
};

struct SystemParams {
    std::string name;
    std::vector<Ranged<EmitterParams>> layers;

    // Limits on outside presets.
    static constexpr size_t kMaxTextBytes = 1u << 20;
    static constexpr int kMaxDepth = 32;
    static constexpr size_t kMaxLayers = 64;

    // Reads a parsed preset object: {"name": string, "layers": [layer...]}.
    // On failure *this is left empty and the message says why.
    bool deserialize(const nlohmann::json& object, std::string* error);
    // Parses preset text and reads it; false with a message for text that
    // is too large, too deeply nested, not JSON, or not a valid preset.
    bool parse(std::string_view text, std::string* error);
};

}  // namespace ParticleSystem
}  // namespace LF
