#pragma once
// RectElement: the smallest element that paints something, for render
// tests of the element tree and of widgets: it fills its rectangle with the
// colour in force (its own colour through the element's pre- and post-draw),
// with nothing of the drawing primitives in between.
// Header only: link lf_visual (or a library above it) where it is used.

#include "gfx/GLDrawer.h"
#include "visual/BaseElement.h"

namespace lftest {

struct RectElement : BaseElement {
    // Autoreleased, w x h in colour c.
    static RectElement* make(float w, float h, RGBAColor c) {
        RectElement* e = LAlloc<RectElement>();
        e->init();
        e->setSize(Vector{w, h});
        e->color = c;
        return LAutorelease(e);
    }
    // The same at (x, y).
    static RectElement* make(float x, float y, float w, float h, RGBAColor c) {
        RectElement* e = make(w, h, c);
        e->setPos(Vector{x, y});
        return e;
    }
    void draw() override {
        preDraw();
        drawGLColorAtQuad(Quad2D{{drawX, drawY}, {drawX + width, drawY}, {drawX, drawY + height},
                                 {drawX + width, drawY + height}},
                          true);
        postDraw();
    }
};

}  // namespace lftest
