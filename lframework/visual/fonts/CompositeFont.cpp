// A chain of glyph fonts acting as one.

#include "visual/fonts/CompositeFont.h"

CompositeFont* CompositeFont::create() {
    CompositeFont* f = new CompositeFont;
    f->init();
    return LAutorelease(f);
}

LObject* CompositeFont::init() {
    if (!Font::init()) return nullptr;
    prepared_ = false;
    cachedHeight = cachedLineOffset = cachedAscender = 0.0f;
    extraLineOffset = 0.0f;
    return this;
}

void CompositeFont::dealloc() {
    fonts_.clear();
    Font::dealloc();
}

void CompositeFont::addFont(Font* font) {
    if (!font) return;
    fonts_.emplace_back(font);
    prepared_ = false;
}

void CompositeFont::prepare(float extra) {
    // An empty chain leaves prepared_ false and the cached metrics at 0.
    if (fonts_.empty()) return;
    Font* first = fonts_.front().get();
    const float ascender = first->getAscender();
    cachedAscender = ascender;
    cachedHeight = first->fontHeight();
    cachedLineOffset = first->getLineOffset();
    prepared_ = true;
    // Example: first font ascender 10, second font 8, extra 0: the first gets 0 and the second 2,
    // so both baselines sit 10 below the line top.
    for (const utility::shared<Font>& f : fonts_) f->setExtraAscender(extra + ascender - f->getAscender());
}

void CompositeFont::prepareIfStale() {
    // A re-prepare triggered by addFont uses extra 0, so an extra ascender set before the last
    // addFont is replaced by 0 at the next query.
    if (!prepared_) prepare(0.0f);
}

// This always re-prepares, even when nothing is stale, so every font gets the new extra at once.
void CompositeFont::setExtraAscender(float extra) { prepare(extra); }

bool CompositeFont::canDraw(char32_t c) {
    prepareIfStale();
    for (const utility::shared<Font>& f : fonts_)
        if (f->canDraw(c)) return true;
    return false;
}

Font::Glyph CompositeFont::getGlyphForChar(char32_t c) {
    prepareIfStale();
    for (const utility::shared<Font>& f : fonts_)
        if (f->canDraw(c)) return f->getGlyphForChar(c);
    // Nothing draws it: the chain's space, unless nothing draws a space
    // either (then an empty glyph rather than endless recursion).
    if (c != U' ') return getGlyphForChar(U' ');
    return Glyph{nullptr, -1, 0.0f};
}

float CompositeFont::getCharOffset(char32_t first, char32_t second) {
    prepareIfStale();
    for (const utility::shared<Font>& f : fonts_)
        if (f->canDraw(second)) return f->getCharOffset(first, second);
    return 0.0f;
}

float CompositeFont::fontHeight() {
    prepareIfStale();
    return cachedHeight;
}

float CompositeFont::getLineOffset() {
    prepareIfStale();
    // Only the line offset carries the composite's extra; height and ascender are the first font's
    // unchanged.
    return cachedLineOffset + extraLineOffset;
}

float CompositeFont::getAscender() {
    prepareIfStale();
    return cachedAscender;
}
