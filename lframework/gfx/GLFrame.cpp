/*
 * Wraps the few GL calls made around a frame so that callers outside the renderer never touch GL
 * themselves. The clear, viewport, finish and read calls first draw the held quads with
 * drawHeldQuads, so that batched drawing lands before the state changes. Blending goes through
 * ElementBlend's modes rather than raw GL calls.
 */
#include "gfx/GLFrame.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "gfx/ElementBlend.h"
#include "gfx/GLDrawer.h"

namespace LF::GLFrame {

void clearToOpaqueBlack() {
    drawHeldQuads();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Blending goes through the renderer's blend modes: 1 is ONE,
// ONE_MINUS_SRC_ALPHA; 0 is SRC_ALPHA, ONE_MINUS_SRC_ALPHA; 6 is off.
void enablePremultipliedBlending() {
    ElementBlend::enableBlending();
    ElementBlend::applyMode(1);
}

void enableAlphaBlending() {
    ElementBlend::enableBlending();
    ElementBlend::applyMode(0);
}

void disableBlending() { ElementBlend::applyMode(6); }

void setViewport(int x, int y, int width, int height) {
    drawHeldQuads();
    glViewport(x, y, width, height);
}

bool contextIsUsable() {
    // A zero name counts as no usable context; a nonzero name proves one, and the program is
    // deleted at once.
    GLuint probe = glCreateProgram();
    if (probe == 0) return false;
    glDeleteProgram(probe);
    return true;
}

void finishCommands() {
    drawHeldQuads();
    glFinish();
}

bool readPixelsTopDown(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    // Bounded by the framebuffer size the caller reports; 64-bit arithmetic.
    const uint64_t rowBytes = uint64_t(width) * 4u;
    const uint64_t total = rowBytes * uint64_t(height);
    // Sizes above 2^31 bytes are refused, so the size_t casts below stay in range. For example,
    // 32768 x 16385 pixels x 4 bytes is just over that limit.
    if (total > (uint64_t(1) << 31)) return false;
    drawHeldQuads();
    std::vector<uint8_t> bottomUp(size_t(total), 0);
    // Drains earlier errors so that the check after glReadPixels sees only errors from the read
    // itself.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Alignment 1 packs rows tightly at rowBytes, which the row copy below relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(size_t(total));
    // GL returns the bottom row first, so output row y is read row height-1-y. With height 3,
    // output rows 0, 1 and 2 come from rows 2, 1 and 0.
    for (int y = 0; y < height; ++y) {
        std::memcpy(rgba.data() + size_t(rowBytes) * size_t(y),
                    bottomUp.data() + size_t(rowBytes) * size_t(height - 1 - y), size_t(rowBytes));
    }
    return true;
}

}  // namespace LF::GLFrame
