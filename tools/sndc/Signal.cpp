// Sample processing for rendered sounds.

#include "Signal.h"

#include <algorithm>
#include <cmath>

namespace sndc {

namespace {
constexpr double PI = 3.14159265358979323846;
}

// Values at or below 1e-12 return a floor of -240 dB instead of the -infinity that log10(0) would
// give. The floor equals 20·log10(1e-12), so the output stays continuous at the threshold.
double toDb(double linear) { return linear > 1e-12 ? 20.0 * std::log10(linear) : -240.0; }
// Inverse of toDb. For example, fromDb(-6) ≈ 0.501 and fromDb(0) = 1.
double fromDb(double db) { return std::pow(10.0, db / 20.0); }

// An empty signal, or one with no channels, returns 0.
double peak(const Signal& s) {
    double p = 0;
    for (const auto& c : s.channels)
        for (float v : c) p = std::max(p, double(std::fabs(v)));
    return p;
}

// Pools every sample of every channel into one mean, so n counts samples, not frames. An empty
// signal returns 0 rather than dividing by zero.
double rms(const Signal& s) {
    double sum = 0;
    size_t n = 0;
    for (const auto& c : s.channels) {
        for (float v : c) sum += double(v) * v;
        n += c.size();
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Returns the signed mean, not its absolute value. Empty channels are skipped, and on a tie the
// earlier channel wins.
double largestDcOffset(const Signal& s) {
    double worst = 0;
    for (const auto& c : s.channels) {
        if (c.empty()) continue;
        double sum = 0;
        for (float v : c) sum += v;
        const double mean = sum / double(c.size());
        if (std::fabs(mean) > std::fabs(worst)) worst = mean;
    }
    return worst;
}

// Coefficients are already divided by a0, which is why run() has no a0 term. With q = 0.7071 this
// is the Butterworth response used by highPass below.
Biquad Biquad::highPass(double hz, double q, double rate) {
    const double w = 2 * PI * hz / rate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = (1 + cw) / 2 / a0;
    f.b1 = -(1 + cw) / a0;
    f.b2 = (1 + cw) / 2 / a0;
    f.a1 = -2 * cw / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

Biquad Biquad::lowPass(double hz, double q, double rate) {
    const double w = 2 * PI * hz / rate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = (1 - cw) / 2 / a0;
    f.b1 = (1 - cw) / a0;
    f.b2 = (1 - cw) / 2 / a0;
    f.a1 = -2 * cw / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

// A = 10^(gainDb/40), so the gain well above hz is A² = 10^(gainDb/20). For gainDb = 4, A ≈ 1.122.
Biquad Biquad::highShelf(double hz, double gainDb, double q, double rate) {
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w = 2 * PI * hz / rate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double sa = 2 * std::sqrt(A) * alpha;
    const double a0 = (A + 1) - (A - 1) * cw + sa;
    Biquad f;
    f.b0 = A * ((A + 1) + (A - 1) * cw + sa) / a0;
    f.b1 = -2 * A * ((A - 1) + (A + 1) * cw) / a0;
    f.b2 = A * ((A + 1) + (A - 1) * cw - sa) / a0;
    f.a1 = 2 * ((A - 1) - (A + 1) * cw) / a0;
    f.a2 = ((A + 1) - (A - 1) * cw - sa) / a0;
    return f;
}

namespace {

// Squared K-weighted samples, summed over the channels.
std::vector<double> weightedPower(const Signal& s) {
    std::vector<double> power(s.frames(), 0.0);
    for (const auto& c : s.channels) {
        // The filters are built inside the channel loop so each channel starts from zero filter
        // state. Hoisting them out would carry one channel's state into the next.
        Biquad shelf = Biquad::highShelf(1500.0, 4.0, 0.7071, s.rate);
        Biquad hp = Biquad::highPass(100.0, 0.5, s.rate);
        for (size_t i = 0; i < c.size(); ++i) {
            // Indexing power[i] by c[i] relies on every channel being as long as channels[0].
            const double y = hp.run(shelf.run(c[i]));
            power[i] += y * y;
        }
    }
    return power;
}

}  // namespace

double shortTermLoudnessDb(const Signal& s, double windowSeconds) {
    const std::vector<double> power = weightedPower(s);
    // Both window and hop are clamped to at least one frame. At 44100 Hz the defaults give a
    // window of 4410 frames and a hop of 220.
    const size_t window = std::max<size_t>(1, size_t(windowSeconds * s.rate));
    const size_t hop = std::max<size_t>(1, size_t(0.005 * s.rate));
    double best = 0;
    // Prefix sums keep each window O(1).
    std::vector<double> prefix(power.size() + 1, 0.0);
    for (size_t i = 0; i < power.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
    // A signal no longer than the window is divided by the full window length, so the missing
    // frames count as silence. A constant signal half a window long reads about 3 dB lower than
    // its level.
    if (power.size() <= window) {
        best = prefix.back() / double(window);
    } else {
        // Windows start at multiples of hop. Up to hop-1 frames at the end may therefore fall in
        // no window at all.
        for (size_t start = 0; start + window <= power.size(); start += hop)
            best = std::max(best, (prefix[start + window] - prefix[start]) / double(window));
    }
    // A mean power of 1e-24 is 10·log10 → -240 dB, the same floor toDb uses.
    return best > 1e-24 ? 10.0 * std::log10(best) : -240.0;
}

double integratedLoudnessDb(const Signal& s) {
    const std::vector<double> power = weightedPower(s);
    if (power.empty()) return -240.0;
    double sum = 0;
    for (double p : power) sum += p;
    const double mean = sum / double(power.size());
    return mean > 1e-24 ? 10.0 * std::log10(mean) : -240.0;
}

double medianLoudnessDb(const Signal& s) {
    const std::vector<double> power = weightedPower(s);
    // 100 ms windows 50 ms apart: 4410 and 2205 frames at 44100 Hz.
    const size_t window = size_t(0.1 * s.rate), hop = size_t(0.05 * s.rate);
    // Past this check at least one window fits, so the windows vector used below is never empty.
    // The fallback recomputes the weighted power itself.
    if (power.size() < window) return shortTermLoudnessDb(s);
    std::vector<double> prefix(power.size() + 1, 0.0);
    for (size_t i = 0; i < power.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
    std::vector<double> windows;
    for (size_t start = 0; start + window <= power.size(); start += hop)
        windows.push_back((prefix[start + window] - prefix[start]) / double(window));
    // nth_element only partially orders the values, in linear time. With an even count this picks
    // the upper of the two middle values rather than their average.
    std::nth_element(windows.begin(), windows.begin() + std::ptrdiff_t(windows.size() / 2), windows.end());
    const double median = windows[windows.size() / 2];
    return median > 1e-24 ? 10.0 * std::log10(median) : -240.0;
}

void highPass(Signal& s, double hz) {
    for (auto& c : s.channels) {
        // A fresh filter per channel keeps the filter state separate between channels.
        Biquad f = Biquad::highPass(hz, 0.7071, s.rate);
        for (float& v : c) v = float(f.run(v));
    }
}

void subtractMean(Signal& s) {
    for (auto& c : s.channels) {
        if (c.empty()) continue;
        double sum = 0;
        for (float v : c) sum += v;
        const double mean = sum / double(c.size());
        for (float& v : c) v = float(v - mean);
    }
}

void applyGain(Signal& s, double gain) {
    for (auto& c : s.channels)
        for (float& v : c) v = float(v * gain);
}

void limitPeaks(Signal& s, double ceiling, double releaseSeconds) {
    const size_t n = s.frames();
    if (n == 0) return;
    // The gain each frame needs on its own.
    std::vector<double> need(n, 1.0);
    for (size_t i = 0; i < n; ++i) {
        double p = 0;
        for (const auto& c : s.channels) p = std::max(p, double(std::fabs(c[i])));
        if (p > ceiling) need[i] = ceiling / p;
    }
    // Attack: the gain reaches each need over the look-ahead before it (a
    // raised-cosine ramp, never above the need); release: it recovers
    // exponentially afterwards. Both passes only lower the gain, so every
    // frame keeps at most its own need.
    const size_t look = std::max<size_t>(1, size_t(0.0015 * s.rate));
    std::vector<double> gain(n, 1.0);
    for (size_t i = 0; i < n; ++i) {
        if (need[i] >= 1.0) continue;
        const size_t first = i >= look ? i - look : 0;
        for (size_t j = first; j <= i; ++j) {
            // At j = i, t = 0 and the gain equals need[i]. At j = i - look, t = 1 and the gain is
            // 1. With need 0.75, halfway gives ramp 0.5 and a gain of 0.875.
            const double t = double(i - j) / double(look);  // 0 at the peak, 1 a look-ahead before
            const double ramp = 0.5 + 0.5 * std::cos(PI * std::min(1.0, t));
            const double g = 1.0 - (1.0 - need[i]) * ramp;
            gain[j] = std::min(gain[j], g);
        }
    }
    // Each frame, the gap below 1 shrinks by the factor rel. With the 50 ms default at 44100 Hz,
    // rel = exp(-1/2205), so about 63% of the gap is recovered after 2205 frames.
    const double rel = std::exp(-1.0 / (releaseSeconds * s.rate));
    double g = 1.0;
    for (size_t i = 0; i < n; ++i) {
        // Taking the min keeps the attack ramp and every need. The release only decides where the
        // gain would otherwise rise faster than the exponential recovery.
        g = std::min(gain[i], 1.0 - (1.0 - g) * rel);
        gain[i] = g;
    }
    for (auto& c : s.channels)
        for (size_t i = 0; i < n; ++i) {
            double v = c[i] * gain[i];
            // Rounding may leave a hair above: hold the ceiling exactly.
            v = std::clamp(v, -ceiling, ceiling);
            c[i] = float(v);
        }
}

// In the tripled copy, the middle third sees the loop's own start as look-ahead after its end. It
// also inherits the release carried over from the loop's end. The default release is used.
void limitLoopPeaks(Signal& s, double ceiling) {
    // The limiter runs over three copies and the middle one is kept.
    const size_t n = s.frames();
    Signal three;
    three.rate = s.rate;
    for (const auto& c : s.channels) {
        std::vector<float> t;
        t.reserve(3 * n);
        for (int k = 0; k < 3; ++k) t.insert(t.end(), c.begin(), c.end());
        three.channels.push_back(std::move(t));
    }
    limitPeaks(three, ceiling);
    for (size_t c = 0; c < s.channels.size(); ++c)
        std::copy(three.channels[c].begin() + std::ptrdiff_t(n), three.channels[c].begin() + std::ptrdiff_t(2 * n),
                  s.channels[c].begin());
}

// The first frame is the earliest one where any channel reaches the threshold. If no frame does,
// nothing is dropped and 0 is returned.
size_t trimLeadingSilence(Signal& s, double threshold, double keepSeconds) {
    const size_t n = s.frames();
    size_t first = n;
    for (size_t i = 0; i < n && first == n; ++i)
        for (const auto& c : s.channels)
            if (std::fabs(c[i]) >= threshold) {
                first = i;
                break;
            }
    if (first == n) return 0;
    const size_t keep = size_t(keepSeconds * s.rate);
    // For example, with first = 1000 and keepSeconds = 0.01 at 44100 Hz, keep is 441 and drop is
    // 559.
    const size_t drop = first > keep ? first - keep : 0;
    for (auto& c : s.channels) c.erase(c.begin(), c.begin() + std::ptrdiff_t(drop));
    return drop;
}

void trimTrailingSilence(Signal& s, double threshold, double keepSeconds) {
    // If no frame reaches the threshold, last stays 0. The signal is then cut to keepSeconds of
    // audio.
    size_t last = 0;  // one past the last loud frame
    for (size_t i = s.frames(); i > 0 && last == 0; --i)
        for (const auto& c : s.channels)
            if (std::fabs(c[i - 1]) >= threshold) {
                last = i;
                break;
            }
    const size_t keep = last + size_t(keepSeconds * s.rate);
    // This only ever cuts, never pads, because keep is checked to be below the current length. For
    // example, last = 5000 and 0.05 s give 7205 frames.
    if (keep < s.frames()) setLength(s, keep);
}

void fadeIn(Signal& s, double seconds) {
    // The gain runs from 0 at the first frame to (len-1)/len, so it never quite reaches 1 inside
    // the fade. The fade length is clamped to the signal length.
    const size_t len = std::min(s.frames(), size_t(seconds * s.rate));
    for (auto& c : s.channels)
        for (size_t i = 0; i < len; ++i) c[i] = float(c[i] * double(i) / double(len));
}

// This mirrors fadeIn, so the last frame becomes exactly 0.
void fadeOut(Signal& s, double seconds) {
    const size_t n = s.frames();
    const size_t len = std::min(n, size_t(seconds * s.rate));
    for (auto& c : s.channels)
        for (size_t i = 0; i < len; ++i) c[n - 1 - i] = float(c[n - 1 - i] * double(i) / double(len));
}

// Frame i is added onto i % loopFrames. With loopFrames = 100, frame 250 lands on 50. Reads only
// touch indices at or above loopFrames, so no frame is added twice. Shorter channels are padded
// with silence first.
void foldLoopTail(Signal& s, size_t loopFrames) {
    if (loopFrames == 0) return;
    for (auto& c : s.channels) {
        if (c.size() < loopFrames) c.resize(loopFrames, 0.0f);
        for (size_t i = loopFrames; i < c.size(); ++i) c[i % loopFrames] += c[i];
        c.resize(loopFrames);
    }
}

void toMono(Signal& s) {
    if (s.channels.size() <= 1) return;
    std::vector<float> mono(s.frames(), 0.0f);
    // For stereo, k = 0.5, so two identical full-scale channels still mix to full scale.
    const double k = 1.0 / double(s.channels.size());
    for (size_t i = 0; i < mono.size(); ++i) {
        double sum = 0;
        for (const auto& c : s.channels) sum += c[i];
        mono[i] = float(sum * k);
    }
    s.channels.assign(1, std::move(mono));
}

void setLength(Signal& s, size_t frames) {
    // Growing pads with zeros, and shrinking drops frames from the end.
    for (auto& c : s.channels) c.resize(frames, 0.0f);
}

}  // namespace sndc
