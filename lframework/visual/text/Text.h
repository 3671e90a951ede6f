#pragma once
// Text: an element that shows a string in one font. Every layout breaks the
// string into lines at the wrap width (at spaces, line feeds and the
// invisible asterisk; a word longer than the line stays whole), places one
// textured quad per visible glyph in one multi-quad drawer per charmap of
// the font, aligns lines left, centred or right inside the wrap width, and,
// with a maximum height, cuts the text at the last line that fits, ending it
// with three full stops. The element's size is the wrap width by the height
// of all lines (or the maximum height). Glyph positions are rounded to
// whole logic units.
//
// FormattedString is one laid-out line: its text and its width.
//
// Fonts come from the resource manager (by resource id) or directly as a
// FontGeneric. Main thread only.

#include <memory>

#include "math/Geometry.h"
#include "visual/BaseElement.h"
#include "visual/fonts/FontGeneric.h"
#include "visual/primitives/ImageMultiDrawer.h"

class XMLNode;

class FormattedString : public LObject {
public:
    const char* className() const override { return "FormattedString"; }
    static FormattedString* createWithStringAndWidth(LString* s, float width);
    virtual FormattedString* initWithStringAndWidth(LString* s, float width);

    utility::shared<LString> string;
    float width;
};

class Text : public BaseElement {
public:
    // Characters with layout meaning.
    static constexpr char32_t kSpace = U' ';
    static constexpr char32_t kLineFeed = U'\n';
    static constexpr char32_t kReturn = U'\r';
    static constexpr char32_t kBreak = U'*';  // invisible, zero-width break opportunity
    static constexpr char32_t kNoBreakSpace = 0x00A0;
    static constexpr char32_t kSixPerEmSpace = 0x2006;

    // Out of line: the glyph cache is a complete type only there.
    Text();
    ~Text() override;
    const char* className() const override { return "Text"; }

    static Text* allocAndAutorelease();
    // The font of resource fontId with the string laid out at its natural
    // width; null when the resource is not a loaded font.
    static Text* createWithFontandString(int fontId, LString* s);
    // The same with a font object.
    static Text* createWithFont(FontGeneric* font, LString* s);
    // "font" (resource id), optional "align" (anchor words), "string"
    // (string id), "width" (wrap width for the string) and "height" (maximum
    // height, applied from the next layout). Null without a loaded font.
    static Text* createFromXML(XMLNode* node);
    // The font resource fontId of the current resource manager, or null.
    static FontGeneric* fontOfResource(int fontId);

    // Keeps the font, empty lines and drawers, size -1 x -1, alignment left,
    // no maximum height; tells the font. Null for a null font.
    virtual Text* initWithFont(FontGeneric* font);
    virtual Text* initWithFontandString(int fontId, LString* s);
    virtual Text* initWithFontStringAlignandWidth(int fontId, LString* s, int align, float width);
    // Keeps s and lays it out at width, or, for exactly -1, at 0.1 more than
    // its widest piece between line feeds. A null string places nothing.
    virtual void setStringandWidth(LString* s, float width);
    virtual void setString(LString* s);
    virtual LString* getString();
    // 1 left, 2 centred, 4 right; takes effect at the next layout.
    virtual void setAlignment(int align);
    virtual void drawWithoutTexParams();
    // Places the glyph quads of the current lines.
    virtual void updateDrawerValues();
    // Breaks the string into lines at the wrap width.
    virtual void formatText();
    // Natural layout scaled down to w when wider.
    virtual void scaleToFitWidth(float w);
    virtual void scaleToFitRect(Vector size);
    virtual void scaleToFitRect2(Vector size, int steps);
    virtual void multilineScaleToFitRect(Vector size);
    // Lays out at size.x / scale and shrinks by 0.05 steps (not below 0.2)
    // until the height fits, then narrows the scale when the width does not.
    virtual void multilineScaleToFitRect(Vector size, float scale);
    // The widest line, 0 without lines.
    virtual float getRealWidth();
    // (font height + line offset) x number of lines.
    virtual float getRealHeight();
    virtual void createMultidrawers(int charmapCount);

    void draw() override;
    BaseElement* clone(bool withChildren, bool withTimelines, bool shareActionData) override;
    void dealloc() override;

    // ---- read access ----
    FontGeneric* getFont() const { return font.get(); }
    int getAlignment() const { return alignment; }
    float getWrapWidth() const { return wrapWidth; }
    int getPlacedQuadCount() const { return placedQuads; }
    int lineCount() const;
    // Null outside 0 .. lineCount() - 1.
    FormattedString* lineAt(int i) const;
    // Null for a charmap without glyphs.
    ImageMultiDrawer* drawerAt(int charmap) const;
    int drawerSlots() const;
    float getMaxHeight() const { return maxHeight; }
    void setMaxHeight(float h) { maxHeight = h; }
    float getVerticalOffset() const { return verticalOffset; }

    // Batched, a text of at least kPictureMinGlyphs glyphs that looks the
    // same in two draws in a row is drawn into a texture (a slot of the
    // shared picture pages, see PictureAtlas, or a RenderTarget of its own
    // when it does not fit there) and from then on drawn as that one quad
    // (pictures on one page drawn in a row go out in one draw call), while
    // its text, font, colour and transform stay the same; moving it by
    // whole pixels keeps the picture. Only under premultiplied blending, where
    // the picture gives the same pixels as the glyphs (within one level
    // where glyphs overlap, as the picture rounds their blend once more).
    // On by default; off, texts always draw their glyph quads.
    static void setDrawsIntoTexture(bool on);
    static constexpr int kPictureMinGlyphs = 64;

    // ---- fields ----
    int alignment;
    utility::shared<LString> string;  // may be null
    int placedQuads;
    float verticalOffset;
    utility::shared<FontGeneric> font;
    float wrapWidth;
    utility::shared<LArray<FormattedString>> lines;
    // One drawer per charmap of the font, null for a charmap without glyphs.
    utility::shared<LArray<ImageMultiDrawer>> drawers;
    float maxHeight;  // -1: none
    bool breakAnywhere;
    bool singleLineBox;

private:
    void layOut(float width);
    // With batched drawing on: queues the glyph quads, transformed and
    // coloured, reusing those of the last draw while the layout, the
    // drawers, their textures, the transform and the colour are the same.
    // False when the glyphs must be drawn by their drawers instead.
    bool drawCachedGlyphs();
    // Queues the kept glyph quads.
    void queueGlyphs();
    // Queues the picture of the glyphs (made when due); false when the
    // glyphs are to be queued instead.
    bool drawPicture();
    // Draws the kept glyph quads into the picture's target.
    bool makePicture(const Matrix3x3& toWindow);
    static bool drawsIntoTexture;

    struct GlyphCache;
    std::unique_ptr<GlyphCache> glyphCache;  // made on first batched draw
    unsigned layoutGeneration;  // changes with every new layout
};
