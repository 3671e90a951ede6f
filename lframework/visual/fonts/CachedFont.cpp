// A glyph font that remembers every glyph once fetched.

#include "visual/fonts/CachedFont.h"

#include <algorithm>

#include "visual/fonts/FontTexture2D.h"

CachedFont* CachedFont::allocAndAutorelease() { return LAutorelease(new CachedFont); }

CachedFont* CachedFont::init(Font* inner) {
    return initWithInner(inner) ? this : nullptr;
}

void CachedFont::dealloc() {
    glyphs_.clear();
    pages_.clear();
    WrappingFont::dealloc();
}

bool CachedFont::canDraw(char32_t c) {
    // A cached character answers true without asking the inner font.
    if (glyphs_.count(c)) return true;
    return WrappingFont::canDraw(c);
}

Font::Glyph CachedFont::getGlyphForChar(char32_t c) {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    // With no inner font the result is an empty glyph, and nothing is cached.
    if (!inner_) return Glyph{nullptr, -1, 0.0f};
    Glyph g = inner_->getGlyphForChar(c);
    // Every glyph the inner font returns is cached, including one with quad -1, so a character
    // that found no room is never asked for again.
    glyphs_.emplace(c, g);
    // Each page is retained once, however many glyphs sit on it.
    if (g.texture && std::none_of(pages_.begin(), pages_.end(),
                                  [&](const utility::shared<FontTexture2D>& p) { return p.get() == g.texture; }))
        pages_.emplace_back(g.texture);
    return g;
}
