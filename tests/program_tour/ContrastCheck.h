#pragma once
// How well a light text stands out from what is drawn under it, from the
// frame's pixels. The frame is drawn three times without an update between
// (nothing moves): as it is, with the text's colour turned black, and
// without the text. The text's face is where its colour shows (the first
// two frames differ); at each face pixel the text as drawn is compared with
// what lies under it by the luminance contrast ratio (1 to 21, as for
// readable text on a screen: (L1 + 0.05) / (L2 + 0.05) of the relative
// luminances). A thin outline alone does not make a text readable: the
// face itself has to differ from its backdrop.

#include <cstdint>
#include <functional>
#include <vector>

#include "LayoutCheck.h"

class BaseElement;

namespace tour {

// A frame read back, top row first, 4 bytes a pixel.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The relative luminance (0 to 1) of the pixel at x, y.
float luminance(const Frame& f, int x, int y);
// Both frames have the same size and hold all their pixels.
bool sameSize(const Frame& a, const Frame& b);

struct TextContrast {
    int facePixels = 0;  // pixels of the text's face in the area
    float low = 0;       // the ratio nine in ten face pixels reach
    float median = 0;
};

// The contrast of the face in area (pixels, clamped to the frames) from the
// three frames: shown (the text as drawn), darkened (its colour black) and
// under (no text). A face pixel is one the text's colour brightens by at
// least half the most it brightens any pixel of the area; a text with no
// light face has none.
TextContrast faceContrast(const Frame& shown, const Frame& darkened, const Frame& under, const Rect& area);

// Draws the frame three times through draw (the current GL frame buffer,
// width x height pixels) with text shown, darkened and hidden, and returns
// faceContrast over area; text is left as it was. False when a frame could
// not be read.
bool measureTextContrast(BaseElement* text, const std::function<void()>& draw, int width, int height,
                         const Rect& area, TextContrast& out);

}  // namespace tour
