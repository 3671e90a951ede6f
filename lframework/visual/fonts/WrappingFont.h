#pragma once
// WrappingFont: the base of the fonts that stand in front of another one
// (CachedFont, ShadowFont). It keeps the inner font and answers every
// query from it; a subclass overrides what it changes. With no inner font
// (a wrapper that was never initialised) it draws nothing and measures 0.

#include "visual/fonts/Font.h"

class WrappingFont : public Font {
public:
    const char* className() const override { return "WrappingFont"; }

    bool canDraw(char32_t c) override { return inner_ && inner_->canDraw(c); }
    Glyph getGlyphForChar(char32_t c) override { return inner_ ? inner_->getGlyphForChar(c) : Glyph{nullptr, -1, 0.0f}; }
    float fontHeight() override { return inner_ ? inner_->fontHeight() : 0.0f; }
    float getCharOffset(char32_t first, char32_t second) override {
        return inner_ ? inner_->getCharOffset(first, second) : 0.0f;
    }
    float getLineOffset() override { return inner_ ? inner_->getLineOffset() : 0.0f; }
    float getAscender() override { return inner_ ? inner_->getAscender() : 0.0f; }
    void setExtraAscender(float extra) override {
        if (inner_) inner_->setExtraAscender(extra);
    }

    Font* getInner() const { return inner_.get(); }

    void dealloc() override {
        inner_ = nullptr;
        Font::dealloc();
    }

protected:
    // Keeps inner (retained); false for a null font or a failed init.
    bool initWithInner(Font* inner) {
        if (!inner || !Font::init()) return false;
        inner_ = inner;
        return true;
    }

    utility::shared<Font> inner_;
};
