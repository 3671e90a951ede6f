#pragma once
// WYVBaseElement: the element class of the play field's layers, bubbles and
// contents. Its child count is the number of children actually present:
// the element tree leaves holes where children were removed.

#include "visual/BaseElement.h"

class WYVBaseElement : public BaseElement {
public:
    const char* className() const override { return "WYVBaseElement"; }
    // Autoreleased and initialised.
    static WYVBaseElement* create();
    // Non-null entries of the children array.
    int childrenCount() override;
};
