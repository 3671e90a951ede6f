#pragma once
// Driver functions beyond those the GLES library exports (extension entry
// points), looked up in the GL library the process's context was made with.

namespace gl_extension {

// The driver's function of that name, or null when it has none. Needs the
// process's GL surface to exist; the caller checks the extension string
// before using it.
void* function(const char* name);

}  // namespace gl_extension
