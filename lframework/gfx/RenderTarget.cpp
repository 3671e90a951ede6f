/*
 * Draws into a texture through a framebuffer object of its own. beginRegion makes or resizes the
 * framebuffer and its RGBA texture, binds it, saves the framebuffer, viewport, clear colour and
 * scissor state it finds, and clears the region; end draws held quads and puts the saved state
 * back. A global generation count, raised by contextLost, marks the names of older targets as
 * stale, so current() refuses them and they are forgotten without being deleted. begin and end
 * must pair: begin fails while active_, and end does nothing without it.
 */
#include "gfx/RenderTarget.h"

#include <GLES2/gl2.h>

#include "gfx/ElementBlend.h"
#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"

namespace {
// Counts context losses; a target made under an older count holds names of
// a context that no longer exists.
unsigned contextGeneration = 1;
// 0 means not yet asked; maxSide queries GL on its next call, so a new context's limit is read
// again.
int maxTextureSide = 0;
}  // namespace

void RenderTarget::contextLost() {
    // Only the count changes: every target made before now fails current() and drops its names at
    // its next beginRegion.
    ++contextGeneration;
    maxTextureSide = 0;
}

// framebuffer_ 0 covers a target never begun and one whose names could not be made.
bool RenderTarget::current() const { return generation_ == contextGeneration && framebuffer_ != 0; }

RenderTarget::~RenderTarget() {
    // A target of a lost context returns without deleting, since its names belonged to that
    // context.
    if (!current()) return;
    // Quads held back may still sample the texture.
    quad_batch::textureBindingChanged();
    const GLuint fb = framebuffer_, tex = texture_;
    glDeleteFramebuffers(1, &fb);
    glDeleteTextures(1, &tex);
}

unsigned RenderTarget::textureName() const { return current() ? texture_ : kNoTextureName; }

bool RenderTarget::holdsPicture() const { return drawn_ && current(); }

int RenderTarget::maxSide() {
    if (maxTextureSide == 0) {
        GLint n = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
        // A zero or negative answer becomes 64, so maxSide is always positive.
        maxTextureSide = n > 0 ? int(n) : 64;
    }
    return maxTextureSide;
}

// The region is the whole texture, so regionScissor_ ends up false and the scissor test is turned
// off instead.
bool RenderTarget::begin(int width, int height) { return beginRegion(width, height, 0, 0, width, height); }

bool RenderTarget::beginRegion(int width, int height, int x, int y, int w, int h) {
    // These refusals come before any GL call, so a false return here changes nothing.
    if (active_ || width <= 0 || height <= 0 || width > maxSide() || height > maxSide()) return false;
    // w > width - x cannot overflow the way x + w could; e.g. width 100, x 60, w 50: 50 > 40,
    // refused.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || w > width - x || h > height - y) return false;
    // What is held back belongs to the frame.
    drawHeldQuads();
    // Zeroing the size forces the texture storage to be specified again below for the new context.
    if (!current()) {
        // Names of a lost context are forgotten, not deleted.
        framebuffer_ = texture_ = 0;
        width_ = height_ = 0;
        drawn_ = false;
    }
    GLint fb = 0;
    // The binding found now is restored on failure and kept for end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    if (framebuffer_ == 0) {
        GLuint names[1] = {0};
        glGenFramebuffers(1, names);
        framebuffer_ = names[0];
        glGenTextures(1, names);
        texture_ = names[0];
        generation_ = contextGeneration;
        // With either name missing the target has no names, so the next begin tries to make them
        // again.
        if (framebuffer_ == 0 || texture_ == 0) {
            framebuffer_ = texture_ = 0;
            return false;
        }
    }
    // Storage is specified only on a size change; a begin at the same size keeps the texture's
    // pixels, which beginRegion relies on outside its region.
    if (width != width_ || height != height_) {
        // Binding texture_ to unit 0 changes what queued quads would sample, so the queue is drawn
        // and the batch forgets its bound texture.
        quad_batch::textureBindingChanged();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        width_ = width;
        height_ = height;
        // On an incomplete framebuffer the old binding returns and the size is zeroed, so the next
        // begin specifies the storage again.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(fb));
            width_ = height_ = 0;
            drawn_ = false;
            return false;
        }
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    }
    savedFramebuffer_ = int(fb);
    glGetIntegerv(GL_VIEWPORT, savedViewport_);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, savedClear_);
    savedScissor_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    // begin(256, 128) gives false; beginRegion(256, 128, 0, 0, 64, 64) gives true.
    regionScissor_ = x != 0 || y != 0 || w != width || h != height;
    if (regionScissor_) {
        // Only the region is cleared and drawn into: the rest of the
        // texture keeps its pixels.
        glGetIntegerv(GL_SCISSOR_BOX, savedScissorBox_);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
    } else if (savedScissor_) {
        glDisable(GL_SCISSOR_TEST);
    }
    glViewport(x, y, w, h);
    glClearColor(0, 0, 0, 0);
    // glClear obeys the scissor box, so with a region only the region is cleared.
    glClear(GL_COLOR_BUFFER_BIT);
    active_ = true;
    drawn_ = false;
    return true;
}

void RenderTarget::end() {
    if (!active_) return;
    // Held quads go out while the target is still bound, so they land in the texture.
    drawHeldQuads();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer_));
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    glClearColor(savedClear_[0], savedClear_[1], savedClear_[2], savedClear_[3]);
    // Region: the box returns and the test is turned off only if it was off before; whole texture:
    // begin turned the test off, so it goes back on if it was on.
    if (regionScissor_) {
        glScissor(savedScissorBox_[0], savedScissorBox_[1], savedScissorBox_[2], savedScissorBox_[3]);
        if (!savedScissor_) glDisable(GL_SCISSOR_TEST);
    } else if (savedScissor_) {
        glEnable(GL_SCISSOR_TEST);
    }
    active_ = false;
    drawn_ = true;
}

// Viewport (0, 0, 800, 600): hw 400, hh 300; clip x -1 maps to 0 and +1 to 800.
Matrix3x3 RenderTarget::logicToWindow() {
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    const float hw = float(vp[2]) * 0.5f, hh = float(vp[3]) * 0.5f;
    // Clip space to window pixels: (c + 1) * size / 2 + origin.
    const Matrix3x3 toWindow{{hw, 0, 0,  //
                              0, hh, 0,  //
                              float(vp[0]) + hw, float(vp[1]) + hh, 1}};
    // Projection first, then clip space to window, in the row-vector order of Matrix3x3.
    return lGLBatch.projection() * toWindow;
}

bool RenderTarget::premultipliedBlendingOn() {
    GLint f[4] = {0, 0, 0, 0};
    // True only when addingFunction returns true and the four factors are ONE,
    // ONE_MINUS_SRC_ALPHA, ONE, ONE_MINUS_SRC_ALPHA.
    return ElementBlend::addingFunction(f) && f[0] == GL_ONE && f[1] == GL_ONE_MINUS_SRC_ALPHA && f[2] == GL_ONE &&
           f[3] == GL_ONE_MINUS_SRC_ALPHA;
}
