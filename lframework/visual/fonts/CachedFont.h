#pragma once
// CachedFont: remembers every glyph once fetched from the inner font, so
// that a character is rasterised (and, behind a ShadowFont, shadowed) only
// once. Entries are never evicted.

#include <unordered_map>
#include <vector>

#include "visual/fonts/FontTexture2D.h"
#include "visual/fonts/WrappingFont.h"

class CachedFont : public WrappingFont {
public:
    const char* className() const override { return "CachedFont"; }

    static CachedFont* allocAndAutorelease();
    // Keeps the inner font; null for a null font.
    CachedFont* init(Font* inner);
    using LObject::init;
    void dealloc() override;

    bool canDraw(char32_t c) override;
    Glyph getGlyphForChar(char32_t c) override;

    size_t cachedCount() const { return glyphs_.size(); }

private:
    std::unordered_map<char32_t, Glyph> glyphs_;
    // The pages of the cached glyphs, retained so that a cached glyph never
    // points at a page that died.
    std::vector<utility::shared<FontTexture2D>> pages_;
};
