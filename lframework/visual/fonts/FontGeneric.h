#pragma once
// FontGeneric: the one interface text elements draw through. It answers
// character widths, the line height, the atlas quad of each character, the
// spacing between neighbouring characters and the pictures (charmaps) the
// glyphs live in. Bitmap fonts implement it directly; glyph fonts
// rasterised at run time reach it through FontAdapter.
//
// All measures are logic units. Main thread only, except construction
// (resource loader thread), which stores parameters and nothing else.

#include "ios/LObject.h"

class Image;
class LString;
class TexturedShader;
class Text;

class FontGeneric : public LObject {
public:
    const char* className() const override { return "FontGeneric"; }

    // Width of one line: the sum of the characters' widths, plus the
    // spacing after every character but the last. 0 for an empty or null
    // string. No line breaking: a line feed counts as the font measures it.
    virtual float stringWidth(LString* s);
    // Height of a line of text (ascender minus descender for glyph fonts).
    virtual float fontHeight() = 0;
    virtual bool canDraw(char32_t c) = 0;
    // Advance of one character.
    virtual float getCharWidth(char32_t c) = 0;
    // Index of the charmap holding the glyph of c.
    virtual int getCharmapIndex(char32_t c) = 0;
    // Quad index of c inside its charmap's texture, -1 when none.
    virtual int getCharQuad(char32_t c) = 0;
    // Shader to draw a charmap with; null means default textured drawing.
    virtual TexturedShader* getShaderForCharmap(int index);
    virtual bool requiresSrcAlphaBlending();
    // Spacing between chars[index] and chars[index + 1] of an array of
    // count characters (0 after the last one).
    virtual float getCharOffset(const char32_t* chars, int index, int count) = 0;
    // Extra space between two lines.
    virtual float getLineOffset();
    // Told by text elements of their life; nothing by default. A change
    // comes with the text's new string, so a font needs nothing of the text
    // element itself.
    virtual void notifyTextCreated(Text* text);
    virtual void notifyTextChanged(Text* text, LString* string);
    virtual void notifyTextDeleted(Text* text);
    // Number of charmaps; getCharmap(i) for i below it is an Image over the
    // charmap's texture.
    virtual int totalCharmaps() = 0;
    virtual Image* getCharmap(int index) = 0;

    float getCharOffsetField() const { return charOffset; }
    float getSpaceWidth() const { return spaceWidth; }

    // Logic units, all 0 after creation.
    float charOffset;  // extra space after every character
    float lineOffset;  // extra space between lines
    float spaceWidth;
};
