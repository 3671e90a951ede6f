#include "math/LMath.h"

#include <cmath>
#include <cstdint>

namespace {

struct Tables {
    float sinTable[FM_TABLE_SIZE];
    float cosTable[FM_TABLE_SIZE];
    Tables() {
        for (int k = 0; k < FM_TABLE_SIZE; ++k) {
            double a = 2.0 * M_PI * double(k) / double(FM_TABLE_SIZE);
            sinTable[k] = float(std::sin(a));
            cosTable[k] = float(std::cos(a));
        }
    }
};

// Built once, on first use, thread-safely.
const Tables& tables() {
    static const Tables t;
    return t;
}

// Builds the tables during static initialisation too, so that the first
// call in a frame does not pay for it.
const bool g_built = (fmInit(), true);

}  // namespace

void fmInit() { (void)tables(); }

int fmIndex(float radians) {
    // radians * 1024 / (2*pi), truncated towards zero, masked with 1023.
    double v = double(radians) * (double(FM_TABLE_SIZE) / (2.0 * M_PI));
    if (!std::isfinite(v)) return 0;
    // Keep the conversion to an integer defined for any finite angle: the
    // remainder by the table size has the same truncated value modulo 1024.
    if (std::fabs(v) >= 1073741824.0) v = std::fmod(v, double(FM_TABLE_SIZE));
    int i = int(v);
    return i & (FM_TABLE_SIZE - 1);
}

float fmSinAt(int index) { return tables().sinTable[index & (FM_TABLE_SIZE - 1)]; }
float fmCosAt(int index) { return tables().cosTable[index & (FM_TABLE_SIZE - 1)]; }

float fmSin(float radians) { return tables().sinTable[fmIndex(radians)]; }
float fmCos(float radians) { return tables().cosTable[fmIndex(radians)]; }

float angleTo0_360(float degrees) {
    float v = degrees;
    // Far outside one turn the stepwise reduction would take too long (or,
    // where 360 is below the float's resolution, never end): take the
    // remainder first. An infinite angle has no reduction and gives NaN.
    if (std::fabs(v) > 3600000.0f) v = std::fmod(v, 360.0f);
    while (std::fabs(v) > 360.0f) {
        if (v > 0)
            v -= 360.0f;
        else
            v += 360.0f;
    }
    if (v < 0) v += 360.0f;
    return v;
}

Vector rotatePreCalc(const Vector& point, const Vector& centre, float cosA, float sinA) {
    float dx = point.x - centre.x;
    float dy = point.y - centre.y;
    return Vector{centre.x + cosA * dx - sinA * dy, centre.y + sinA * dx + cosA * dy};
}

bool moveVariableToTarget(float* value, float target, float speed, float dt) {
    if (*value == target) return false;
    float step = speed * dt;
    if (*value < target) {
        *value += step;
        if (*value > target) *value = target;
    } else {
        *value -= step;
        if (*value < target) *value = target;
    }
    return *value == target;
}
