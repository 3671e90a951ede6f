#pragma once
// Plain geometry and colour values shared by the framework and the visual
// layer. All components are 32-bit floats; no dependencies.

struct Vector {
    float x, y;
};

struct Rectangle {
    float x, y, width, height;
};

// Four corners in the order top-left, top-right, bottom-left, bottom-right.
struct Quad2D {
    Vector tl, tr, bl, br;
};

// Red, green, blue, alpha, each nominally 0 to 1.
struct RGBAColor {
    float r, g, b, a;
};

inline constexpr RGBAColor solidOpaqueRGBA{1.0f, 1.0f, 1.0f, 1.0f};

inline constexpr Vector vectorMake(float x, float y) { return Vector{x, y}; }
inline constexpr Rectangle rectangleMake(float x, float y, float w, float h) { return Rectangle{x, y, w, h}; }
inline constexpr RGBAColor rgbaColorMake(float r, float g, float b, float a) { return RGBAColor{r, g, b, a}; }

inline constexpr bool operator==(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y; }
inline constexpr bool operator!=(const Vector& a, const Vector& b) { return !(a == b); }
inline constexpr bool operator==(const RGBAColor& a, const RGBAColor& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline constexpr bool operator!=(const RGBAColor& a, const RGBAColor& b) { return !(a == b); }

// The types are handed to GL as tightly packed float arrays.
static_assert(sizeof(Vector) == 2 * sizeof(float));
static_assert(sizeof(Quad2D) == 4 * sizeof(Vector));
static_assert(sizeof(RGBAColor) == 4 * sizeof(float));
