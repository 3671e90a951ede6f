/*
 * Draws a coloured rectangle over the element's own bounds, and clips a subtree to the element's
 * rectangle with the scissor test. Each element clones by creating a fresh instance, copying its
 * own fields, and then letting cloneIvarsFor copy the shared state.
 */
#include "visual/primitives/RectangleElement.h"

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/ScissorTest.h"

RectangleElement* RectangleElement::create() { return LCreate<RectangleElement>(); }

LObject* RectangleElement::init() {
    if (!BaseElement::init()) return nullptr;
    filled = true;
    rectColor = solidOpaqueRGBA;
    return this;
}

void RectangleElement::draw() {
    preDraw();
    // The colour is pushed before the quad and popped before postDraw, so it does not reach the
    // children.
    lGLBatch.applyAndPushColor(rectColor);
    const float right = drawX + width;
    const float bottom = drawY + height;
    // Corners go top-left, top-right, bottom-left, bottom-right; filled chooses between a solid
    // quad and an outline.
    drawGLColorAtQuad(Quad2D{Vector{drawX, drawY}, Vector{right, drawY}, Vector{drawX, bottom}, Vector{right, bottom}},
                      filled);
    lGLBatch.popColor();
    postDraw();
}

BaseElement* RectangleElement::clone(bool withChildren, bool withTimelines, bool shareActionData) {
    RectangleElement* copy = create();
    if (!copy) return nullptr;
    copy->filled = filled;
    copy->rectColor = rectColor;
    cloneIvarsFor(copy, withChildren, withTimelines, shareActionData);
    return copy;
}

ScissorElement* ScissorElement::create() { return LCreate<ScissorElement>(); }

void ScissorElement::draw() {
    setScissorTestEnabled(true);
    // The box needs this frame's placement.
    calculateTopLeft(this, false);
    setScissorRectangle(drawX, drawY, width, height);
    BaseElement::draw();
    // The test is switched off only after BaseElement::draw has drawn the children, so they are
    // clipped too.
    setScissorTestEnabled(false);
}

BaseElement* ScissorElement::clone(bool withChildren, bool withTimelines, bool shareActionData) {
    ScissorElement* copy = create();
    if (copy) cloneIvarsFor(copy, withChildren, withTimelines, shareActionData);
    return copy;
}
