#pragma once
// Headless GL fixture for render tests.
//
// One OpenGL ES 2.0 context per test process: SDL2 with the offscreen video
// driver (SDL_VIDEODRIVER=offscreen is set when the variable is unset) on
// Mesa llvmpipe, made on first use and kept until exit. Every test renders
// into its own framebuffer object with an RGBA8 colour texture of the
// surface size (default 750 x 1334), bound for the whole test.
//
// API (namespace lftest):
//   bool ensureGLContext(std::string* error)   - creates the context once;
//                                                 false with the reason when
//                                                 no context can be made.
//   class GLTest : public ::testing::Test      - the fixture:
//     SetUp()       context current, a fresh 750 x 1334 target bound, viewport
//                   over it, cleared to transparent black, GL errors drained,
//                   ScreenSizeMgr reset, the shader program cache forgotten,
//                   the draw-call counter installed and emptied.
//     TearDown()    deletes the target and textures made by makeTexture,
//                   restores the renderer's default draw hooks.
//     useSurface(w, h)            replaces the target with one of w x h pixels.
//     setUpScreen(lw, lh, mode)   what the application does at launch and at
//                   the start of each frame's draw: PHYSICAL_SCREEN := the
//                   surface size, logic resolution lw x lh, aspect mode
//                   (fit by default), viewport (0, COLLAPSE.y, PHYSICAL),
//                   lGLBatch.setDefaultProjectionAndColor(), the screen
//                   cleared to opaque black, premultiplied blending
//                   (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) enabled.
//     width(), height()           the surface size in pixels.
//     pixel(x, y)                 the pixel at column x, row y counted from
//                   the TOP (as on screen), read at its centre.
//     pixelAtLogic(lx, ly)        the pixel under a logic point, through
//                   ScreenSizeMgr's ratio and offset.
//     readPixels()                the whole target, top row first, RGBA.
//     expectPixel(x, y, want, tolerance = 2)   gtest AssertionResult: each
//                   channel within the tolerance; the message shows both.
//     expectPixelAtLogic(lx, ly, want, tolerance = 2)   the same at a logic point.
//     noGLError()                 AssertionResult: glGetError is clean (every
//                   pending error is drained and listed).
//     drawCalls()                 the DrawCallLog of this test: every draw
//                   call issued through the renderer's hooks (lfDrawArrays,
//                   lfDrawElements) since SetUp or the last clear().
//     makeTexture(w, h, rgba, filter = GL_NEAREST)   a GL texture from
//                   tightly packed RGBA bytes (top row first as given,
//                   clamp to edge); deleted at TearDown.
//     writePPM(path)              dumps the target for looking at (debugging).
//   struct Rgba { uint8_t r, g, b, a; }
//   struct DrawCall { unsigned mode; int first; int count; bool elements; }
//   class DrawCallLog: count(), calls(), last(), clear(), and
//     onDraw, a std::function<void(const DrawCall&)> called just before the
//     real draw (with the draw's GL state bound, so a test can read the
//     current program, uniforms and attribute pointers).
//
// Link lf_gl_test_support and run the tests with SDL_VIDEODRIVER=offscreen
// (the fixture sets it when unset; the CMake fragment sets it for CTest).

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/ScreenSizeMgr.h"

namespace lftest {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const Rgba& c);

struct DrawCall {
    unsigned mode;
    int first;  // first vertex (glDrawArrays); 0 for glDrawElements
    int count;  // vertices or indices
    bool elements;
};

class DrawCallLog {
public:
    size_t count() const { return calls_.size(); }
    const std::vector<DrawCall>& calls() const { return calls_; }
    const DrawCall& last() const { return calls_.back(); }
    void clear() { calls_.clear(); }
    void record(const DrawCall& c) {
        if (onDraw) onDraw(c);
        calls_.push_back(c);
    }
    std::function<void(const DrawCall&)> onDraw;

private:
    std::vector<DrawCall> calls_;
};

bool ensureGLContext(std::string* error = nullptr);

class GLTest : public ::testing::Test {
public:
    static constexpr int kDefaultWidth = 750;
    static constexpr int kDefaultHeight = 1334;

protected:
    void SetUp() override;
    void TearDown() override;

    void useSurface(int w, int h);
    void setUpScreen(int logicWidth, int logicHeight, AspectMode mode = AspectModeFit);

    int width() const { return width_; }
    int height() const { return height_; }

    Rgba pixel(int x, int y) const;
    Rgba pixelAtLogic(float lx, float ly) const;
    std::vector<uint8_t> readPixels() const;
    ::testing::AssertionResult expectPixel(int x, int y, Rgba want, int tolerance = 2) const;
    ::testing::AssertionResult expectPixelAtLogic(float lx, float ly, Rgba want, int tolerance = 2) const;
    ::testing::AssertionResult noGLError() const;
    DrawCallLog& drawCalls() { return log_; }
    GLuint makeTexture(int w, int h, const uint8_t* rgba, GLint filter = GL_NEAREST);
    bool writePPM(const std::string& path) const;

private:
    void makeTarget(int w, int h);
    void dropTarget();

    int width_ = 0;
    int height_ = 0;
    GLuint framebuffer_ = 0;
    GLuint colorTexture_ = 0;
    std::vector<GLuint> textures_;
    DrawCallLog log_;
};

}  // namespace lftest
