/*
 * Runs GL render tests headlessly. One process-wide SDL surface, made lazily by ensureGLContext
 * and never torn down, backs a GLTest fixture that renders each test into its own texture-backed
 * framebuffer. SetUp makes the context current, resets ScreenSizeMgr and the shader cache, builds
 * the target, and swaps the renderer's draw hooks for counting ones that write to the running
 * test's DrawCallLog. TearDown puts the default hooks back and frees the target and textures. The
 * pixel readers flip rows because GL counts rows from the bottom while the fixture counts from the
 * top.
 */
#include "support_gl/GLTestSupport.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/Shader.h"
#include "gfx/linux/GLSurface.h"

namespace lftest {

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// The process's surface, shared with a shell or an application test in the
// same process and ended only at exit (see GLSurface.h).
struct Context {
    LF::Linux::GLSurface surface;
    std::string error;
    // Stays true after a failed attempt, so creation is never retried and every later call reports
    // the stored error.
    bool tried = false;

    bool make() {
        if (tried) return surface.context != nullptr;
        tried = true;
        // The last argument 0 keeps any SDL_VIDEODRIVER value already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        LF::Linux::GLSurfaceRequest request;
        request.title = "lf-gl-test";
        request.windowFlags = SDL_WINDOW_HIDDEN;
        return LF::Linux::processGLSurface(request, &surface, &error);
    }
};

Context& context() {
    // Allocated once and never deleted, so static destruction at exit never runs the surface's
    // destructor.
    static Context* c = new Context;
    return *c;
}

// The log the counting hooks write to (the test running now).
DrawCallLog* activeLog = nullptr;

void countingDrawArrays(unsigned mode, int first, int count) {
    // Recording comes before the real draw, so a DrawCallLog::onDraw callback still sees the
    // draw's GL state bound.
    if (activeLog) activeLog->record(DrawCall{mode, first, count, false});
    defaultGLDrawHooks().drawArrays(mode, first, count);
}

void countingDrawElements(unsigned mode, int count, unsigned type, const void* indices) {
    if (activeLog) activeLog->record(DrawCall{mode, 0, count, true});
    defaultGLDrawHooks().drawElements(mode, count, type, indices);
}

const char* glErrorName(GLenum e) {
    switch (e) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default: return "unknown";
    }
}

}  // namespace

bool ensureGLContext(std::string* error) {
    Context& c = context();
    bool ok = c.make();
    // The reason is written only on failure; a later MakeCurrent failure overwrites it with SDL's
    // message.
    if (!ok && error) *error = c.error;
    // Made current on every call: a shell that ran in between let it go.
    if (ok && SDL_GL_MakeCurrent(c.surface.window, static_cast<SDL_GLContext>(c.surface.context)) != 0) {
        if (error) *error = std::string("SDL_GL_MakeCurrent: ") + SDL_GetError();
        return false;
    }
    return ok;
}

void GLTest::SetUp() {
    std::string error;
    ASSERT_TRUE(ensureGLContext(&error)) << "no headless GL context: " << error;
    // Drains errors left by earlier tests or by context setup, so noGLError reports only what this
    // test causes.
    while (glGetError() != GL_NO_ERROR) {
    }
    ScreenSizeMgr::reset();
    Shader::forgetCurrentProgram();
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    makeTarget(kDefaultWidth, kDefaultHeight);
    log_.clear();
    activeLog = &log_;
    // Installed after the log is emptied and pointed at, so every recorded call belongs to this
    // test.
    glDrawHooks() = GLDrawHooks{countingDrawArrays, countingDrawElements};
}

void GLTest::TearDown() {
    // Hooks and the log pointer are reset before the context check, so they are restored even when
    // SetUp could not get a context.
    glDrawHooks() = defaultGLDrawHooks();
    activeLog = nullptr;
    // Without a context there is nothing for the GL deletions below to act on, so cleanup stops
    // here.
    if (!context().surface.context) return;
    if (!textures_.empty()) glDeleteTextures(GLsizei(textures_.size()), textures_.data());
    textures_.clear();
    dropTarget();
    glDisable(GL_SCISSOR_TEST);
    ScreenSizeMgr::reset();
}

void GLTest::makeTarget(int w, int h) {
    // Deleting any previous target first lets useSurface call this repeatedly without leaking
    // framebuffers or textures.
    dropTarget();
    width_ = w;
    height_ = h;
    glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Null data only allocates w x h RGBA storage; the glClear below gives it defined transparent
    // black contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    // On failure ASSERT_EQ returns from this void function, skipping the viewport and the clear.
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLTest::dropTarget() {
    if (framebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
    if (colorTexture_) {
        glDeleteTextures(1, &colorTexture_);
        colorTexture_ = 0;
    }
}

void GLTest::useSurface(int w, int h) { makeTarget(w, h); }

void GLTest::setUpScreen(int logicWidth, int logicHeight, AspectMode mode) {
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{float(width_), float(height_)};
    ScreenSizeMgr::updateLogicResolution(logicWidth, logicHeight);
    ScreenSizeMgr::updateAspectRatio(mode);
    // The viewport reads COLLAPSE and PHYSICAL_SCREEN after both ScreenSizeMgr updates have run.
    glViewport(0, GLint(ScreenSizeMgr::COLLAPSE.y), GLsizei(ScreenSizeMgr::PHYSICAL_SCREEN.x),
               GLsizei(ScreenSizeMgr::PHYSICAL_SCREEN.y));
    lGLBatch.setDefaultProjectionAndColor();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // A source factor of GL_ONE expects colours already multiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

Rgba GLTest::pixel(int x, int y) const {
    Rgba c{0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the " << width_ << " x " << height_ << " surface";
        return c;
    }
    // GL rows start at the bottom, so row y from the top is read at height - 1 - y: on the
    // 1334-pixel default, y = 0 reads GL row 1333.
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &c);
    return c;
}

Rgba GLTest::pixelAtLogic(float lx, float ly) const {
    const Vector r = ScreenSizeMgr::ASPECT_RATIO;
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    // A logic point maps to a pixel by adding the screen offset, scaling by the aspect ratio and
    // flooring. With ratio 2 and offset 0, logic (10.7, 3) lands on pixel (21, 6).
    return pixel(int(std::floor((lx + o.x) * r.x)), int(std::floor((ly + o.y) * r.y)));
}

std::vector<uint8_t> GLTest::readPixels() const {
    std::vector<uint8_t> raw(size_t(width_) * size_t(height_) * 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    std::vector<uint8_t> topFirst(raw.size());
    const size_t row = size_t(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::copy_n(raw.data() + size_t(height_ - 1 - y) * row, row, topFirst.data() + size_t(y) * row);
    return topFirst;
}

::testing::AssertionResult GLTest::expectPixel(int x, int y, Rgba want, int tolerance) const {
    const Rgba got = pixel(x, y);
    // Each channel is compared on its own, so a tolerance of 2 allows a difference of up to 2 in
    // every channel at once.
    auto near = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b) && near(got.a, want.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got << ", want " << want
                                         << " within " << tolerance;
}

::testing::AssertionResult GLTest::expectPixelAtLogic(float lx, float ly, Rgba want, int tolerance) const {
    const Vector r = ScreenSizeMgr::ASPECT_RATIO;
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
    const int x = int(std::floor((lx + o.x) * r.x));
    const int y = int(std::floor((ly + o.y) * r.y));
    ::testing::AssertionResult result = expectPixel(x, y, want, tolerance);
    if (!result) result << " (logic point " << lx << ", " << ly << ")";
    return result;
}

::testing::AssertionResult GLTest::noGLError() const {
    std::string errors;
    // glGetError returns one flag per call, so the loop calls it until GL_NO_ERROR, clearing each
    // pending flag as it lists it.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", unsigned(e));
        errors += std::string(errors.empty() ? "" : ", ") + glErrorName(e) + " (" + code + ")";
    }
    if (errors.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "GL errors: " << errors;
}

GLuint GLTest::makeTexture(int w, int h, const uint8_t* rgba, GLint filter) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // An alignment of 4 suits tightly packed RGBA, whose rows are always a multiple of 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Kept so that TearDown deletes it together with the other textures.
    textures_.push_back(name);
    return name;
}

bool GLTest::writePPM(const std::string& path) const {
    std::vector<uint8_t> px = readPixels();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width_, height_);
    // PPM P6 has no alpha channel, so only the first three bytes of each RGBA pixel are written.
    for (size_t i = 0; i < px.size(); i += 4) std::fwrite(&px[i], 1, 3, f);
    // Success also requires fclose to succeed, which catches buffered writes that fail when
    // flushed.
    return std::fclose(f) == 0;
}

}  // namespace lftest
