// A FontGeneric over a glyph font.

#include "visual/fonts/FontAdapter.h"

#include <cwctype>

#include "gfx/FontShader.h"
#include "gfx/Texture2D.h"
#include "ios/LString.h"
#include "visual/fonts/FontTexture2D.h"
#include "visual/images/Image.h"

FontAdapter* FontAdapter::allocAndAutorelease() { return LAutorelease(new FontAdapter); }

FontAdapter* FontAdapter::create(Font* font) {
    FontAdapter* a = new FontAdapter;
    // A null font fails init; the adapter is then released and null is returned.
    if (!a->init(font)) {
        a->release();
        return nullptr;
    }
    return LAutorelease(a);
}

FontAdapter* FontAdapter::init(Font* font) {
    if (!font || !LObject::init()) return nullptr;
    font_ = font;
    return this;
}

void FontAdapter::dealloc() {
    charmaps_.clear();
    font_ = nullptr;
    FontGeneric::dealloc();
}

Font::Glyph FontAdapter::glyphOf(char32_t c) {
    if (!font_) return Font::Glyph{nullptr, -1, 0.0f};
    Font::Glyph g = font_->getGlyphForChar(c);
    // Fetching a glyph registers its page, so the charmap list grows as glyphs are first fetched.
    if (g.texture) registerTexture(g.texture);
    return g;
}

float FontAdapter::fontHeight() { return font_ ? font_->fontHeight() : 0.0f; }
bool FontAdapter::canDraw(char32_t c) { return font_ && font_->canDraw(c); }
float FontAdapter::getLineOffset() { return font_ ? font_->getLineOffset() : 0.0f; }

// Width and quad each fetch the glyph through the font again.
float FontAdapter::getCharWidth(char32_t c) { return glyphOf(c).advance; }

int FontAdapter::getCharQuad(char32_t c) { return glyphOf(c).quad; }

int FontAdapter::getCharmapIndex(char32_t c) {
    // registerTexture finds the existing charmap for this page, so the index matches the one
    // glyphOf registered.
    Font::Glyph g = glyphOf(c);
    // A glyph without a page (no room anywhere) has quad -1 and is drawn as
    // a space; charmap 0 is as good an answer as any.
    return g.texture ? registerTexture(g.texture) : 0;
}

// Every charmap is drawn with the FontShader singleton.
TexturedShader* FontAdapter::getShaderForCharmap(int) { return FontShader::instance(); }

bool FontAdapter::requiresSrcAlphaBlending() { return true; }

float FontAdapter::getCharOffset(const char32_t* chars, int index, int count) {
    // An index at or past count - 1 (the last character), a null array or a missing font answers
    // 0.
    if (!chars || !font_ || index < 0 || index >= count - 1) return 0.0f;
    return font_->getCharOffset(chars[index], chars[index + 1]);
}

void FontAdapter::prepareString(LString* s) {
    if (!s) return;
    for (char32_t c : s->asUtf32()) {
        // iswgraph skips spaces and control characters, so no glyph is fetched for them here.
        if (std::iswgraph(wint_t(c))) glyphOf(c);
    }
}

void FontAdapter::notifyTextChanged(Text* text, LString* string) {
    if (text) prepareString(string);
}

int FontAdapter::totalCharmaps() { return int(charmaps_.size()); }

Image* FontAdapter::getCharmap(int index) {
    if (index < 0 || index >= totalCharmaps()) return nullptr;
    return charmaps_[size_t(index)].image.get();
}

int FontAdapter::registerTexture(Texture2D* texture) {
    if (!texture) return -1;
    // Linear search by texture pointer. Charmaps are only ever appended, so an index, once given,
    // stays valid.
    for (size_t i = 0; i < charmaps_.size(); ++i)
        if (charmaps_[i].texture.get() == texture) return int(i);
    utility::shared<Image> image;
    image.adopt(new Image);
    // When the image fails to init, -1 is returned and nothing is added.
    if (!image->initWithTexture(texture)) return -1;
    charmaps_.push_back(Charmap{image, texture});
    return int(charmaps_.size()) - 1;
}
