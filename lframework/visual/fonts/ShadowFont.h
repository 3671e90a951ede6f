#pragma once
// ShadowFont: a decorator that spreads every glyph's coverage (channel 0
// of its atlas region) into the region's shadow channel (channel 1) with an
// elliptical kernel, stretched towards the shadow offset. FontShader draws
// the glyph in the text colour over a black shadow in one pass.

#include <vector>

#include "visual/fonts/WrappingFont.h"

// Kernel of (right - left + 1) columns by (bottom - top + 1) rows over the
// offsets [left, right] x [top, bottom]; an ellipse with one radius per
// side: entries inside have the intensity, entries on the rim half of it.
class ShadowMask {
public:
    ShadowMask() = default;
    ShadowMask(int left, int right, int top, int bottom, float intensity);

    // Entry at kernel offset (k, l), k in [left, right], l in [top, bottom].
    float at(int k, int l) const;

    int left = 0, right = 0, top = 0, bottom = 0;
    int columns = 0;
    std::vector<float> values;  // row-major, row l - top, column k - left
};

class ShadowFont : public WrappingFont {
public:
    const char* className() const override { return "ShadowFont"; }

    static ShadowFont* allocAndAutorelease();
    // Keeps inner; the shadow offset (logic units) and intensity shape the
    // kernel at the factory's texture scale. The kernel is built on first
    // use (main thread); init only stores. Null for a null font.
    ShadowFont* init(Font* inner, int shadowX, int shadowY, float intensity);
    using LObject::init;

    // The inner glyph after its coverage was spread into the shadow channel.
    Glyph getGlyphForChar(char32_t c) override;

    // The kernel (built now when not yet).
    const ShadowMask& mask();

    // Spreads channel 0 of the glyph's region into channel 1 (exposed for
    // tests and for callers that fill regions themselves).
    static void spread(const Glyph& glyph, const ShadowMask& mask);

private:
    int shadowX_, shadowY_;
    float intensity_;
    bool maskBuilt_;
    ShadowMask mask_;
};
