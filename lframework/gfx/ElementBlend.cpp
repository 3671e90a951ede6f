/*
 * Translates element blend modes 0 to 5 into GL factor pairs, reads the blend state back and
 * changes it. Any real change of the function or of the blending switch first draws the quads held
 * back by the single-texture batch or by batched drawing, because those were queued under the old
 * state. The predicates get the factors only through addingFunction, so they are false when
 * blending is off or an equation does not add.
 */
#include "gfx/ElementBlend.h"

#include <GLES2/gl2.h>

#include "gfx/GLDrawer.h"
#include "gfx/QuadBatch.h"

namespace {
struct Factors {
    GLenum src, dst;
};
// Indexed by mode 0 to 5; applyMode sets each pair for both colour and alpha.
constexpr Factors kModes[6] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {GL_SRC_ALPHA, GL_ONE},
    {GL_ONE, GL_ONE},
    {GL_ONE_MINUS_DST_COLOR, GL_ONE},
    {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
};
// Quads held back for one draw call were meant for the blend state in force
// when they were given.
bool quadsHeld() { return queuedBatchQuads() > 0 || batchVertexCount() > 0; }
}  // namespace

namespace ElementBlend {

int currentMode() {
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &src);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dst);
    for (int i = 0; i < 6; ++i)
        if (GLenum(src) == kModes[i].src && GLenum(dst) == kModes[i].dst) return i;
    // 7 also comes back with blending off, since only the alpha factors are compared and the
    // switch is not checked.
    return 7;
}

void blendFunction(int f[4]) {
    glGetIntegerv(GL_BLEND_SRC_RGB, &f[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &f[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &f[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &f[3]);
}

bool addingFunction(int f[4]) {
    if (glIsEnabled(GL_BLEND) != GL_TRUE) return false;
    GLint eq[2] = {};
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &eq[0]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eq[1]);
    if (eq[0] != GL_FUNC_ADD || eq[1] != GL_FUNC_ADD) return false;
    blendFunction(f);
    return true;
}

void applyMode(int mode) {
    if (mode >= 0 && mode < 6) {
        if (quadsHeld()) {
            GLint f[4] = {};
            blendFunction(f);
            const GLenum src = kModes[mode].src, dst = kModes[mode].dst;
            // The same function again keeps the held quads together.
            if (GLenum(f[0]) == src && GLenum(f[1]) == dst && GLenum(f[2]) == src && GLenum(f[3]) == dst) return;
            drawHeldQuads();
        }
        glBlendFunc(kModes[mode].src, kModes[mode].dst);
    } else if (mode == 6) {
        // Held quads need drawing first only when blending was on; if it is already off, their
        // state does not change.
        if (quadsHeld() && glIsEnabled(GL_BLEND)) drawHeldQuads();
        glDisable(GL_BLEND);
    }
}

namespace {
bool replacingSource(GLint f) { return f == GL_ONE || f == GL_SRC_ALPHA; }
bool keepingDestination(GLint f) { return f == GL_ONE || f == GL_ONE_MINUS_SRC_ALPHA; }
}  // namespace

bool opaqueSourceReplaces() {
    GLint f[4] = {};
    return addingFunction(f) && replacingSource(f[0]) && f[1] == GL_ONE_MINUS_SRC_ALPHA && replacingSource(f[2]) &&
           f[3] == GL_ONE_MINUS_SRC_ALPHA;
}

bool sourceChangesNothing(const RGBAColor& c) {
    // Any nonzero alpha can change the destination, so GL is queried only for alpha 0.
    if (c.a != 0.0f) return false;
    GLint f[4] = {};
    if (!addingFunction(f) || !keepingDestination(f[1]) || !keepingDestination(f[3])) return false;
    // The source's alpha is 0 whatever its factor.
    return (c.r == 0.0f && c.g == 0.0f && c.b == 0.0f) || f[0] == GL_SRC_ALPHA;
}

void enableBlending() {
    if (quadsHeld() && !glIsEnabled(GL_BLEND)) drawHeldQuads();
    glEnable(GL_BLEND);
}

}  // namespace ElementBlend
