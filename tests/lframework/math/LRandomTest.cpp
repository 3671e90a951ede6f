// The program's seedable random source: one seed, one sequence; ranges
// honoured and covered.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "math/LRandom.h"

namespace {

// The generator is shared static state. Each call reseeds it first, so the sequence depends only
// on the seed, not on earlier draws.
std::vector<uint32_t> drawSequence(uint64_t seed, int n) {
    LRandom::seed(seed);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(LRandom::next32());
    return out;
}

TEST(LRandom, SameSeedSameSequenceOtherSeedOther) {
    std::vector<uint32_t> a = drawSequence(12345, 64);
    std::vector<uint32_t> b = drawSequence(12345, 64);
    std::vector<uint32_t> c = drawSequence(12346, 64);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Reports the seed set last, which here is the third drawSequence's seed.
    EXPECT_EQ(LRandom::currentSeed(), 12346u);

    // Mixed calls replay too, not just raw bits.
    auto mixed = [] {
        // Reseeding inside the lambda makes both runs start equal. Identical results then show
        // that each helper consumes draws deterministically.
        LRandom::seed(7);
        std::vector<double> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(LRandom::uniformInt(-3, 9));
            v.push_back(LRandom::signedUnitFloat());
            v.push_back(LRandom::uniformFloat(2.0f, 4.0f));
        }
        return v;
    };
    EXPECT_EQ(mixed(), mixed());
}

TEST(LRandom, SeedTextIsAWholeUnsignedNumber) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"0x10", true, 16},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"12abc", false, 0},
        {"seed", false, 0},
    };
    // Decimal and 0x-prefixed values up to UINT64_MAX are accepted. Signs, spaces, trailing text,
    // empty text and overflow are refused. The output is checked only on success, since it is
    // preset to 999.
    for (const Case& c : cases) {
        uint64_t v = 999;
        EXPECT_EQ(LRandom::parseSeed(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Null text with a null output returns false.
    EXPECT_FALSE(LRandom::parseSeed(nullptr, nullptr));
}

TEST(LRandom, RangesAreHonouredAndCovered) {
    LRandom::seed(99);
    std::set<int> seen;
    // With 2000 draws over six values, a value going unseen is practically impossible, so
    // seen.size() checks that every value is reached.
    for (int i = 0; i < 2000; ++i) {
        int v = LRandom::uniformInt(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(LRandom::uniformInt(5, 5), 5);
    // Reversed bounds return the first argument.
    EXPECT_EQ(LRandom::uniformInt(5, 1), 5);
    // The full int range does not overflow.
    for (int i = 0; i < 100; ++i) (void)LRandom::uniformInt(INT32_MIN, INT32_MAX);

    // A zero bound returns 0.
    EXPECT_EQ(LRandom::uniformBelow(0), 0u);
    float lo = 1, hi = -1;
    for (int i = 0; i < 5000; ++i) {
        float u = LRandom::signedUnitFloat();
        ASSERT_GE(u, -1.0f);
        ASSERT_LT(u, 1.0f);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        float f = LRandom::uniformFloat(10.0f, 10.5f);
        ASSERT_GE(f, 10.0f);
        ASSERT_LT(f, 10.5f);
    }
    // Extremes near ±1 show that the whole range is reached, while the earlier asserts keep 1
    // itself excluded.
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(LRandom::uniformFloat(3.0f, 3.0f), 3.0f);
    // An empty or reversed float range returns the first argument.
    EXPECT_EQ(LRandom::uniformFloat(3.0f, 1.0f), 3.0f);
}

}  // namespace
