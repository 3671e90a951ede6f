/*
 * Measures how well a light text stands out from its backdrop by comparing three read-back frames
 * pixel by pixel. measureTextContrast draws the frame as it is, with the text's colour black and
 * with the text hidden, puts the text back and draws once more, then hands the three frames to
 * faceContrast. faceContrast picks the face pixels from how much the colour brightens them between
 * the first two frames and ranks their contrast ratios against the third. luminance and sameSize
 * are shared with the darkening check.
 */
#include "ContrastCheck.h"

#include <algorithm>
#include <cmath>

#include "gfx/GLFrame.h"
#include "visual/BaseElement.h"

namespace tour {

namespace {

// Turns an sRGB byte into linear light: a straight line up to 0.04045, a power curve above it; 128
// gives 0.502 and then about 0.216.
float linear(uint8_t c) {
    const float v = float(c) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The order of the two values does not matter; white on black gives 1.05 / 0.05 = 21, and equal
// values give 1.
float ratio(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

}  // namespace

float luminance(const Frame& f, int x, int y) {
    // There is no bounds check, so x and y must lie inside the frame and rgba must hold every
    // pixel, as sameSize ensures.
    const uint8_t* p = &f.rgba[(size_t(y) * size_t(f.width) + size_t(x)) * 4];
    return 0.2126f * linear(p[0]) + 0.7152f * linear(p[1]) + 0.0722f * linear(p[2]);
}

bool sameSize(const Frame& a, const Frame& b) {
    return a.width == b.width && a.height == b.height && a.rgba.size() == size_t(a.width) * size_t(a.height) * 4 &&
           b.rgba.size() == a.rgba.size();
}

TextContrast faceContrast(const Frame& shown, const Frame& darkened, const Frame& under, const Rect& area) {
    TextContrast out;
    if (!sameSize(shown, darkened) || !sameSize(shown, under)) return out;
    // Floor and ceil widen the area to whole pixels. An area wholly outside the frame leaves the
    // loops empty, so most stays 0 and the result stays zero.
    const int x0 = std::max(0, int(std::floor(area.x0))), y0 = std::max(0, int(std::floor(area.y0)));
    const int x1 = std::min(shown.width, int(std::ceil(area.x1))), y1 = std::min(shown.height, int(std::ceil(area.y1)));
    float most = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) most = std::max(most, luminance(shown, x, y) - luminance(darkened, x, y));
    // Less than this and the text has no light face to judge.
    if (most < 0.1f) return out;
    std::vector<float> ratios;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float face = luminance(shown, x, y);
            // With a most of 0.6, only pixels brightened by at least 0.3 count, so outline and
            // shadow pixels that black leaves unchanged drop out.
            if (face - luminance(darkened, x, y) >= most * 0.5f) ratios.push_back(ratio(face, luminance(under, x, y)));
        }
    if (ratios.empty()) return out;
    std::sort(ratios.begin(), ratios.end());
    out.facePixels = int(ratios.size());
    // After the ascending sort, 25 face pixels give low at index 2 (the third lowest) and median
    // at index 12.
    out.low = ratios[ratios.size() / 10];
    out.median = ratios[ratios.size() / 2];
    return out;
}

bool measureTextContrast(BaseElement* text, const std::function<void()>& draw, int width, int height,
                         const Rect& area, TextContrast& out) {
    if (!text) return false;
    const RGBAColor colour = text->color;
    const bool visible = text->visible;
    Frame shown{width, height, {}}, darkened{width, height, {}}, under{width, height, {}};
    draw();
    // Each read happens even after a failed one; ok is placed last in each && so that it never
    // skips a read.
    bool ok = LF::GLFrame::readPixelsTopDown(width, height, shown.rgba);
    // The colour tints the text's glyphs (children take it on): black
    // leaves its outline and shadow as they were and darkens its face.
    text->color = RGBAColor{0, 0, 0, colour.a};
    draw();
    ok = LF::GLFrame::readPixelsTopDown(width, height, darkened.rgba) && ok;
    // The colour is restored before the text is hidden, so the final draw shows the text exactly
    // as it was.
    text->color = colour;
    text->visible = false;
    draw();
    ok = LF::GLFrame::readPixelsTopDown(width, height, under.rgba) && ok;
    text->visible = visible;
    draw();
    // On a failed read out is left untouched; a size mismatch or no light face gives zeros.
    if (ok) out = faceContrast(shown, darkened, under, area);
    return ok;
}

}  // namespace tour
