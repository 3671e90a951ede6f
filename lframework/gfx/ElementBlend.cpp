#include "gfx/ElementBlend.h"

#include <GLES2/gl2.h>

namespace {
struct Factors {
    GLenum src, dst;
};
constexpr Factors kModes[6] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {GL_SRC_ALPHA, GL_ONE},
    {GL_ONE, GL_ONE},
    {GL_ONE_MINUS_DST_COLOR, GL_ONE},
    {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
};
}  // namespace

namespace ElementBlend {

int currentMode() {
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &src);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dst);
    for (int i = 0; i < 6; ++i)
        if (GLenum(src) == kModes[i].src && GLenum(dst) == kModes[i].dst) return i;
    return 7;
}

void applyMode(int mode) {
    if (mode >= 0 && mode < 6)
        glBlendFunc(kModes[mode].src, kModes[mode].dst);
    else if (mode == 6)
        glDisable(GL_BLEND);
}

void enableBlending() { glEnable(GL_BLEND); }

}  // namespace ElementBlend
