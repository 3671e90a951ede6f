/*
 * Holds the two registrations, the application root and the front-view lookup, in file-local
 * globals that each setter overwrites.
 */
#include "visual/widgets/ViewHost.h"

namespace {
BaseElement* g_root = nullptr;
ViewHost::FrontViewOf g_frontViewOf = nullptr;
}  // namespace

namespace ViewHost {

void setApplicationRoot(BaseElement* root) { g_root = root; }

BaseElement* applicationRoot() { return g_root; }

void setFrontViewOf(FrontViewOf frontViewOf) { g_frontViewOf = frontViewOf; }

// Null unless both the view and a registered lookup are present.
BaseElement* frontViewOf(BaseElement* view) { return view && g_frontViewOf ? g_frontViewOf(view) : nullptr; }

}  // namespace ViewHost
