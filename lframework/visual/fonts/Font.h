#pragma once
// Font: a glyph font that hands out glyphs one character at a time,
// rasterised into the shared glyph atlas (FontTexture2D pages). TrueType
// faces, the system font and the decorators (CompositeFont; CachedFont and
// ShadowFont over WrappingFont) implement it; FontAdapter turns one into a
// FontGeneric.
//
// Measures are logic units. Glyph queries run on the main thread.

#include "ios/LObject.h"

class FontTexture2D;

// Empty room kept around each glyph bitmap in the atlas (for a shadow
// drawn beside the glyph): set in logic units, held in texels at the
// texture scale.
struct GlyphMargins {
    int offsets[4] = {0, 0, 0, 0};  // logic units: left, top, right, bottom
    int left = 0, top = 0;           // texels before the bitmap
    int horizontal = 0, vertical = 0;  // texels added to its width and height

    void set(int l, int t, int r, int b, float scale) {
        offsets[0] = l;
        offsets[1] = t;
        offsets[2] = r;
        offsets[3] = b;
        left = int(float(l) * scale);
        top = int(float(t) * scale);
        horizontal = int(float(l + r) * scale);
        vertical = int(float(t + b) * scale);
    }
    // The same margins at another texture scale (once the face is open).
    void rescale(float scale) { set(offsets[0], offsets[1], offsets[2], offsets[3], scale); }
};

class Font : public LObject {
public:
    // One glyph: the atlas page holding it (not retained by the record), its
    // quad index in that page (-1 when it found no room) and its advance.
    struct Glyph {
        FontTexture2D* texture;
        int quad;
        float advance;
    };

    const char* className() const override { return "Font"; }

    // Whether the font has a glyph for c.
    virtual bool canDraw(char32_t c) = 0;
    virtual Glyph getGlyphForChar(char32_t c) = 0;
    // Ascender minus descender.
    virtual float fontHeight() = 0;
    // Spacing added after first when second follows (char offset plus
    // kerning).
    virtual float getCharOffset(char32_t first, char32_t second) = 0;
    // Space between two lines beyond the font height.
    virtual float getLineOffset() = 0;
    // Distance from the top of a line to the baseline, without any extra
    // ascender.
    virtual float getAscender() = 0;
    // Moves glyphs rendered from now on down by that much inside their line
    // box (used to align the baselines of chained fonts).
    virtual void setExtraAscender(float extra) = 0;
};
