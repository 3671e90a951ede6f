// Effects synthesis from text descriptions.

#include "Sfx.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "ParseText.h"

namespace sndc {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double EXP_FLOOR = 1e-4;  // -80 dB: where "exp" glides to and from silence

// A frequency: Hz or a note name.
bool parseFrequency(const std::string& s, double& out) {
    // A note name wins over a number: noteKey returns -1 for plain digits such as "440", so those
    // fall through to parseNumber. For example, "A4" is key 69 and gives 440 Hz, and "C5" is key
    // 72 and gives 440 * 2^(3/12), about 523.25 Hz.
    const int key = noteKey(s);
    if (key >= 0) {
        out = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        return true;
    }
    // Zero and negative frequencies are rejected here, so every pitch and cutoff point is
    // positive.
    return parseNumber(s, out) && out > 0;
}

class Parser {
public:
    Parser(const std::string& name, std::string& error) : name_(name), error_(error) {}

    // Always returns false so that callers can write "return fail(...)". The message carries line_
    // as counted by parse, and after the last line it holds the last line read.
    bool fail(const std::string& what) {
        error_ = name_ + ":" + std::to_string(line_) + ": " + what;
        return false;
    }

    // Envelope points from words[first..]; frequencies for pitch-like
    // envelopes. "exp" (allowed when expOk) and "q Q" (when q is given) end
    // the list.
    bool envelope(const std::vector<std::string>& w, size_t first, bool frequency, Envelope& env, bool expOk,
                  double* q) {
        // The envelope is reset first, so a repeated pitch or amp line replaces the earlier points
        // and the exponential flag instead of adding to them.
        env = Envelope{};
        for (size_t i = first; i < w.size(); ++i) {
            // Both "exp" and "q Q" are simply skipped wherever they appear after the first word.
            if (expOk && w[i] == "exp") {
                env.exponential = true;
                continue;
            }
            if (q && w[i] == "q") {
                // Q must lie above 0.05 and at most 50. Its value word is consumed by the ++i
                // below.
                if (i + 1 >= w.size() || !parseNumber(w[i + 1], *q) || *q <= 0.05 || *q > 50)
                    return fail("q needs a value between 0.05 and 50");
                ++i;
                continue;
            }
            // A point is VALUE or VALUE@TIME. Without an '@', substr(0, npos) takes the whole word
            // and time stays 0.
            const size_t at = w[i].find('@');
            const std::string valueText = w[i].substr(0, at);
            double value, time = 0;
            if (frequency ? !parseFrequency(valueText, value) : !parseNumber(valueText, value))
                return fail("bad value '" + valueText + "'");
            // Only amp and fm index envelopes can reach a negative value here, because frequencies
            // were already forced positive.
            if (!frequency && value < 0) return fail("negative value '" + valueText + "'");
            if (at == std::string::npos) {
                if (!env.points.empty()) return fail("point '" + w[i] + "' needs a time (@seconds)");
            } else if (!parseNumber(w[i].substr(at + 1), time) || time < 0) {
                return fail("bad time in '" + w[i] + "'");
            }
            // Equal times are allowed and make a step: Envelope::at returns the earlier point's
            // value at that exact time and the later one just after it.
            if (!env.points.empty() && time < env.points.back().first)
                return fail("times must not go backwards ('" + w[i] + "')");
            env.points.emplace_back(time, value);
        }
        // w[0] is the directive word, so the message names "pitch", "fm" and so on, even when
        // points start at word 2.
        if (env.points.empty()) return fail("'" + w[0] + "' needs at least one point");
        return true;
    }

    bool parse(const std::string& text, SfxDescription& out) {
        out = SfxDescription{};
        std::istringstream in(text);
        // Reassigned right after each emplace_back, so it always points at the newest element and
        // never at one the vector has moved.
        Layer* layer = nullptr;
        for (std::string raw; std::getline(in, raw);) {
            ++line_;
            const std::vector<std::string> w = words(raw);
            if (w.empty()) continue;
            const std::string& k = w[0];
            // Checks that word i is a number in [lo, hi]. A missing word fails too, so "length" on
            // its own reports the range message.
            auto number = [&](size_t i, double& v, double lo, double hi) {
                if (i >= w.size() || !parseNumber(w[i], v) || v < lo || v > hi)
                    return fail("'" + k + "' needs a number between " + trim(lo) + " and " + trim(hi));
                return true;
            };
            double v = 0;
            if (k == "length") {
                if (!number(1, v, 0.005, 30)) return false;
                out.length = v;
            } else if (k == "seed") {
                // The upper bound is the largest uint32_t, so the cast cannot overflow. Fractions
                // are truncated.
                if (!number(1, v, 0, 4294967295.0)) return false;
                out.seed = uint32_t(v);
            } else if (k == "layer") {
                // Every later directive applies to this newest layer until the next "layer" line.
                out.layers.emplace_back();
                layer = &out.layers.back();
                layer->line = line_;
            } else if (!layer) {
                return fail("'" + k + "' outside a layer (or unknown)");
            } else if (k == "wave") {
                static const std::pair<const char*, Wave> waves[] = {
                    {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
                    {"saw", Wave::Saw},   {"noise", Wave::Noise},       {"pink", Wave::Pink}};
                bool found = false;
                // A wave line with extra words matches nothing and fails, because of the size
                // check inside the loop.
                for (const auto& [n, wv] : waves)
                    if (w.size() == 2 && w[1] == n) {
                        layer->wave = wv;
                        found = true;
                    }
                if (!found) return fail("wave must be sine, triangle, square, saw, noise or pink");
            } else if (k == "at") {
                if (!number(1, v, 0, 30)) return false;
                layer->start = v;
            } else if (k == "gain") {
                if (!number(1, v, 0, 16)) return false;
                layer->gain = v;
            } else if (k == "pitch") {
                if (!envelope(w, 1, true, layer->pitch, false, nullptr)) return false;
            } else if (k == "amp") {
                // Only amp accepts "exp". Pitch, cutoff and fm index envelopes keep exponential
                // false and are read linearly.
                if (!envelope(w, 1, false, layer->amp, true, nullptr)) return false;
            } else if (k == "lowpass" || k == "highpass" || k == "bandpass") {
                FilterStage f;
                f.kind = k == "lowpass" ? FilterKind::LowPass : k == "highpass" ? FilterKind::HighPass
                                                                                : FilterKind::BandPass;
                // Passing &f.q lets "q Q" set the resonance. Without it, q keeps the FilterStage
                // default.
                if (!envelope(w, 1, true, f.cutoff, false, &f.q)) return false;
                layer->filters.push_back(f);
            } else if (k == "vibrato") {
                if (!number(1, layer->vibratoRate, 0, 100) || !number(2, layer->vibratoDepth, 0, 24)) return false;
            } else if (k == "fm") {
                // fmRatio stays 0 unless set, and renderLayer modulates only when it is positive.
                // The index points start at word 2.
                if (!number(1, layer->fmRatio, 0.01, 64)) return false;
                if (!envelope(w, 2, false, layer->fmIndex, false, nullptr)) return false;
            } else if (k == "unison") {
                if (!number(1, v, 1, 8) || !number(2, layer->unisonCents, 0, 1200)) return false;
                // The value is truncated, so "unison 2.7 10" gives 2 voices.
                layer->unison = int(v);
            } else if (k == "harmonics") {
                // Clearing makes a second harmonics line replace the first.
                layer->harmonics.clear();
                for (size_t i = 1; i < w.size(); ++i) {
                    if (!number(i, v, 0, 16)) return false;
                    layer->harmonics.push_back(v);
                }
                if (layer->harmonics.empty()) return fail("'harmonics' needs at least one amplitude");
            } else if (k == "repeat") {
                if (!number(1, v, 1, 64) || !number(2, layer->repeatInterval, 0, 10)) return false;
                layer->repeats = int(v);
                // Options come in word pairs from word 3. A trailing option without its value
                // fails inside number because i + 1 is past the end.
                for (size_t i = 3; i < w.size(); i += 2) {
                    if (w[i] == "step") {
                        if (!number(i + 1, layer->repeatStep, -48, 48)) return false;
                    } else if (w[i] == "decay") {
                        if (!number(i + 1, layer->repeatDecay, 0, 4)) return false;
                    } else {
                        return fail("repeat takes 'step' and 'decay', not '" + w[i] + "'");
                    }
                }
            } else if (k == "drive") {
                if (!number(1, layer->drive, 0, 50)) return false;
            } else {
                return fail("unknown word '" + k + "'");
            }
            // Checked after the value was stored, so "length 2 3" sets 2 and then fails here. The
            // wave branch has already rejected extra words.
            if (k == "length" || k == "seed" || k == "at" || k == "gain" || k == "drive" || k == "wave") {
                if (w.size() != 2) return fail("'" + k + "' takes one value");
            }
        }
        // length defaults to 0, and its range check forbids 0, so this catches a missing length
        // line.
        if (out.length <= 0) return fail("no 'length'");
        if (out.layers.empty()) return fail("no 'layer'");
        return true;
    }

private:
    static std::string trim(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    std::string name_;
    std::string& error_;
    int line_ = 0;
};

// Deterministic noise (xorshift32); the same seed gives the same samples
// everywhere.
struct Noise {
    uint32_t state;
    // An all-zero xorshift state stays zero forever, so seed 0 is replaced by a fixed non-zero
    // value.
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    double white() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // state lies in 1..2^32-1, so dividing by 2^31 and subtracting 1 gives a value strictly
        // between -1 and 1.
        return double(state) / 2147483648.0 - 1.0;
    }
};

// Pink noise: white noise through a bank of one-pole filters.
struct Pink {
    double b[7] = {0, 0, 0, 0, 0, 0, 0};
    double next(double w) {
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        const double out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        // b[6] is set after the sum, so it adds the previous sample's white value: a one-sample
        // delay.
        b[6] = w * 0.115926;
        return out * 0.11;
    }
};

// Band-limiting correction at a waveform's jump (polynomial BLEP).
double polyBlep(double t, double dt) {
    // t is the phase in [0,1) and dt is the phase step per sample. The correction is non-zero only
    // within one step of the wrap. For example, with dt = 0.1 and t = 0.05, t becomes 0.5 and the
    // result is 1 - 0.25 - 1 = -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// State-variable filter (trapezoidal integration): stays stable while its
// cutoff sweeps.
struct Svf {
    double ic1 = 0, ic2 = 0;
    double run(double x, FilterKind kind, double hz, double q, double rate) {
        // Clamping keeps tan() away from its pole at half the rate. At a rate of 48000 the cap
        // would be 21600 Hz.
        hz = std::clamp(hz, 10.0, 0.45 * rate);
        // k = 1/q is the damping, so a larger q gives less damping and a sharper resonance.
        const double g = std::tan(PI * hz / rate), k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        // ic1 and ic2 carry the integrator states into the next sample, so each Svf must see one
        // continuous stream.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (kind) {
            case FilterKind::LowPass: return v2;
            case FilterKind::BandPass: return v1;
            // The high-pass output is the input minus the damped band-pass and the low-pass.
            case FilterKind::HighPass: return x - k * v1 - v2;
        }
        return v2;
    }
};

double waveAt(Wave wave, double phase, double dt, const std::vector<double>& harmonics) {
    switch (wave) {
        case Wave::Sine:
            if (harmonics.empty()) return std::sin(2 * PI * phase);
            {
                double sum = 0;
                for (size_t n = 0; n < harmonics.size(); ++n)
                    if (double(n + 1) * dt < 0.5) sum += harmonics[n] * std::sin(2 * PI * double(n + 1) * phase);
                return sum;
            }
        // The triangle has no jumps, so it needs no BLEP. Phase 0 gives +1 and phase 0.5 gives -1.
        case Wave::Triangle: return 4.0 * std::fabs(phase - 0.5) - 1.0;
        case Wave::Saw: return 2.0 * phase - 1.0 - polyBlep(phase, dt);
        case Wave::Square: {
            double v = phase < 0.5 ? 1.0 : -1.0;
            v += polyBlep(phase, dt);
            // The square jumps twice, up at phase 0 and down at 0.5. The second correction is
            // therefore taken at the half-shifted phase and subtracted.
            v -= polyBlep(std::fmod(phase + 0.5, 1.0), dt);
            return v;
        }
        // Noise and Pink never reach here, because renderLayer generates them itself.
        default: return 0.0;
    }
}

// End of a layer's sound: after the last amplitude point when it is zero.
double audibleEnd(const Layer& l, double total) {
    // A final zero amplitude means silence from then on, so rendering can stop at that time.
    // Otherwise the whole buffer is rendered.
    if (!l.amp.empty() && l.amp.points.back().second == 0.0) return l.amp.points.back().first;
    return total;
}

void renderLayer(const Layer& l, size_t layerIndex, uint32_t seed, std::vector<float>& out) {
    const double rate = SAMPLE_RATE;
    const size_t total = out.size();
    // end is measured from the layer's start, in envelope time, while total/rate is the length of
    // the whole effect.
    const double end = audibleEnd(l, double(total) / rate);
    for (int r = 0; r < l.repeats; ++r) {
        const double startTime = l.start + r * l.repeatInterval;
        const size_t first = size_t(std::llround(startTime * rate));
        // repeatInterval is never negative, so once one repeat starts past the buffer, every later
        // one would too.
        if (first >= total) break;
        // Repeat r is raised r*step semitones and scaled by decay^r. With step 12 and decay 0.5,
        // repeat r = 2 is two octaves up at a quarter of the gain.
        const double transpose = std::pow(2.0, r * l.repeatStep / 12.0);
        const double level = l.gain * std::pow(l.repeatDecay, r);
        for (int u = 0; u < l.unison; ++u) {
            const double detune =
                l.unison > 1 ? std::pow(2.0, (l.unisonCents * (double(u) / (l.unison - 1) - 0.5)) / 1200.0) : 1.0;
            const double voiceLevel = level / std::sqrt(double(l.unison));
            // Each layer, repeat and voice gets its own noise stream derived from the seed, so the
            // output is reproducible but voices differ.
            Noise noise(seed ^ uint32_t(layerIndex * 0x85EBCA6Bu) ^ uint32_t((r * 8 + u + 1) * 0xC2B2AE35u));
            Pink pink;
            std::vector<Svf> filters(l.filters.size());
            // Unison voices start at staggered phases, spaced 1/N of a cycle apart.
            double phase = l.unison > 1 ? double(u) / l.unison : 0.0;
            double modPhase = 0, vibPhase = 0;
            // Stops one sample past the audible end or at the buffer's end, whichever comes first.
            const size_t last = std::min(total, first + size_t(std::ceil(end * rate)) + 1);
            for (size_t i = first; i < last; ++i) {
                const double t = double(i - first) / rate;
                const double amp = l.amp.empty() ? 1.0 : l.amp.at(t);
                double hz = (l.pitch.empty() ? 440.0 : l.pitch.at(t)) * transpose * detune;
                if (l.vibratoDepth > 0) {
                    // Depth is in semitones. At depth 1, the pitch swings between about 0.944x and
                    // 1.059x.
                    hz *= std::pow(2.0, l.vibratoDepth / 12.0 * std::sin(2 * PI * vibPhase));
                    vibPhase += l.vibratoRate / rate;
                    vibPhase -= std::floor(vibPhase);
                }
                // dt is the phase step per sample. It is capped below half a cycle even when the
                // pitch runs past half the sample rate.
                const double dt = std::min(hz / rate, 0.49);
                double v;
                if (l.wave == Wave::Noise) {
                    v = noise.white();
                } else if (l.wave == Wave::Pink) {
                    v = pink.next(noise.white());
                } else {
                    double p = phase;
                    if (l.fmRatio > 0) {
                        const double index = l.fmIndex.empty() ? 0.0 : l.fmIndex.at(t);
                        // The index, divided by 2π, offsets the carrier phase in cycles. The
                        // modulator advances fmRatio times the carrier's step.
                        p += index * std::sin(2 * PI * modPhase) / (2 * PI);
                        p -= std::floor(p);
                        modPhase += dt * l.fmRatio;
                        modPhase -= std::floor(modPhase);
                    }
                    v = waveAt(l.wave, p, dt, l.harmonics);
                    phase += dt;
                    phase -= std::floor(phase);
                }
                // Filters run in the order their lines appeared, each with its own Svf state for
                // this voice.
                for (size_t f = 0; f < l.filters.size(); ++f) {
                    const FilterStage& stage = l.filters[f];
                    v = filters[f].run(v, stage.kind, stage.cutoff.at(t), stage.q, rate);
                }
                v *= amp;
                // Dividing by tanh(drive) keeps an input of 1 at 1. For example, drive 2 maps 0.5
                // to tanh(1)/tanh(2), about 0.79.
                if (l.drive > 0) v = std::tanh(l.drive * v) / std::tanh(l.drive);
                // Layers, repeats and voices are all added into the one buffer, and nothing here
                // limits the sum.
                out[i] += float(v * voiceLevel);
            }
        }
    }
}

}  // namespace

double Envelope::at(double t) const {
    if (points.empty()) return 0.0;
    // The first value holds at and before the first point.
    if (t <= points.front().first) return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
        const auto& [t1, v1] = points[i];
        if (t > t1) continue;
        const auto& [t0, v0] = points[i - 1];
        // f is the fraction of the way through the segment. A zero-length segment uses f = 1.
        const double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
        if (!exponential) return v0 + (v1 - v0) * f;
        if (v0 <= 0 && v1 <= 0) return 0.0;
        const double a = std::max(v0, EXP_FLOOR), b = std::max(v1, EXP_FLOOR);
        // The glide runs in the log domain, with values floored at EXP_FLOOR. For example, going
        // from 1 to 0.01, the halfway point gives 0.1.
        return a * std::pow(b / a, f);
    }
    // Past the last point, the last value holds.
    return points.back().second;
}

int noteKey(const std::string& text) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2) return -1;
    const char letter = char(std::toupper(static_cast<unsigned char>(text[0])));
    // The letter must be an uppercase A to G, so "c4" fails the text[0] != letter check.
    if (letter < 'A' || letter > 'G' || text[0] != letter) return -1;
    int key = base[letter - 'A'];
    size_t i = 1;
    // Only one accidental is read, so "C##4" fails at the octave check.
    if (text[i] == '#') {
        ++key;
        ++i;
    } else if (text[i] == 'b') {
        --key;
        ++i;
    }
    if (i >= text.size()) return -1;
    bool negative = false;
    if (text[i] == '-') {
        negative = true;
        ++i;
    }
    // The octave is a single digit, optionally negative: "C-1" is key 0 and "G9" is key 127.
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    const int octave = (negative ? -1 : 1) * (text[i] - '0');
    const int midi = (octave + 1) * 12 + key;
    // Keys outside 0..127 are rejected. For example, "Cb-1" works out to -1 and "G#9" to 128.
    return midi >= 0 && midi <= 127 ? midi : -1;
}

bool parseSfx(const std::string& text, const std::string& name, SfxDescription& out, std::string& error) {
    Parser p(name, error);
    return p.parse(text, out);
}

Signal renderSfx(const SfxDescription& d) {
    Signal s;
    s.rate = SAMPLE_RATE;
    // The buffer length fixes the output. Every layer is clipped to it, so the effect is exactly
    // length seconds long.
    s.channels.assign(1, std::vector<float>(size_t(std::llround(d.length * SAMPLE_RATE)), 0.0f));
    // The layer index feeds the noise seeding, so identical layers still get different noise.
    for (size_t i = 0; i < d.layers.size(); ++i) renderLayer(d.layers[i], i, d.seed, s.channels[0]);
    return s;
}

}  // namespace sndc
