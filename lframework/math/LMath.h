#pragma once
// Small math helpers: table sine and cosine, angle reduction, rotation of a
// point with a precomputed sine and cosine, and stepping a value towards a
// target at a given speed.

#include "math/Geometry.h"

// Number of entries of each table; an index is taken modulo this size.
inline constexpr int FM_TABLE_SIZE = 1024;

// Builds the sine and cosine tables (sin and cos of 2*pi*k/1024). Safe to
// call more than once and from any thread; the tables are also built on
// first use.
void fmInit();

// Table sine and cosine: the angle rounded towards zero to a step of
// 2*pi/1024 and taken modulo 2*pi.
float fmSin(float radians);
float fmCos(float radians);

// Table entries by raw index; the index is masked with 1023, so negative
// indices wrap.
float fmSinAt(int index);
float fmCosAt(int index);
// The table index of an angle in radians (masked to 0..1023).
int fmIndex(float radians);

// Reduces an angle in degrees to 0..360 (360 stays 360, -360 gives 0).
float angleTo0_360(float degrees);

// The point rotated around the centre by the angle whose cosine and sine
// are given.
Vector rotatePreCalc(const Vector& point, const Vector& centre, float cosA, float sinA);

// Moves *value by speed * dt towards target without passing it. Returns
// false at once when the value already equals the target; otherwise
// whether the value equals the target after the step.
bool moveVariableToTarget(float* value, float target, float speed, float dt);
