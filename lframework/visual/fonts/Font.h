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
