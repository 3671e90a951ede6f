/*
 * Tests the table-driven sine and cosine, angle reduction, point rotation and step-towards-target
 * helpers from LMath against worked cases and the library sine. The first test calls fmInit, which
 * fills the tables that fmSin, fmCos, fmSinAt and fmCosAt read. Later tests here never call it
 * again, so they depend on the tables already being filled. fmIndex turns radians into a table
 * slot, and both fmSin and fmCos read that one slot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/LMath.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

TEST(FastTrig, TableValuesAtKnownAngles) {
    fmInit();
    fmInit();  // a second call keeps the tables
    // Quarter and full turns must hit slots whose stored values are exact, so these checks use
    // EXPECT_EQ and not a tolerance.
    EXPECT_EQ(fmSin(kPi / 2), 1.0f);
    EXPECT_EQ(fmCos(0.0f), 1.0f);
    EXPECT_EQ(fmSin(2 * kPi), fmSin(0.0f));
    EXPECT_EQ(fmCos(2 * kPi), fmCos(0.0f));
    EXPECT_NEAR(fmSin(kPi), 0.0f, 1e-6f);
    EXPECT_NEAR(fmCos(kPi), -1.0f, 1e-6f);
    EXPECT_NEAR(fmSin(-kPi / 2), -1.0f, 1e-6f);
    EXPECT_NEAR(fmSin(3 * kPi / 2), -1.0f, 1e-6f);
}

TEST(FastTrig, IndexTruncatesTowardsZeroAndWrapsNegativeAngles) {
    // One table slot in radians, for 1024 slots per turn. A fraction of a step truncates towards
    // zero and the result is masked with 1023. For example -1.5 steps truncates to -1, and -1 &
    // 1023 is 1023. Likewise 5000 & 1023 is 904.
    const float step = 2 * kPi / 1024;
    struct Case {
        float radians;
        int index;
    } cases[] = {
        {0.0f, 0},
        {0.5f * step, 0},       // rounded towards zero
        {1.5f * step, 1},
        {-0.5f * step, 0},      // towards zero, not down
        {-1.5f * step, 1023},   // -1 masked
        {-256.5f * step, 768},  // -256 masked
        {1024.5f * step, 0},    // a full turn wraps
        {5000.5f * step, 5000 & 1023},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fmIndex(c.radians), c.index) << c.radians;
        // The lookups must equal the table reads at the computed index, so the index is all that
        // fmSin and fmCos use.
        EXPECT_EQ(fmSin(c.radians), fmSinAt(c.index)) << c.radians;
        EXPECT_EQ(fmCos(c.radians), fmCosAt(c.index)) << c.radians;
    }
}

TEST(FastTrig, TablesFollowTheLibrarySineWithinOneStep) {
    // Slot k must hold the sine and cosine of 2πk/FM_TABLE_SIZE to within 1e-6.
    for (int k = 0; k < FM_TABLE_SIZE; ++k) {
        double a = 2.0 * M_PI * k / FM_TABLE_SIZE;
        EXPECT_NEAR(fmSinAt(k), std::sin(a), 1e-6) << k;
        EXPECT_NEAR(fmCosAt(k), std::cos(a), 1e-6) << k;
    }
    // Any angle is within one table step of the true value.
    for (float r = -20.0f; r < 20.0f; r += 0.0137f) {
        // Truncation leaves the angle at most one step behind, and sine and cosine change by at
        // most that much over one step. The tolerance is therefore one step, plus 1e-5 for float
        // rounding.
        EXPECT_NEAR(fmSin(r), std::sin(r), 2 * M_PI / 1024 + 1e-5) << r;
        EXPECT_NEAR(fmCos(r), std::cos(r), 2 * M_PI / 1024 + 1e-5) << r;
    }
}

TEST(FastTrig, NonFiniteAndHugeAnglesStayInTheTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities and magnitudes far past int range must still give an index in 0..1023,
    // so a lookup stays inside the table.
    for (float r : {nan, inf, -inf, 1e30f, -1e30f, 3e9f}) {
        int i = fmIndex(r);
        EXPECT_GE(i, 0);
        EXPECT_LT(i, FM_TABLE_SIZE);
        EXPECT_TRUE(std::isfinite(fmSin(r)));
    }
}

// Positive whole turns give 360 (720 becomes 360), while 0 and negative whole turns give 0. For
// example -725 gives -5 after whole turns, and then 355.
TEST(AngleTo0_360, ReducesIntoOneTurn) {
    struct Case {
        float in, out;
    } cases[] = {
        {-30, 330}, {725, 5},  {720, 360}, {360, 360}, {-360, 0},  {0, 0},
        {359, 359}, {-1, 359}, {-725, 355}, {1080, 360}, {361, 1}, {-720, 0},
        {90.5f, 90.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(angleTo0_360(c.in), c.out) << c.in;
}

// Very large magnitudes must still return a value in [0, 360], and infinity yields NaN.
TEST(AngleTo0_360, HugeAnglesEndQuickly) {
    float r = angleTo0_360(1e20f);
    EXPECT_GE(r, 0.0f);
    EXPECT_LE(r, 360.0f);
    r = angleTo0_360(-3.0e7f);
    EXPECT_GE(r, 0.0f);
    EXPECT_LE(r, 360.0f);
    EXPECT_TRUE(std::isnan(angleTo0_360(std::numeric_limits<float>::infinity())));
}

TEST(RotatePreCalc, TurnsAroundTheCentre) {
    struct Case {
        Vector p, c;
        float degrees;
        Vector want;
    } cases[] = {
        {{2, 1}, {1, 1}, 90, {1, 2}},    // +x turns towards +y
        {{2, 1}, {1, 1}, 180, {0, 1}},
        {{2, 1}, {1, 1}, -90, {1, 0}},
        {{5, 7}, {5, 7}, 33, {5, 7}},    // the centre stays
        {{3, 0}, {0, 0}, 0, {3, 0}},
        {{1, 1}, {0, 0}, 45, {0, std::sqrt(2.0f)}},
    };
    for (const Case& c : cases) {
        float a = c.degrees * kPi / 180;
        // The cosine and sine are precomputed by the caller, so library values are passed in. A
        // positive angle turns +x towards +y: offset (1,0) from (1,1) becomes (0,1), giving (1,2).
        Vector r = rotatePreCalc(c.p, c.c, std::cos(a), std::sin(a));
        EXPECT_NEAR(r.x, c.want.x, 1e-5f) << c.degrees;
        EXPECT_NEAR(r.y, c.want.y, 1e-5f) << c.degrees;
    }
}

// Each call moves the value by speed*dt towards the target and returns true only when it reaches
// the target on that call. For example 0→1 at speed 1 with dt 0.3 gives 0.3 and false. At speed 4
// the step of 1.2 would pass the target, so the value is clamped to 1 and the call returns true. A
// value already at the target returns false.
TEST(MoveVariableToTarget, StepsAndClamps) {
    struct Case {
        float from, target, speed, dt;
        float want;
        bool reached;
    } cases[] = {
        {0, 1, 4, 0.3f, 1, true},        // would pass: clamped
        {0, 1, 1, 0.3f, 0.3f, false},
        {1, 0, 1, 0.3f, 0.7f, false},    // downwards
        {1, 0, 10, 0.3f, 0, true},
        {-2, -1, 1, 1, -1, true},        // lands exactly
        {5, 5, 1, 1, 5, false},          // already there: false at once
        {0, 1, 0, 1, 0, false},          // no speed
    };
    for (const Case& c : cases) {
        float v = c.from;
        bool r = moveVariableToTarget(&v, c.target, c.speed, c.dt);
        EXPECT_FLOAT_EQ(v, c.want) << c.from << "->" << c.target;
        EXPECT_EQ(r, c.reached) << c.from << "->" << c.target;
    }
}

}  // namespace
