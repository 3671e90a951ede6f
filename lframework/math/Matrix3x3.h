#pragma once
// 3 x 3 transform matrix of the visual layer: nine floats in row-major order,
// used in the row-vector convention. A point (x, y) is the row vector
// (x, y, 1) and is transformed as (x, y, 1) x M, so the translation stands in
// the third row (elements 6 and 7).

#include "math/Geometry.h"

struct Matrix3x3 {
    float m[9];

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
    // Element (row, column).
    float at(int row, int col) const { return m[row * 3 + col]; }

    static constexpr Matrix3x3 identity() { return Matrix3x3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
    static constexpr Matrix3x3 translation(float tx, float ty) { return Matrix3x3{{1, 0, 0, 0, 1, 0, tx, ty, 1}}; }
    static constexpr Matrix3x3 scale(float sx, float sy) { return Matrix3x3{{sx, 0, 0, 0, sy, 0, 0, 0, 1}}; }

    // Ordinary matrix product A x B: element (i, j) is the sum over k of
    // A[i][k] x B[k][j]. With row vectors, p x (A x B) applies A first.
    friend Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b) {
        Matrix3x3 r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r.m[i * 3 + j] = a.m[i * 3 + 0] * b.m[0 * 3 + j] + a.m[i * 3 + 1] * b.m[1 * 3 + j] +
                                 a.m[i * 3 + 2] * b.m[2 * 3 + j];
            }
        }
        return r;
    }

    // (x, y, 1) x M, keeping the first two components (the third stays 1 for
    // the affine matrices the visual layer builds).
    Vector transformPoint(Vector p) const {
        return Vector{p.x * m[0] + p.y * m[3] + m[6], p.x * m[1] + p.y * m[4] + m[7]};
    }

    friend bool operator==(const Matrix3x3& a, const Matrix3x3& b) {
        for (int i = 0; i < 9; ++i)
            if (a.m[i] != b.m[i]) return false;
        return true;
    }
    friend bool operator!=(const Matrix3x3& a, const Matrix3x3& b) { return !(a == b); }
};
