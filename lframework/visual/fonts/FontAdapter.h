#pragma once
// FontAdapter: a FontGeneric over a glyph font. Every atlas page a glyph
// of the font lands on becomes a charmap (an Image over the page texture),
// appended in the order the pages are first met; a charmap's index never
// changes for the adapter's life. Charmaps are drawn with FontShader,
// which combines the glyph and shadow channels of the page.

#include <vector>

#include "gfx/Texture2D.h"
#include "visual/fonts/Font.h"
#include "visual/fonts/FontGeneric.h"
#include "visual/images/Image.h"

class FontAdapter : public FontGeneric {
public:
    struct Charmap {
        utility::shared<Image> image;
        utility::shared<Texture2D> texture;
    };

    const char* className() const override { return "FontAdapter"; }

    static FontAdapter* allocAndAutorelease();
    // An autoreleased adapter over font (null for a null font).
    static FontAdapter* create(Font* font);
    // Keeps the glyph font; null for a null font.
    FontAdapter* init(Font* font);
    using LObject::init;
    void dealloc() override;

    float fontHeight() override;
    bool canDraw(char32_t c) override;
    float getCharWidth(char32_t c) override;
    int getCharmapIndex(char32_t c) override;
    int getCharQuad(char32_t c) override;
    TexturedShader* getShaderForCharmap(int index) override;
    bool requiresSrcAlphaBlending() override;
    float getCharOffset(const char32_t* chars, int index, int count) override;
    float getLineOffset() override;
    // Fetches the glyph of every graphic character of the text's string,
    // so that totalCharmaps covers every page the string needs.
    void notifyTextChanged(Text* text, LString* string) override;
    int totalCharmaps() override;
    Image* getCharmap(int index) override;

    // The same preparation for a string (what notifyTextChanged does with
    // the text's string).
    void prepareString(LString* s);
    // Index of the charmap over texture, appending one when it is new; -1
    // for a null texture.
    int registerTexture(Texture2D* texture);

    Font* getFont() const { return font_.get(); }

private:
    Font::Glyph glyphOf(char32_t c);

    utility::shared<Font> font_;
    std::vector<Charmap> charmaps_;
};
