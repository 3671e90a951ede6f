#pragma once
// CompositeFont: a chain of glyph fonts acting as one. A character is drawn
// by the first font that can draw it; the spacing before a character is
// asked of the font that draws it; a character no font draws gets the
// chain's space glyph. Height, ascender and line offset are the first
// font's, and every font's baseline is moved onto the first font's
// (prepare). A composite must hold a font before it is asked anything; an
// empty one answers 0 and empty glyphs.

#include <vector>

#include "visual/fonts/Font.h"

class CompositeFont : public Font {
public:
    const char* className() const override { return "CompositeFont"; }

    // An empty autoreleased composite.
    static CompositeFont* create();
    LObject* init() override;
    void dealloc() override;

    // Appends font (retained) and marks the cached metrics stale; the extra
    // line offset keeps its value.
    void addFont(Font* font);
    // Caches the first font's metrics and gives every font the extra
    // ascender extra + asc(first) - asc(font).
    void prepare(float extra);

    bool canDraw(char32_t c) override;
    Glyph getGlyphForChar(char32_t c) override;
    float fontHeight() override;
    float getCharOffset(char32_t first, char32_t second) override;
    float getLineOffset() override;
    float getAscender() override;
    void setExtraAscender(float extra) override;

    // Added to the first font's line offset.
    void setExtraLineOffset(float v) { extraLineOffset = v; }
    float getExtraLineOffset() const { return extraLineOffset; }
    int fontCount() const { return int(fonts_.size()); }
    Font* fontAt(int i) const { return i >= 0 && i < fontCount() ? fonts_[size_t(i)].get() : nullptr; }

private:
    void prepareIfStale();

    std::vector<utility::shared<Font>> fonts_;
    // The first font's metrics, valid while prepared_ is set (a flag rather
    // than a negative value, so that a font whose line offset is negative
    // is not prepared again, losing its extra ascender, at every query).
    bool prepared_;
    float cachedHeight;
    float cachedLineOffset;
    float cachedAscender;
    float extraLineOffset;
};
