#pragma once
// LRandom: the process-wide seedable random source of the program (game
// rules, particles, banners, ads). With the same seed the same sequence of
// calls gives the same numbers on every machine: the engine is a 64-bit
// Mersenne twister and the mapping to ranges is our own (not the standard
// library's distributions, whose results differ between implementations).
//
// The seed is read once, on first use, from the environment variable
// LF_RANDOM_SEED (a decimal or 0x-prefixed unsigned 64-bit number); when it
// is unset, empty or not a number the seed is drawn from the system's
// entropy source. seed() replaces it at any time (tests).
//
// Thread-safe: every call takes the generator's lock.

#include <cstdint>

namespace LRandom {

// Restarts the sequence from the given seed.
void seed(uint64_t value);
// The seed the current sequence started from.
uint64_t currentSeed();
// Parses a seed as LF_RANDOM_SEED is parsed; false for anything else than
// a whole unsigned number (surrounding blanks are not allowed).
bool parseSeed(const char* text, uint64_t* out);

// 32 uniform random bits.
uint32_t next32();
// Uniform in [lo, hi] (both ends included); lo when hi < lo.
int uniformInt(int lo, int hi);
// Uniform in [0, n); 0 when n is 0.
uint32_t uniformBelow(uint32_t n);
// Uniform in [0, 1).
float unitFloat();
// Uniform in [-1, 1).
float signedUnitFloat();
// Uniform in [lo, hi) (lo when the range is empty or not finite).
float uniformFloat(float lo, float hi);

}  // namespace LRandom
