#include "gfx/GLExtensionFunctions.h"

#include <SDL.h>

namespace gl_extension {

// SDL loaded the GL library when it made the context, and asks that
// library's own lookup for its extension functions.
void* function(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace gl_extension
