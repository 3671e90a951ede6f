#pragma once
// PrerenderedFont: a bitmap font whose glyphs are the quads of one atlas
// texture. Character i of the character string is drawn by quad i; an
// optional kerning dictionary maps two-character strings to the spacing
// (whole numbers as text) that replaces the char offset between them.

#include <vector>

#include "ios/LDictionary.h"
#include "visual/fonts/FontGeneric.h"
#include "visual/images/Image.h"

class Texture2D;

class PrerenderedFont : public FontGeneric {
public:
    const char* className() const override { return "PrerenderedFont"; }

    static PrerenderedFont* allocAndAutorelease();
    // Null for a null texture. N = the texture's quad count; the font height
    // is the height of quad 0; the kerning dictionary is kept only when it
    // holds an entry.
    virtual PrerenderedFont* initWithVariableSizeCharscharMapFileKerning(LString* chars, Texture2D* texture,
                                                                        LDictionary* kerning);
    virtual void setCharOffsetLineOffsetSpaceWidth(float charOffset, float lineOffset, float spaceWidth);
    void dealloc() override;

    float fontHeight() override;
    // True for U+0020, U+00A0 and U+2006, else whether c is in the list.
    bool canDraw(char32_t c) override;
    // 0 for line feed, carriage return and the asterisk; the space width for
    // the three spaces; else the width of c's quad (0 when c has none).
    float getCharWidth(char32_t c) override;
    int getCharmapIndex(char32_t c) override;
    // First position of c among the first min(N, length) characters, or -1.
    int getCharQuad(char32_t c) override;
    float getCharOffset(const char32_t* chars, int index, int count) override;
    int totalCharmaps() override;
    Image* getCharmap(int index) override;

    LString* getCharacters() const { return chars_.get(); }
    LDictionary* getKerning() const { return kerning_.get(); }
    int quadCount() const { return quadCount_; }

private:
    utility::shared<LString> chars_;  // a copy
    std::vector<char32_t> sorted_;  // the first N code points, ascending
    utility::shared<LDictionary> kerning_;  // or null
    int quadCount_;
    float height_;
    utility::shared<Image> charmap_;
};
