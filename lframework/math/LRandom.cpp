/*
 * Keeps one process-wide 64-bit Mersenne Twister behind a mutex and draws integers and floats from
 * it. On first use it is seeded from LF_RANDOM_SEED when that parses, and otherwise from
 * std::random_device; seed replaces the seed later. Each public function takes the lock itself, so
 * belowLocked is only called with it held.
 */
#include "math/LRandom.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <random>

namespace LRandom {
namespace {

struct Source {
    std::mutex lock;
    std::mt19937_64 engine;
    uint64_t seedValue = 0;

    Source() {
        uint64_t s = 0;
        const char* env = std::getenv("LF_RANDOM_SEED");
        if (!env || !parseSeed(env, &s)) {
            std::random_device rd;
            s = (uint64_t(rd()) << 32) ^ uint64_t(rd());
        }
        reseed(s);
    }
    void reseed(uint64_t s) {
        seedValue = s;
        engine.seed(s);
    }
};

Source& source() {
    // Built on the first call; C++ makes this initialisation thread-safe.
    static Source s;
    return s;
}

// Lemire's multiply-and-reject: exact uniformity over [0, n).
uint32_t belowLocked(Source& s, uint32_t n) {
    if (n == 0) return 0;
    uint64_t m = uint64_t(uint32_t(s.engine())) * n;
    uint32_t low = uint32_t(m);
    if (low < n) {
        // Products whose low half falls below 2^32 mod n are redrawn; for n = 3 the threshold is
        // 1, so only a low half of 0 is rejected.
        uint32_t threshold = uint32_t(-n) % n;
        while (low < threshold) {
            m = uint64_t(uint32_t(s.engine())) * n;
            low = uint32_t(m);
        }
    }
    return uint32_t(m >> 32);
}

}  // namespace

bool parseSeed(const char* text, uint64_t* out) {
    if (!text || !*text) return false;
    // strtoull would accept a sign (wrapping negatives) or leading blanks, so these are refused
    // first.
    if (*text == '-' || *text == '+' || *text == ' ' || *text == '\t') return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes decimal, 0x hex and leading-0 octal.
    unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || !end || *end != '\0' || end == text) return false;
    if (out) *out = uint64_t(v);
    return true;
}

void seed(uint64_t value) {
    Source& s = source();
    std::lock_guard<std::mutex> g(s.lock);
    s.reseed(value);
}

uint64_t currentSeed() {
    Source& s = source();
    std::lock_guard<std::mutex> g(s.lock);
    return s.seedValue;
}

uint32_t next32() {
    Source& s = source();
    std::lock_guard<std::mutex> g(s.lock);
    return uint32_t(s.engine() >> 32);
}

uint32_t uniformBelow(uint32_t n) {
    Source& s = source();
    std::lock_guard<std::mutex> g(s.lock);
    return belowLocked(s, n);
}

int uniformInt(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;  // 1 .. 2^32
    Source& s = source();
    std::lock_guard<std::mutex> g(s.lock);
    // A full span of 2^32 (lo = INT_MIN, hi = INT_MAX) does not fit a uint32_t, so raw 32 bits are
    // taken.
    uint64_t pick = span > 0xFFFFFFFFull ? uint64_t(uint32_t(s.engine())) : belowLocked(s, uint32_t(span));
    return int(int64_t(lo) + int64_t(pick));
}

float unitFloat() {
    // 24 random bits: every value is exact in single precision and below 1.
    return float(next32() >> 8) * (1.0f / 16777216.0f);
}

float signedUnitFloat() { return unitFloat() * 2.0f - 1.0f; }

float uniformFloat(float lo, float hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return std::isfinite(lo) ? lo : 0.0f;
    float v = lo + (hi - lo) * unitFloat();
    // Rounding can make v equal hi; lo is returned then, so results stay in [lo, hi).
    return v < hi ? v : lo;
}

}  // namespace LRandom
