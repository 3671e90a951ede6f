#pragma once
// A band that draws the backdrop pictures behind it (the pictures given,
// each as it was drawn this frame: its place, transform, colour and blend)
// again over whatever was drawn between them and the band, with an opacity
// going from full at the band's top edge to none at its bottom edge (or,
// for a band under a list, from none at its top to full at its bottom).
// Put over an end of a scrolling list, it lets the rows dissolve into the
// backdrop as they scroll away instead of being cut along a line.
//
// The pictures must be drawn before the band in the same frame and must
// not be rotated or skewed (the band is found in their own coordinates by
// undoing a scale and a shift); the band must share their parent.
// Whatever lies under the band that is not covered by the pictures stays
// as it is. The band takes no touches.

#include <vector>

#include "visual/BaseElement.h"

class Image;

class BackdropFade : public BaseElement {
public:
    const char* className() const override { return "BackdropFade"; }

    // Autoreleased band of that size; the backdrop is full at its top edge,
    // or at its bottom edge with opaqueAtBottom.
    static BackdropFade* create(float width, float height, bool opaqueAtBottom = false);
    // Adds a backdrop picture (retained); drawn in the order added.
    void addBackdrop(Image* picture);

    void draw() override;
    void dealloc() override;

private:
    using BaseElement::init;
    void drawBackdrop(Image* picture);

    std::vector<utility::shared<Image>> backdrops;
    bool opaqueAtBottom = false;
};
