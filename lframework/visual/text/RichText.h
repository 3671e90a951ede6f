#pragma once
// RichText: a tree of texts and embedded elements built from a string with
// inline markup. Its children are line elements, top to bottom; a line's
// children are its runs (texts in one of two fonts, and embedded elements)
// in the order placed. Runs are split at spaces, asterisks, line feeds and
// tags; with a maximum width a run that follows a space or an asterisk and
// would pass it starts a new line.
//
// Markup (each tag has a fixed shape; the state it sets lasts until changed):
//   [#RRGGBBAA]  colour of the following runs (hexadecimal, 0-255 each)
//   [l] [c] [r]  line alignment left, centred (the start), right
//   [L] [R]      writing direction leftwards, rightwards (the start)
//   [h] [/h]     first font (the start), second font
//   [a=N]        rotation of the following runs, degrees
//   [i=N]        places embedded element N at once
//   [o=X,Y]      offset of the following runs (missing numbers read 0)
//   [s=X,Y]      scale of the following runs in percent (missing read 100)
// Any other character after "[" drops both; "nbsp;" (or "&nbsp;") inside a
// run stands for a space that does not split runs.
//
// createWithParams searches, in at most 20 halvings between the minimum
// scale and 2 - minimum, the largest scale (capped at the maximum) at which
// the tree fits the box; a box side of 0 is unbounded.

#include <vector>

#include "math/Geometry.h"
#include "visual/BaseElement.h"

class FontGeneric;

class RichText : public BaseElement {
public:
    const char* className() const override { return "RichText"; }

    // Fonts by resource id of the current resource manager. Null when the
    // first font is not a loaded font (a missing second font falls back to
    // the first).
    static RichText* createWithStringAndBaseElements(LString* s, int firstFont, int secondFont, float baseScale,
                                                     float maxWidth, const std::vector<BaseElement*>& embedded);
    static RichText* createWithParams(LString* s, int firstFont, int secondFont, Vector size, float minScale,
                                      float maxScale, const std::vector<BaseElement*>& embedded);
    static RichText* create(LString* s, int firstFont, int secondFont, Vector size, float minScale, float maxScale);

    // The same with font objects.
    static RichText* createWithFonts(LString* s, FontGeneric* first, FontGeneric* second, float baseScale,
                                     float maxWidth, const std::vector<BaseElement*>& embedded);
    static RichText* createFittedWithFonts(LString* s, FontGeneric* first, FontGeneric* second, Vector size,
                                           float minScale, float maxScale, const std::vector<BaseElement*>& embedded);

    // Attempts made by the last fitting (for diagnostics and tests).
    static int lastFitAttempts();
};
