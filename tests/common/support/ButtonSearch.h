#pragma once
// Finding a button on screen by its id, for tests and tools that drive the
// game's screens: the descendant of an element that is a ButtonT (Button or
// LButton) with that button id, searched depth first from the last child
// (the one drawn on top) to the first; null when there is none.

#include "ios/LObject.h"
#include "visual/BaseElement.h"

namespace gametest {

template <class ButtonT>
ButtonT* findButtonWithId(BaseElement* e, int id) {
    if (!e) return nullptr;
    LArray<BaseElement>* children = e->getChildren();
    for (int i = children ? children->lastIndex() : -1; i >= 0; --i) {
        BaseElement* c = children->safeObjectAtIndex(i);
        if (!c) continue;
        if (auto* b = dynamic_cast<ButtonT*>(c); b && b->buttonID == id) return b;
        if (ButtonT* found = findButtonWithId<ButtonT>(c, id)) return found;
    }
    return nullptr;
}

}  // namespace gametest
