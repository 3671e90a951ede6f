#pragma once
// RectangleElement: a rectangle of the element's size in a colour of its
// own (multiplied into the inherited colour), filled or drawn as a
// one-pixel outline. ScissorElement: an element that clips its own drawing
// and its children's to its logic rectangle (drawX, drawY, width, height);
// transforms of the element or its ancestors do not move or scale the box,
// and a nested scissor element switches the test off for the rest of its
// parent's children.

#include "math/Geometry.h"
#include "visual/BaseElement.h"

class RectangleElement : public BaseElement {
public:
    const char* className() const override { return "RectangleElement"; }

    static RectangleElement* create();
    // Filled, white.
    LObject* init() override;
    void draw() override;
    BaseElement* clone(bool withChildren, bool withTimelines, bool shareActionData) override;

    bool filled;
    RGBAColor rectColor;
};

class ScissorElement : public BaseElement {
public:
    const char* className() const override { return "ScissorElement"; }

    static ScissorElement* create();
    void draw() override;
    BaseElement* clone(bool withChildren, bool withTimelines, bool shareActionData) override;
};
