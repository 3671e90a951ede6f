/*
 * Switches the GL scissor test, drawing held quads first under the old state.
 */
#include "gfx/ScissorTest.h"

#include <GLES2/gl2.h>

#include "gfx/GLDrawer.h"

void setScissorTestEnabled(bool on) {
    drawHeldQuads();
    if (on)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

bool isScissorTestEnabled() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }
