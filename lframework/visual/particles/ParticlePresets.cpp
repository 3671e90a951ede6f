/*
 * Samples and reads particle presets. The generator below supplies every random draw.
 * Ranged<T>::sample draws once per scalar component, and formulas and records sample member by
 * member, so the order of those calls decides which draw each field gets. Reading goes through a
 * Reader that carries the dotted path of the member being read, kept in step by PathScope, so each
 * failure message names where it happened. Every reader zeroes its target before it looks at the
 * JSON, which is how absent members become 0. SystemParams::parse bounds the text, parses without
 * exceptions and keeps only a preset that was read in full.
 */
#include "visual/particles/ParticlePresets.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace LF {
namespace ParticleSystem {

using json = nlohmann::json;

// Shared by every sample() in this file; each call advances it, so an effect depends on every draw
// made since the state was last set.
LParticleRandomGenerator lparticleRandomGenerator;

// ---------------------------------------------------------------- generator

uint32_t LParticleRandomGenerator::next() {
    // Schrage's method: 48271 x state mod (2^31 - 1) without overflow.
    int32_t s = int32_t(state_);
    // 44488 and 3399 are the quotient and remainder of the modulus divided by 48271. Both products
    // stay below 2^31, so r lies strictly between minus and plus the modulus, and one correction
    // brings it into range. From state 1 the next state is 48271.
    int32_t r = 48271 * (s % 44488) - 3399 * (s / 44488);
    if (r < 0) r += int32_t(kModulus);
    state_ = uint32_t(r);
    return state_;
}

// next() - 1 runs from 0 to 2^31 - 3. Converting it to float rounds the top values up to 2^31, so
// the result can be exactly 1.0 as well as 0.
float LParticleRandomGenerator::unit() { return float(next() - 1u) * (1.0f / 2147483648.0f); }

int LParticleRandomGenerator::uniformInt(int value, int delta) {
    // Returns without consuming a draw, so a zero delta leaves the sequence untouched.
    if (delta == 0) return value;
    if (delta > kMaxIntDelta) delta = kMaxIntDelta;
    if (delta < -kMaxIntDelta) delta = -kMaxIntDelta;
    // low is the smaller end, computed in 64 bits because value + delta may leave the int range.
    const int64_t low = delta < 0 ? int64_t(value) + delta : int64_t(value);
    const uint32_t n = uint32_t(delta < 0 ? -delta : delta) + 1u;  // 2 .. 65536 results
    // w becomes the bit width of n - 1: for delta 5, n is 6, n - 1 is 101 in binary, w is 3 and
    // mask is 7.
    int w = 0;
    while (w < 32 && ((n - 1u) >> w) != 0) ++w;
    const uint32_t mask = (1u << w) - 1u;
    // Values of u = state - 1 run over 0 .. 2^31 - 3; taking only those
    // below a multiple of 2^w keeps the low w bits uniform.
    const uint32_t limit = ((kModulus - 1u) >> w) << w;
    // For w 3, limit is 2^31 - 8. The accepted u run from 0 to 2^31 - 9, a multiple of 8 values,
    // so each low 3-bit pattern is equally likely.
    uint32_t pick;
    for (;;) {
        uint32_t u;
        do {
            u = next() - 1u;
        } while (u >= limit);
        pick = u & mask;
        // Picks of n or more are drawn again from scratch; with n 6 that rejects 6 and 7. Example:
        // value 10, delta -3 gives low 7, n 4 and results 7 to 10.
        if (pick < n) break;
    }
    int64_t result = low + int64_t(pick);
    // value + delta can pass the int limits when value is near them, so the result is clamped.
    if (result > std::numeric_limits<int>::max()) result = std::numeric_limits<int>::max();
    if (result < std::numeric_limits<int>::min()) result = std::numeric_limits<int>::min();
    return int(result);
}

// ---------------------------------------------------------------- sampling

namespace {

// One draw, spread linearly between value and value + delta: value 2, delta -1 and draw 0.5 give
// 1.5.
float sampleFloat(float value, float delta) {
    float r = lparticleRandomGenerator.unit();
    return value + ((value + delta) - value) * r;
}

}  // namespace

template <>
float Ranged<float>::sample() const {
    return sampleFloat(value, delta);
}

template <>
int Ranged<int>::sample() const {
    return lparticleRandomGenerator.uniformInt(value, delta);
}

template <>
Vector Ranged<Vector>::sample() const {
    // x and y each take their own draw, x first.
    Vector v;
    v.x = sampleFloat(value.x, delta.x);
    v.y = sampleFloat(value.y, delta.y);
    return v;
}

template <>
RGBAColor Ranged<RGBAColor>::sample() const {
    // Four draws, in the order r, g, b, a.
    RGBAColor c;
    c.r = sampleFloat(value.r, delta.r);
    c.g = sampleFloat(value.g, delta.g);
    c.b = sampleFloat(value.b, delta.b);
    c.a = sampleFloat(value.a, delta.a);
    return c;
}

template <class T>
Formula<T> Ranged<Formula<T>>::sample() const {
    Formula<T> f;
    // Coefficients a0 to a5 are drawn in index order, each with its own draws.
    for (int i = 0; i < 6; ++i) f.a[i] = a[i].sample();
    return f;
}

// The header declares these extern, so the member definition above must be instantiated here for
// each formula kind.
template struct Ranged<Formula<float>>;
template struct Ranged<Formula<Vector>>;
template struct Ranged<Formula<RGBAColor>>;

namespace {

// One component of f(t): for a0 1, a1 2 and a2 = a3 = 0, t 3 gives 7.
inline float term(float a0, float a1, float a2, float a3, float a4, float a5, float t) {
    return a0 + a1 * t + a2 * t * t + a3 * std::sin(a4 * t + a5);
}

}  // namespace

float evalFormula(const Formula<float>& f, float t) {
    const float* a = f.a;
    return term(a[0], a[1], a[2], a[3], a[4], a[5], t);
}

Vector evalFormula(const Formula<Vector>& f, float t) {
    const Vector* a = f.a;
    return Vector{term(a[0].x, a[1].x, a[2].x, a[3].x, a[4].x, a[5].x, t),
                  term(a[0].y, a[1].y, a[2].y, a[3].y, a[4].y, a[5].y, t)};
}

RGBAColor evalFormula(const Formula<RGBAColor>& f, float t) {
    const RGBAColor* a = f.a;
    return RGBAColor{term(a[0].r, a[1].r, a[2].r, a[3].r, a[4].r, a[5].r, t),
                     term(a[0].g, a[1].g, a[2].g, a[3].g, a[4].g, a[5].g, t),
                     term(a[0].b, a[1].b, a[2].b, a[3].b, a[4].b, a[5].b, t),
                     term(a[0].a, a[1].a, a[2].a, a[3].a, a[4].a, a[5].a, t)};
}

Ranged<ParticleParams> Ranged<ParticleParams>::defaults() {
    Ranged<ParticleParams> p{};
    p.lifetime.value = 1.0f;
    p.color.a[0].value = RGBAColor{1.0f, 1.0f, 1.0f, 1.0f};
    p.scale.a[0].value = 1.0f;
    return p;
}

// Members are sampled in declaration order. Reordering these lines changes which draws each field
// receives, and with that every effect that follows.
ParticleParams Ranged<ParticleParams>::sample() const {
    ParticleParams p{};
    p.lifetime = lifetime.sample();
    p.imageId = imageId.sample();
    p.color = color.sample();
    p.scale = scale.sample();
    p.rotation = rotation.sample();
    p.position = position.sample();
    p.drainPosition = drainPosition.sample();
    p.drainSpeed = drainSpeed.sample();
    return p;
}

Ranged<EmitterParams> Ranged<EmitterParams>::defaults() {
    Ranged<EmitterParams> e{};
    e.visible = true;
    e.additive = false;
    e.particleParams = Ranged<ParticleParams>::defaults();
    return e;
}

// Emitter-level ranges are drawn once here. The particle, initial speed and initial direction
// ranges are copied unsampled, because each emitted particle draws them again.
EmitterParams Ranged<EmitterParams>::sample() const {
    EmitterParams e{};
    e.name = name;
    e.visible = visible;
    e.additive = additive;
    e.emissionTime = emissionTime.sample();
    e.emissionDensity = emissionDensity.sample();
    e.emissionPostpone = emissionPostpone.sample();
    e.color = color.sample();
    e.size = size.sample();
    e.position = position.sample();
    e.particleParams = particleParams;
    e.particleInitialSpeed = particleInitialSpeed;
    e.particleInitialDirection = particleInitialDirection;
    return e;
}

// ---------------------------------------------------------------- reading

namespace {

// Reading context: the path of the member being read, for messages.
struct Reader {
    std::string* error;
    std::string path;

    // The message is prefixed with the path, e.g. "layers.2.emissionTime.value: a number is
    // expected". It returns false so that callers can return its result directly.
    bool fail(const std::string& what) {
        if (error) *error = (path.empty() ? std::string("preset") : path) + ": " + what;
        return false;
    }
};

// Appends a key, with a dot when the path is not empty, and truncates back on destruction. A
// failure raised inside the scope therefore carries the full path, and every exit, success or
// failure, restores the path.
struct PathScope {
    Reader& r;
    size_t saved;
    PathScope(Reader& reader, const std::string& key) : r(reader), saved(reader.path.size()) {
        if (!r.path.empty()) r.path += '.';
        r.path += key;
    }
    ~PathScope() { r.path.resize(saved); }
};

// Points into object, or is null when the key is absent; callers check that the value is an object
// first.
const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool readFloat(Reader& r, const json& v, float* out) {
    if (!v.is_number()) return r.fail("a number is expected");
    double d = v.get<double>();
    // NaN, infinities and magnitudes beyond the largest float are refused, so the float conversion
    // below always gives a finite value.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return r.fail("the number is out of range");
    *out = float(d);
    return true;
}

bool readInt(Reader& r, const json& v, int* out) {
    if (!v.is_number()) return r.fail("a number is expected");
    double d;
    if (v.is_number_integer()) {
        // Unsigned JSON integers are checked on their own, since they may exceed the int64_t
        // range.
        if (v.is_number_unsigned()) {
            uint64_t u = v.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int>::max())) return r.fail("the number is out of range");
            *out = int(u);
            return true;
        }
        int64_t i = v.get<int64_t>();
        if (i > std::numeric_limits<int>::max() || i < std::numeric_limits<int>::min())
            return r.fail("the number is out of range");
        *out = int(i);
        return true;
    }
    d = v.get<double>();
    // Floating values are truncated toward zero. The bounds accept exactly those whose truncation
    // fits int: 3.9 gives 3, -2147483648.7 gives INT_MIN, and 2147483648.0 is refused.
    if (!std::isfinite(d) || d >= 2147483648.0 || d <= -2147483649.0) return r.fail("the number is out of range");
    *out = int(std::trunc(d));
    return true;
}

bool readBool(Reader& r, const json& v, bool* out) {
    if (!v.is_boolean()) return r.fail("true or false is expected");
    *out = v.get<bool>();
    return true;
}

bool readString(Reader& r, const json& v, std::string* out) {
    if (!v.is_string()) return r.fail("a string is expected");
    *out = v.get_ref<const std::string&>();
    return true;
}

bool expectObject(Reader& r, const json& v) { return v.is_object() ? true : r.fail("an object is expected"); }

// {"value": n, "delta": n}; absent members 0.
template <class N>
bool readScalarRange(Reader& r, const json& v, N* value, N* delta) {
    if (!expectObject(r, v)) return false;
    *value = N{};
    *delta = N{};
    if (const json* m = member(v, "value")) {
        PathScope s(r, "value");
        bool ok;
        // if constexpr picks the int or float reader at compile time, so int ranges keep exact
        // integers.
        if constexpr (std::is_same_v<N, int>)
            ok = readInt(r, *m, value);
        else
            ok = readFloat(r, *m, value);
        if (!ok) return false;
    }
    if (const json* m = member(v, "delta")) {
        PathScope s(r, "delta");
        bool ok;
        if constexpr (std::is_same_v<N, int>)
            ok = readInt(r, *m, delta);
        else
            ok = readFloat(r, *m, delta);
        if (!ok) return false;
    }
    return true;
}

bool readRange(Reader& r, const json& v, Ranged<float>* out) { return readScalarRange(r, v, &out->value, &out->delta); }
bool readRange(Reader& r, const json& v, Ranged<int>* out) { return readScalarRange(r, v, &out->value, &out->delta); }

// A component of a vector or colour range: absent means 0, 0.
bool readComponent(Reader& r, const json& object, const char* key, float* value, float* delta) {
    *value = 0;
    *delta = 0;
    const json* m = member(object, key);
    if (!m) return true;
    PathScope s(r, key);
    return readScalarRange(r, *m, value, delta);
}

bool readRange(Reader& r, const json& v, Ranged<Vector>* out) {
    if (!expectObject(r, v)) return false;
    return readComponent(r, v, "x", &out->value.x, &out->delta.x) &&
           readComponent(r, v, "y", &out->value.y, &out->delta.y);
}

bool readRange(Reader& r, const json& v, Ranged<RGBAColor>* out) {
    if (!expectObject(r, v)) return false;
    return readComponent(r, v, "r", &out->value.r, &out->delta.r) &&
           readComponent(r, v, "g", &out->value.g, &out->delta.g) &&
           readComponent(r, v, "b", &out->value.b, &out->delta.b) &&
           readComponent(r, v, "a", &out->value.a, &out->delta.a);
}

template <class T>
bool readRange(Reader& r, const json& v, Ranged<Formula<T>>* out) {
    // Each coefficient is reset before its key is looked up, so a missing a0 to a5 reads as a zero
    // range. A present one recurses into the plain range readers.
    static const char* const kKeys[6] = {"a0", "a1", "a2", "a3", "a4", "a5"};
    if (!expectObject(r, v)) return false;
    for (int i = 0; i < 6; ++i) {
        out->a[i] = Ranged<T>{};
        const json* m = member(v, kKeys[i]);
        if (!m) continue;
        PathScope s(r, kKeys[i]);
        if (!readRange(r, *m, &out->a[i])) return false;
    }
    return true;
}

// An optional member: absent gives T{} (all 0).
template <class R>
bool readMember(Reader& r, const json& object, const char* key, R* out) {
    *out = R{};
    const json* m = member(object, key);
    if (!m) return true;
    PathScope s(r, key);
    return readRange(r, *m, out);
}

// The && chain stops at the first failure and leaves the later members as they were. A missing
// member becomes zero, so an absent rangedLifetime reads 0 here, not the default 1.
bool readParticleParams(Reader& r, const json& v, Ranged<ParticleParams>* p) {
    if (!expectObject(r, v)) return false;
    return readMember(r, v, "rangedLifetime", &p->lifetime) && readMember(r, v, "rangedImageID", &p->imageId) &&
           readMember(r, v, "rangedFormulaColor", &p->color) && readMember(r, v, "rangedFormulaScale", &p->scale) &&
           readMember(r, v, "rangedFormulaRotation", &p->rotation) &&
           readMember(r, v, "rangedFormulaPosition", &p->position) &&
           readMember(r, v, "rangedFormulaDrainPosition", &p->drainPosition) &&
           readMember(r, v, "rangedFormulaDrainSpeed", &p->drainSpeed);
}

bool readLayer(Reader& r, const json& v, Ranged<EmitterParams>* e) {
    if (!expectObject(r, v)) return false;
    // name, visible and additive get their missing-key values before each optional read.
    e->name.clear();
    if (const json* m = member(v, "name")) {
        PathScope s(r, "name");
        if (!readString(r, *m, &e->name)) return false;
    }
    e->visible = true;
    if (const json* m = member(v, "visible")) {
        PathScope s(r, "visible");
        if (!readBool(r, *m, &e->visible)) return false;
    }
    e->additive = false;
    if (const json* m = member(v, "additive")) {
        PathScope s(r, "additive");
        if (!readBool(r, *m, &e->additive)) return false;
    }
    if (!readMember(r, v, "emissionTime", &e->emissionTime) ||
        !readMember(r, v, "emissionDensity", &e->emissionDensity) ||
        !readMember(r, v, "emissionPostpone", &e->emissionPostpone) ||
        !readMember(r, v, "rangedFormulaColor", &e->color) || !readMember(r, v, "emissionSize", &e->size) ||
        !readMember(r, v, "emissionPosition", &e->position))
        return false;
    if (const json* m = member(v, "rangedParticleParams")) {
        PathScope s(r, "rangedParticleParams");
        // When the object is present it starts from all zero, not from defaults(), so its missing
        // members read 0. When it is absent, the particle defaults apply.
        e->particleParams = Ranged<ParticleParams>{};
        if (!readParticleParams(r, *m, &e->particleParams)) return false;
    } else {
        e->particleParams = Ranged<ParticleParams>::defaults();
    }
    return readMember(r, v, "particleInitialSpeed", &e->particleInitialSpeed) &&
           readMember(r, v, "particleInitialDirection", &e->particleInitialDirection);
}

// Deepest nesting of arrays and objects, counted outside strings; stops
// early once over the limit.
int nestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    // Brackets inside strings are skipped, and a backslash escapes the next character so that \"
    // does not end a string. For [{"a":[1]}] the result is 3.
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // Returns as soon as the limit is passed, so deep text is not scanned to its end.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            // Stray closers never drive depth below 0.
            if (depth > 0) --depth;
        }
    }
    return deepest;
}

}  // namespace

bool Ranged<ParticleParams>::deserialize(const json& object, std::string* error) {
    // The path starts empty, so messages begin at the first member name, or with "preset" at the
    // top.
    Reader r{error, {}};
    return readParticleParams(r, object, this);
}

bool Ranged<EmitterParams>::deserialize(const json& object, std::string* error) {
    Reader r{error, {}};
    return readLayer(r, object, this);
}

bool SystemParams::deserialize(const json& object, std::string* error) {
    // Cleared first and filled only by the final move, so any failure leaves *this empty.
    name.clear();
    layers.clear();
    Reader r{error, {}};
    SystemParams read;
    // The lambda lets each check return early, while the commit below runs only once.
    bool ok = [&] {
        if (!expectObject(r, object)) return false;
        if (const json* m = member(object, "name")) {
            PathScope s(r, "name");
            if (!readString(r, *m, &read.name)) return false;
        }
        const json* list = member(object, "layers");
        if (!list) return true;
        PathScope s(r, "layers");
        if (!list->is_array()) return r.fail("an array is expected");
        // Checked before reserve, so the reservation never exceeds kMaxLayers.
        if (list->size() > kMaxLayers) return r.fail("too many layers");
        read.layers.reserve(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            // The index becomes part of the path, giving messages such as layers.3.visible.
            PathScope item(r, std::to_string(i));
            Ranged<EmitterParams> layer = Ranged<EmitterParams>::defaults();
            if (!readLayer(r, (*list)[i], &layer)) return false;
            read.layers.push_back(std::move(layer));
        }
        return true;
    }();
    if (!ok) return false;
    *this = std::move(read);
    return true;
}

bool SystemParams::parse(std::string_view text, std::string* error) {
    name.clear();
    layers.clear();
    // Checks run cheapest first: size, then the bracket scan, and only then the parser.
    if (text.size() > kMaxTextBytes) {
        if (error) *error = "preset: the text is too large";
        return false;
    }
    if (nestingDepth(text, kMaxDepth) > kMaxDepth) {
        if (error) *error = "preset: nested too deeply";
        return false;
    }
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        if (error) *error = "preset: not valid JSON";
        return false;
    }
    return deserialize(doc, error);
}

}  // namespace ParticleSystem
}  // namespace LF
