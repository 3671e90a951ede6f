#pragma once
// Where widgets that show themselves over the application go. The view
// stack lives above the widgets (core/View), so it registers itself here:
// the application's root view when the application sets it, and the way
// from a view down to its front view (the innermost open one) when a view
// is made. Without a registration a widget asked to show itself has
// nowhere to go.

class BaseElement;

namespace ViewHost {

// The front view under a view: active children followed to the deepest.
using FrontViewOf = BaseElement* (*)(BaseElement* view);

void setApplicationRoot(BaseElement* root);
// The application's root view (not retained), or null.
BaseElement* applicationRoot();

void setFrontViewOf(FrontViewOf frontViewOf);
// The front view under view; null for a null view or before a view stack
// registered itself.
BaseElement* frontViewOf(BaseElement* view);

}  // namespace ViewHost
