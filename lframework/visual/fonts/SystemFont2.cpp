// The system font through the platform rasteriser.

#include "visual/fonts/SystemFont2.h"

SystemFont2* SystemFont2::allocAndAutorelease() { return LAutorelease(new SystemFont2); }

// Null when Font::init fails or the platform returns no implementation.
SystemFont2* SystemFont2::init(LString* fontName, int size) {
    if (!Font::init()) return nullptr;
    impl_ = createSystemFontImpl(fontName, size);
    charOffset_ = 0.0f;
    return impl_ ? this : nullptr;
}

void SystemFont2::dealloc() {
    impl_.reset();
    Font::dealloc();
}

void SystemFont2::setBitmapOffsets(int left, int top, int right, int bottom) {
    if (impl_) impl_->setBitmapOffsets(left, top, right, bottom);
}

bool SystemFont2::canDraw(char32_t c) { return impl_ && impl_->canDraw(c); }

Font::Glyph SystemFont2::getGlyphForChar(char32_t c) {
    return impl_ ? impl_->getGlyphForChar(c) : Glyph{nullptr, -1, 0.0f};
}

float SystemFont2::fontHeight() {
    if (!impl_) return 0.0f;
    // Metrics are read only after prepare, since the implementation may find and open its face
    // lazily.
    impl_->prepare();
    return impl_->ascender - impl_->descender;
}

float SystemFont2::getLineOffset() {
    if (!impl_) return 0.0f;
    impl_->prepare();
    // The gap between lines beyond the glyph height: lineHeight 20, ascender 15 and descender -4
    // give 20 - 19 = 1.
    return impl_->lineHeight - (impl_->ascender - impl_->descender);
}

float SystemFont2::getAscender() {
    if (!impl_) return 0.0f;
    impl_->prepare();
    return impl_->ascender;
}

// No kerning: init sets charOffset_ to 0 and nothing changes it.
float SystemFont2::getCharOffset(char32_t, char32_t) { return charOffset_; }

void SystemFont2::setExtraAscender(float extra) {
    if (impl_) impl_->setExtraAscender(extra);
}
