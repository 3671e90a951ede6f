/*
 * Lays out a string in one font and draws it as textured quads. formatText splits the string into
 * lines at spaces, the zero-width break and line ends, within a wrap width. updateDrawerValues
 * then places one quad per visible character in a drawer for each charmap page. When maxHeight
 * hides lines, the last shown line ends in three full stops. setStringandWidth runs both steps in
 * that order, and every layout bumps layoutGeneration. Drawing either queues cached vertices,
 * rebuilt only when layout, matrix, colour or drawer content changes, or draws one picture made
 * from them. The fitting methods lay out again at trial widths and set a uniform scale.
 */
#include "visual/text/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/LGLBatch.h"
#include "gfx/PictureAtlas.h"
#include "gfx/QuadBatch.h"
#include "gfx/RenderTarget.h"
#include "gfx/Shader.h"
#include "gfx/Texture2D.h"
#include "ios/XMLNode.h"
#include "visual/ResourceSource.h"
#include "visual/fonts/FontGeneric.h"
#include "visual/primitives/ImageMultiDrawer.h"
#include "visual/images/Image.h"

namespace {

bool isLineEnd(char32_t c) { return c == Text::kLineFeed || c == Text::kReturn; }

// The characters at which formatText may end a line.
bool isBreak(char32_t c) { return c == Text::kSpace || c == Text::kBreak || isLineEnd(c); }

// Drawn as an advance of the space width in updateDrawerValues, never as a quad.
bool isSpaceLike(char32_t c) { return c == Text::kSpace || c == Text::kNoBreakSpace || c == Text::kSixPerEmSpace; }

// Characters that never get a quad.
bool isInvisible(char32_t c) { return isLineEnd(c) || c == Text::kBreak || isSpaceLike(c); }

// Null when the font has no charmap image at this index or the image has no texture.
Texture2D* charmapTexture(FontGeneric* font, int index) {
    Image* charmap = font->getCharmap(index);
    return charmap ? charmap->getTexture() : nullptr;
}

// Uploads when the texture was never given a GL name or is marked for upload; a null texture is
// ignored.
void uploadWhenNeeded(Texture2D* t) {
    if (t && (t->name == Texture2D::kNoName || t->needsUpload)) t->generateGLTexture(false);
}

}  // namespace

// ---------------------------------------------------------------- FormattedString

FormattedString* FormattedString::createWithStringAndWidth(LString* s, float w) {
    // A failed init releases the allocation and returns null; otherwise the object is
    // autoreleased, as in the other creators below.
    FormattedString* f = LAlloc<FormattedString>();
    if (!f->initWithStringAndWidth(s, w)) {
        f->release();
        return nullptr;
    }
    return LAutorelease(f);
}

// width is the line's measured width, used by updateDrawerValues for alignment and by
// getRealWidth.
FormattedString* FormattedString::initWithStringAndWidth(LString* s, float w) {
    if (!LObject::init()) return nullptr;
    string = s;
    width = w;
    return this;
}

// ---------------------------------------------------------------- creation

Text* Text::allocAndAutorelease() { return LAutorelease(LAlloc<Text>()); }

// Null when there is no current resource source or the resource with this id is not a FontGeneric.
FontGeneric* Text::fontOfResource(int fontId) {
    ResourceSource* source = ResourceSource::current();
    return source ? dynamic_cast<FontGeneric*>(source->getResource(fontId)) : nullptr;
}

Text* Text::createWithFontandString(int fontId, LString* s) {
    Text* t = LAlloc<Text>();
    if (!t->initWithFontandString(fontId, s)) {
        t->release();
        return nullptr;
    }
    return LAutorelease(t);
}

Text* Text::createWithFont(FontGeneric* f, LString* s) {
    Text* t = LAlloc<Text>();
    if (!t->initWithFont(f)) {
        t->release();
        return nullptr;
    }
    // The string is set after init, so layout runs with the font already in place.
    t->setString(s);
    return LAutorelease(t);
}

// Reads the attributes font (resource id, default 0), align, string (a string resource id), width
// and height. A string without width is laid out to its widest line. maxHeight is set after the
// string is laid out, so it limits lines from the next layout on.
Text* Text::createFromXML(XMLNode* node) {
    if (!node) return nullptr;
    FontGeneric* f = fontOfResource(node->intAttr(LString::createWithUtf8("font"), 0));
    if (!f) return nullptr;
    Text* t = LAlloc<Text>();
    if (!t->initWithFont(f)) {
        t->release();
        return nullptr;
    }
    LAutorelease(t);
    LString* alignKey = LString::createWithUtf8("align");
    if (node->hasAttr(alignKey)) t->setAlignment(parseAlignmentString(node->stringAttr(alignKey, nullptr)));
    LString* stringKey = LString::createWithUtf8("string");
    if (node->hasAttr(stringKey)) {
        ResourceSource* source = ResourceSource::current();
        // With no current resource source the string is null, which leaves the text empty.
        LString* s = source ? source->getString(node->intAttr(stringKey, 0)) : nullptr;
        LString* widthKey = LString::createWithUtf8("width");
        if (node->hasAttr(widthKey))
            t->setStringandWidth(s, node->floatAttr(widthKey, 0.0f));
        else
            t->setString(s);
    }
    LString* heightKey = LString::createWithUtf8("height");
    if (node->hasAttr(heightKey)) t->maxHeight = node->floatAttr(heightKey, 0.0f);
    return t;
}

// width, height and maxHeight of -1 mean not yet set; maxHeight only limits lines when it is 0 or
// more. The font is told of each text here, and dealloc tells it of the deletion.
Text* Text::initWithFont(FontGeneric* f) {
    if (!f) return nullptr;
    if (!BaseElement::init()) return nullptr;
    font = f;
    lines = LArray<FormattedString>::create();
    drawers = LArray<ImageMultiDrawer>::create();
    width = -1;
    height = -1;
    alignment = ANCHOR_LEFT;
    breakAnywhere = false;
    singleLineBox = false;
    maxHeight = -1;
    verticalOffset = 0;
    font->notifyTextCreated(this);
    return this;
}

Text* Text::initWithFontandString(int fontId, LString* s) {
    if (!initWithFont(fontOfResource(fontId))) return nullptr;
    setString(s);
    return this;
}

// Alignment goes first because updateDrawerValues reads it while placing quads.
Text* Text::initWithFontStringAlignandWidth(int fontId, LString* s, int align, float w) {
    if (!initWithFont(fontOfResource(fontId))) return nullptr;
    setAlignment(align);
    setStringandWidth(s, w);
    return this;
}

// ---------------------------------------------------------------- state

void Text::setString(LString* s) { setStringandWidth(s, -1); }

LString* Text::getString() { return string.get(); }

void Text::setAlignment(int align) { alignment = align; }

int Text::lineCount() const { return lines ? lines->count() : 0; }

FormattedString* Text::lineAt(int i) const { return lines ? lines->safeObjectAtIndex(i) : nullptr; }

ImageMultiDrawer* Text::drawerAt(int charmap) const { return drawers ? drawers->safeObjectAtIndex(charmap) : nullptr; }

int Text::drawerSlots() const { return drawers ? drawers->count() : 0; }

// A width of -1 measures each line-feed-separated piece and wraps at the widest plus 0.1, so that
// line stays whole. For example, "ab\ncde" with widths 20 and 31 wraps at 31.1.
void Text::setStringandWidth(LString* s, float w) {
    string = s;
    if (!font) return;
    font->notifyTextChanged(this, string.get());
    if (w != -1.0f) {
        wrapWidth = w;
    } else {
        float widest = 0;
        if (string) {
            const std::u32string& all = string->asUtf32();
            size_t start = 0;
            // The test is <= so that a trailing line feed, or an empty string, still measures one
            // empty piece.
            while (start <= all.size()) {
                size_t end = all.find(kLineFeed, start);
                if (end == std::u32string::npos) end = all.size();
                LString* piece = LString::createWithUtf32(all.data() + start, int(end - start));
                widest = std::max(widest, font->stringWidth(piece));
                start = end + 1;
            }
        }
        wrapWidth = 0.1f + widest;
    }
    // A null string empties lines and drawers and bumps layoutGeneration, so the glyph cache
    // rebuilds.
    if (string) {
        formatText();
        updateDrawerValues();
    } else {
        if (lines) lines->removeAll();
        if (drawers) drawers->removeAll();
        placedQuads = 0;
        ++layoutGeneration;
    }
}

// 0 when there are no lines.
float Text::getRealWidth() {
    float widest = 0;
    for (int i = 0; i < lineCount(); ++i)
        if (FormattedString* l = lineAt(i)) widest = std::max(widest, l->width);
    return widest;
}

// Counts the line offset for every line, including the last, unlike the height that
// updateDrawerValues sets.
float Text::getRealHeight() {
    if (!font) return 0;
    return (font->fontHeight() + font->getLineOffset()) * float(lineCount());
}

// ---------------------------------------------------------------- line breaking

void Text::formatText() {
    // s is the current line's start. b is where the line ends if broken at the last break, and r
    // is where the next line starts. h is the width committed up to the last break; p is the width
    // pending since it, including the break's space. Example with wrap 40, letters of 10 and a
    // space of 5 in "aa bb": at the last b, h+p = 45 > 40, so the range (0,2) is added. The space
    // is then dropped (p 25 to 20), and the end adds (3,5).
    if (!lines || !font) return;
    lines->removeAll();
    if (!string) return;
    const std::u32string& t = string->asUtf32();
    const int n = int(t.size());
    const char32_t* chars = t.c_str();
    const float spaceWidth = font->getCharWidth(kSpace);
    const float wrap = wrapWidth;

    std::vector<std::pair<int, int>> ranges;
    int s = 0, b = 0, r = 0;
    float h = 0, p = 0;
    for (int i = 0; i < n; ++i) {
        const char32_t c = chars[i];
        if (isBreak(c)) {
            // Reaching a break commits the pending width to the line.
            h += p;
            if (c == kSpace) {
                // A space starts a new pending width. The line would end before the space, and the
                // next would start at it so the drop loop can skip it.
                p = spaceWidth + font->getCharOffset(chars, i, n);
                b = r = i;
            } else {
                // The zero-width break and line ends add no width. The line ends before them and
                // the next starts after them.
                p = 0;
                b = i;
                r = i + 1;
            }
        } else {
            p += font->getCharWidth(c) + font->getCharOffset(chars, i, n);
        }
        // With no break yet in this line, an over-wide word is cut after the current character.
        // That character stays on the line, so the line may pass the wrap by one glyph.
        if (breakAnywhere && h + p > wrap && b == s) {
            h += p;
            p = 0;
            b = r = i + 1;
        }
        bool ends = false;
        // Over the width, the line ends at the last break if one was seen; otherwise only at a
        // line end. Without breakAnywhere an over-long word stays whole.
        if (h + p > wrap)
            ends = b != s || isLineEnd(c);
        else
            ends = isLineEnd(c);
        if (!ends) continue;
        ranges.emplace_back(s, b);
        // Spaces at the start of the next line are dropped; only a space
        // whose width is pending was counted.
        while (r < n && chars[r] == kSpace) {
            // Only the first dropped space can be the one still pending, hence the floor at 0.
            p = std::max(0.0f, p - spaceWidth);
            ++r;
        }
        s = b = r;
        h = 0;
        // Scanning goes on after the dropped spaces: they were taken out of
        // the next line already.
        if (r - 1 > i) i = r - 1;
    }
    // The last line: what is pending, or what was committed before a final
    // break character (a text ending in the zero-width break "*" has h but
    // no p). After a final line feed both are 0 and no empty line is added.
    if (p != 0 || h != 0) ranges.emplace_back(s, n);

    // Each line is measured again with stringWidth over its own piece.
    for (const auto& range : ranges) {
        LString* piece = string->substringWithRange(LMakeRange(range.first, range.second - range.first));
        lines->addObject(FormattedString::createWithStringAndWidth(piece, font->stringWidth(piece)));
    }
}

// ---------------------------------------------------------------- glyphs

void Text::createMultidrawers(int n) {
    // Counts the visible characters of the whole string on each page, so each drawer has room for
    // every quad even when lines are cut. Pages with no characters or no texture get no drawer.
    if (!drawers || !font || !string || n <= 0) return;
    std::vector<int> counts(size_t(n), 0);
    for (char32_t c : string->asUtf32()) {
        if (isInvisible(c)) continue;
        const int index = font->getCharmapIndex(c);
        if (index >= 0 && index < n) ++counts[size_t(index)];
    }
    for (int i = 0; i < n; ++i) {
        if (counts[size_t(i)] < 1) continue;
        Texture2D* texture = charmapTexture(font.get(), i);
        if (!texture) continue;
        ImageMultiDrawer* d = ImageMultiDrawer::createWithTextureandCapacity(texture, counts[size_t(i)]);
        if (!d) continue;
        d->setShader(font->getShaderForCharmap(i));
        drawers->setObjectAt(d, i);
    }
}

// Rebuilds all drawers from scratch and places the glyphs of the visible lines top to bottom, each
// line advancing y by lineStep.
void Text::updateDrawerValues() {
    if (!drawers || !font) return;
    ++layoutGeneration;
    drawers->removeAll();
    const int charmaps = font->totalCharmaps();
    createMultidrawers(charmaps);
    placedQuads = 0;

    const float fontH = font->fontHeight();
    const float lineOffset = font->getLineOffset();
    // For example, a font height of 20.6 and a line offset of 4 give a step of 24.
    const float lineStep = std::trunc(fontH) + lineOffset;
    static const char32_t kDots[] = {U'.', U'.', 0};
    // The offset between two adjacent full stops, used to space the three dots.
    const float dotGap = std::trunc(font->getCharOffset(kDots, 0, 2));
    const float spaceWidth = font->getCharWidth(kSpace);

    const int total = lineCount();
    int visible = total;
    // For example, maxHeight 60 with a step of 24 shows 2 lines. If more lines exist, the second
    // one is cut and ends in dots.
    if (maxHeight >= 0 && lineStep > 0) {
        const float fit = std::trunc(maxHeight / lineStep);
        if (fit < float(visible)) visible = std::max(0, int(fit));
    }

    // The next free quad slot on each page, so quads fill each drawer in order.
    std::vector<int> next(size_t(std::max(charmaps, 0)), 0);
    auto place = [&](int charmap, int quad, float x, float y) {
        if (charmap < 0 || charmap >= charmaps) return;
        ImageMultiDrawer* d = drawers->safeObjectAtIndex(charmap);
        // A page that only the dots use has no drawer yet; one with room for 3 quads is made here.
        if (!d) {
            // The full stops of a cut text may live on a page no other
            // character of the string uses.
            Texture2D* texture = charmapTexture(font.get(), charmap);
            if (!texture) return;
            d = ImageMultiDrawer::createWithTextureandCapacity(texture, 3);
            if (!d) return;
            d->setShader(font->getShaderForCharmap(charmap));
            drawers->setObjectAt(d, charmap);
        }
        // Positions are rounded to whole units.
        d->mapTextureQuadAtXYatIndex(quad, std::round(x), std::round(y), next[size_t(charmap)]++);
        ++placedQuads;
    };

    float y = 0;
    for (int li = 0; li < visible; ++li) {
        FormattedString* line = lineAt(li);
        if (!line || !line->string) {
            y += lineStep;
            continue;
        }
        float x = 0;
        // Alignment is relative to wrapWidth, not to the text's widest line.
        if (alignment == ANCHOR_HCENTER)
            x = (wrapWidth - line->width) * 0.5f;
        else if (alignment == ANCHOR_RIGHT)
            x = wrapWidth - line->width;
        const bool cut = li == visible - 1 && visible < total;
        const std::u32string& t = line->string->asUtf32();
        const int len = int(t.size());
        const char32_t* chars = t.c_str();
        for (int j = 0; j < len; ++j) {
            const char32_t c = chars[j];
            if (isLineEnd(c) || c == kBreak) continue;
            if (cut) {
                const float dotWidth = std::trunc(font->getCharWidth(U'.'));
                const float dotStep = dotGap + dotWidth;
                // Dots replace the rest of the cut line. They go at the last character, or at the
                // one before it when three dots and a space would pass the wrap width.
                if (j == len - 1 || (j == len - 2 && x + 3 * dotStep + spaceWidth > wrapWidth)) {
                    const int dotQuad = font->getCharQuad(U'.');
                    const int dotMap = font->getCharmapIndex(U'.');
                    // Without a dot glyph the line still stops here, with no dots.
                    if (dotQuad != -1)
                        for (int k = 0; k < 3; ++k) place(dotMap, dotQuad, x + float(k) * dotStep, y);
                    break;
                }
            }
            if (isSpaceLike(c)) {
                x += spaceWidth + font->getCharOffset(chars, j, len);
                continue;
            }
            const int charmap = font->getCharmapIndex(c);
            const int quad = font->getCharQuad(c);
            // A character without a quad takes a space's width.
            if (quad == -1) {
                x += spaceWidth + font->getCharOffset(chars, j, len);
                continue;
            }
            // Pages whose texture was missing have no drawer; their characters still advance x.
            if (drawers->safeObjectAtIndex(charmap)) place(charmap, quad, x, y);
            x += font->getCharWidth(c) + font->getCharOffset(chars, j, len);
        }
        y += lineStep;
    }

    // Slots past the last placed glyph (characters cut away or without a
    // quad) are not drawn.
    for (int i = 0; i < charmaps; ++i)
        if (ImageMultiDrawer* d = drawers->safeObjectAtIndex(i)) d->setNumberOfQuadsToDraw(next[size_t(i)]);

    // One line or none gives the font height. Otherwise every gap between lines counts, for
    // example 3 lines of height 20 with offset 4 give 68. maxHeight clips this value, and
    // singleLineBox overrides it with one line plus the offset, shifting glyphs down by half the
    // offset.
    height = total <= 1 ? fontH : (fontH + lineOffset) * float(total) - lineOffset;
    width = wrapWidth;
    if (maxHeight >= 0 && maxHeight < height) height = maxHeight;
    if (singleLineBox) {
        height = fontH + lineOffset;
        verticalOffset = lineOffset * 0.5f;
    }
}

// ---------------------------------------------------------------- drawing

void Text::draw() {
    // Only the first page's texture is uploaded here; drawCachedGlyphs uploads each page it draws.
    if (!font || font->totalCharmaps() <= 0) return;
    uploadWhenNeeded(charmapTexture(font.get(), 0));
    drawWithoutTexParams();
}

void Text::drawWithoutTexParams() {
    preDraw();
    if (placedQuads > 0 && drawers) {
        // If drawCachedGlyphs returns false, each drawer is drawn directly under the same
        // translation.
        lGLBatch.applyAndPushMatrix(Matrix3x3::translation(drawX, drawY + verticalOffset));
        if (!drawCachedGlyphs()) {
            for (int i = 0; i <= drawers->lastIndex(); ++i)
                if (ImageMultiDrawer* d = drawers->objectAtIndex(i))
                    if (d->getNumberOfQuadsToDraw() != 0) d->drawNumberOfQuads(d->getNumberOfQuadsToDraw(), false);
        }
        lGLBatch.popMatrix();
    }
    postDraw();
}

// ---------------------------------------------------------------- fitting

void Text::layOut(float w) { setStringandWidth(string.get(), w); }

// Lays out at the natural width and only ever scales down. For example, width 200 fitted to 150
// gives 0.75.
void Text::scaleToFitWidth(float w) {
    setString(string.get());
    const float s = (w < width && width > 0) ? w / width : 1.0f;
    setScale(Vector{s, s});
}

// When the box-width layout is too tall, the scale becomes size.y/height, and the text is laid out
// again at size.x/s so lines grow as glyphs shrink. For example, a box 100×50 with height 100
// gives s 0.5 and a layout width of 200. The scale then shrinks again if the widest line times s
// still passes the box.
void Text::scaleToFitRect(Vector size) {
    layOut(size.x);
    if (height > size.y && height > 0 && size.y > 0) {
        float s = size.y / height;
        layOut(size.x / s);
        const float real = getRealWidth();
        if (real * s > size.x && real > 0) s *= size.x / (real * s);
        setScale(Vector{s, s});
    } else {
        setScale(Vector{1, 1});
    }
}

// Only the natural height matters when the natural width fits. Otherwise the trial width grows in
// equal steps until the text fits that width and the box's aspect ratio at it. The scale is then
// size.x/trial.
void Text::scaleToFitRect2(Vector size, int steps) {
    if (size.x <= 0 || size.y <= 0) return;
    if (steps < 1) steps = 1;
    setString(string.get());
    const float naturalWidth = width;
    const float naturalHeight = height;
    layOut(size.x);
    float s = 1;
    if (naturalWidth <= size.x) {
        if (naturalHeight > size.y && naturalHeight > 0) s = size.y / naturalHeight;
    } else {
        float trial = size.x;
        const float grow = (naturalWidth - size.x) / (float(steps) * size.x);
        // Each step widens the trial; the cap keeps a degenerate font from
        // looping for long.
        for (int guard = 0; guard < 10000 && grow > 0; ++guard) {
            if (!(getRealWidth() > trial || getRealHeight() > trial * size.y / size.x)) break;
            trial += grow;
            layOut(trial);
        }
        s = size.x / trial;
    }
    setScale(Vector{s, s});
}

// Spreads the text over as many lines as the box height holds. For example, a total width of 600,
// a line step of 24 and a box height of 80 give 3 lines wrapped at 200. The text then shrinks if
// the result is wider than the box.
void Text::multilineScaleToFitRect(Vector size) {
    if (!font || !string) return;
    const float lineStep = font->fontHeight() + font->getLineOffset();
    int count = lineStep > 0 ? int(std::trunc(size.y / lineStep)) : 1;
    if (count < 1) count = 1;
    layOut(font->stringWidth(string.get()) / float(count));
    if (size.x < width && getRealWidth() > 0) {
        const float s = size.x / getRealWidth();
        setScale(Vector{s, s});
    }
}

void Text::multilineScaleToFitRect(Vector size, float scale) {
    if (!(scale > 0)) return;
    layOut(size.x / scale);
    setScale(Vector{scale, scale});
    if (size.y < height * scale && scale > 0.2f) multilineScaleToFitRect(size, scale - 0.05f);
    if (size.x < width * scale && getRealWidth() > 0) {
        const float s = std::min(size.x / getRealWidth(), scale);
        setScale(Vector{s, s});
    }
}

// ---------------------------------------------------------------- copies and end

BaseElement* Text::clone(bool withChildren, bool withTimelines, bool shareActionData) {
    // The copy gets the same font, alignment and wrap width; other fields go through
    // cloneIvarsFor.
    Text* copy = LAlloc<Text>();
    if (!copy->initWithFont(font.get())) {
        copy->release();
        return nullptr;
    }
    LAutorelease(copy);
    copy->setAlignment(alignment);
    copy->setStringandWidth(string.get(), wrapWidth);
    cloneIvarsFor(copy, withChildren, withTimelines, shareActionData);
    return copy;
}

// ---------------------------------------------------------------- glyph cache

struct Text::GlyphCache {
    // One drawer's quads as they were taken.
    struct Run {
        // The drawer, its content version, the quad count, the texture name and the batch shader
        // identify a run; first only locates its vertices.
        const ImageMultiDrawer* drawer;
        unsigned version;
        int count;
        unsigned texture;
        TexturedShader* batchShader;
        size_t first;  // index of its first vertex

        // Leaves out first, which only tells where the vertices sit.
        bool sameGlyphs(const Run& o) const {
            return drawer == o.drawer && version == o.version && count == o.count && texture == o.texture &&
                   batchShader == o.batchShader;
        }
    };
    bool valid = false;
    // The layoutGeneration at capture.
    unsigned layout = 0;
    // The batch matrix the vertices were transformed by; any change to it rebuilds the vertices.
    Matrix3x3 matrix{};
    RGBAColor color{};
    std::vector<Run> runs;
    // Four vertices per quad, already through matrix and carrying the colour.
    std::vector<BatchVertex> vertices;
    // Changes whenever what the glyphs look like changes (layout, drawers,
    // their textures, colour), not when they only move.
    unsigned looks = 0;

    // The glyphs drawn once into a texture, for texts of many glyphs: what
    // they looked like, their linear transform to window pixels and where
    // they sat inside a pixel (in 1/256 pixel). Moving by whole pixels
    // keeps the picture.
    struct PictureKey {
        unsigned looks;
        float linear[4];
        long subX, subY;
        bool operator==(const PictureKey& o) const {
            return looks == o.looks && std::memcmp(linear, o.linear, sizeof linear) == 0 && subX == o.subX &&
                   subY == o.subY;
        }
    };
    // The picture lives in a slot of the shared picture pages when it fits
    // there (so that pictures drawn one after another share a texture and a
    // draw call), else in a target of its own.
    PictureAtlas::Slot slot;
    // Used only when the atlas slot cannot be had.
    RenderTarget picture;
    bool inAtlas = false;
    int pictureWidth = 0, pictureHeight = 0;
    bool pictureValid = false;
    PictureKey pictureKey{};
    long pictureX = 0, pictureY = 0;  // whole window pixels of the text's origin when drawn
    int pictureLeft = 0, pictureBottom = 0;  // window pixel of the picture's bottom-left corner then
    // What the last draw would have drawn: a picture is made only for a
    // text that looked the same in two draws in a row, not for one that
    // changes every frame.
    bool wantedValid = false;
    PictureKey wanted{};

    GlyphCache() = default;
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;
    // Returns the atlas slot when the text's cache is dropped.
    ~GlyphCache() { PictureAtlas::giveBack(slot); }
    // Whichever storage the last picture went to must still hold it before the picture is reused.
    bool holdsPicture() const { return inAtlas ? PictureAtlas::holds(slot) : picture.holdsPicture(); }
};

// One switch shared by every text.
bool Text::drawsIntoTexture = true;

void Text::setDrawsIntoTexture(bool on) { drawsIntoTexture = on; }

namespace {

// The inverse of an affine map in the row-vector convention; false when it
// is singular.
bool invertAffine(const Matrix3x3& a, Matrix3x3& out) {
    // Only the linear 2×2 part decides invertibility; the translation sits in m[6] and m[7]. For
    // example, scale 2 with shift 10 inverts to scale 0.5 with shift -5.
    const float det = a.m[0] * a.m[4] - a.m[1] * a.m[3];
    if (det == 0 || !std::isfinite(det)) return false;
    const float i0 = a.m[4] / det, i1 = -a.m[1] / det, i3 = -a.m[3] / det, i4 = a.m[0] / det;
    out = Matrix3x3{{i0, i1, 0,  //
                     i3, i4, 0,  //
                     -(a.m[6] * i0 + a.m[7] * i3), -(a.m[6] * i1 + a.m[7] * i4), 1}};
    return true;
}

}  // namespace

bool Text::drawCachedGlyphs() {
    // Returns false only when batching is off, there are no drawers, or a batch shader is missing;
    // the caller then draws the drawers directly.
    if (!isBatchedDrawingOn() || !drawers) return false;
    if (!glyphCache) glyphCache = std::make_unique<GlyphCache>();
    GlyphCache& cache = *glyphCache;
    const Matrix3x3& m = *lGLBatch.getMatrix();
    const RGBAColor color = lGLBatch.getColor();
    // Colour and matrix are compared byte for byte.
    bool same = cache.valid && cache.layout == layoutGeneration &&
                std::memcmp(cache.matrix.m, m.m, sizeof m.m) == 0 &&
                std::memcmp(&cache.color, &color, sizeof color) == 0;

    // The drawers as they stand now; a texture is uploaded when it needs to
    // be, as the drawers would.
    size_t k = 0;
    for (int i = 0; i <= drawers->lastIndex(); ++i) {
        ImageMultiDrawer* d = drawers->objectAtIndex(i);
        if (!d || d->getNumberOfQuadsToDraw() == 0 || !d->getTexture()) continue;
        Texture2D* t = d->getTexture();
        if (t->name == Texture2D::kNoName || t->needsUpload) t->generateGLTexture(false);
        const int wanted = d->getNumberOfQuadsToDraw();
        // A negative count, or one above capacity, draws the full capacity.
        const int count = wanted < 0 || wanted > d->getCapacity() ? d->getCapacity() : wanted;
        if (same) {
            same = k < cache.runs.size() && cache.runs[k].drawer == d && cache.runs[k].version == d->getContentVersion() &&
                   cache.runs[k].count == count && cache.runs[k].texture == t->name;
        }
        ++k;
    }
    // Cached runs beyond the current drawers also force a rebuild.
    same = same && k == cache.runs.size();

    if (!same) {
        // The old state is kept so that a change of matrix alone, without changed glyphs, leaves
        // looks unchanged and a made picture usable.
        const bool hadGlyphs = cache.valid;
        const unsigned oldLayout = cache.layout;
        const RGBAColor oldColor = cache.color;
        std::vector<GlyphCache::Run> oldRuns;
        oldRuns.swap(cache.runs);
        cache.valid = false;
        cache.vertices.clear();
        for (int i = 0; i <= drawers->lastIndex(); ++i) {
            ImageMultiDrawer* d = drawers->objectAtIndex(i);
            if (!d || d->getNumberOfQuadsToDraw() == 0 || !d->getTexture()) continue;
            TexturedShader* shader = d->getShader() ? d->getShader() : TexturedShader::instance(false);
            TexturedShader* batchShader = quad_batch::batchShaderFor(shader);
            // The cache is left invalid here, so the next draw rebuilds it.
            if (!batchShader) return false;
            const int wanted = d->getNumberOfQuadsToDraw();
            const int count = wanted < 0 || wanted > d->getCapacity() ? d->getCapacity() : wanted;
            const size_t first = cache.vertices.size();
            cache.vertices.resize(first + size_t(count) * 4);
            BatchVertex* v = cache.vertices.data() + first;
            for (int q = 0; q < count; ++q, v += 4) quadVertices(m, d->vertexQuad(q), d->textureQuad(q), color, v);
            cache.runs.push_back(GlyphCache::Run{d, d->getContentVersion(), count, d->getTexture()->name, batchShader,
                                                 first});
        }
        bool looksSame = hadGlyphs && oldLayout == layoutGeneration &&
                         std::memcmp(&oldColor, &color, sizeof color) == 0 && oldRuns.size() == cache.runs.size();
        for (size_t r = 0; looksSame && r < oldRuns.size(); ++r) looksSame = oldRuns[r].sameGlyphs(cache.runs[r]);
        // A new looks value makes every older picture key differ.
        if (!looksSame) ++cache.looks;
        cache.valid = true;
        cache.layout = layoutGeneration;
        cache.matrix = m;
        cache.color = color;
    }

    if (drawPicture()) return true;
    queueGlyphs();
    return true;
}

void Text::queueGlyphs() {
    const GlyphCache& cache = *glyphCache;
    // For example, 1000 quads with at most 256 per draw go out as 256, 256, 256 and 232.
    const int most = quad_batch::maxQuadsPerDraw();
    for (const GlyphCache::Run& run : cache.runs) {
        for (int done = 0; done < run.count;) {
            const int n = run.count - done < most ? run.count - done : most;
            BatchVertex* v = quad_batch::reserveQuads(run.batchShader, run.texture, n);
            std::memcpy(v, cache.vertices.data() + run.first + size_t(done) * 4, size_t(n) * 4 * sizeof(BatchVertex));
            quad_batch::commitQuads(n);
            done += n;
        }
    }
}

bool Text::drawPicture() {
    GlyphCache& cache = *glyphCache;
    // A picture is used only for texts with at least kPictureMinGlyphs placed quads, with
    // premultiplied blending on. Otherwise the steady-state tracking is reset.
    if (!drawsIntoTexture || placedQuads < kPictureMinGlyphs || !RenderTarget::premultipliedBlendingOn()) {
        cache.wantedValid = false;
        return false;
    }
    // Text units to window pixels.
    const Matrix3x3 toWindow = RenderTarget::logicToWindow();
    const Matrix3x3 w = cache.matrix * toWindow;
    GlyphCache::PictureKey key{cache.looks, {w.m[0], w.m[1], w.m[3], w.m[4]}, 0, 0};
    // The window offset in 1/256 pixel. For example, 10.3 pixels gives 2637, split into whole 10
    // and sub 77; -0.5 gives whole -1 and sub 128.
    const double fx = std::floor(double(w.m[6]) * 256.0 + 0.5), fy = std::floor(double(w.m[7]) * 256.0 + 0.5);
    // Offsets too large for long fall back to the glyphs, leaving the cache as it was.
    if (!(std::fabs(fx) < 1e15 && std::fabs(fy) < 1e15)) return false;
    const long wholeX = long(std::floor(fx / 256.0)), wholeY = long(std::floor(fy / 256.0));
    key.subX = long(fx) - wholeX * 256;
    key.subY = long(fy) - wholeY * 256;

    const bool ready = cache.pictureValid && cache.holdsPicture() && cache.pictureKey == key;
    if (!ready) {
        // A picture is made only when the same key was wanted in the previous draw. The first draw
        // of a new look, or a failed makePicture, queues glyphs instead.
        const bool steady = cache.wantedValid && cache.wanted == key;
        cache.wanted = key;
        cache.wantedValid = true;
        cache.pictureValid = false;
        if (!steady || !makePicture(toWindow)) return false;
        cache.pictureKey = key;
        cache.pictureValid = true;
        cache.pictureX = wholeX;
        cache.pictureY = wholeY;
    }
    cache.wanted = key;
    cache.wantedValid = true;

    // The picture's pixels over the same window pixels the glyphs would
    // cover, moved by the whole pixels the text moved since.
    Matrix3x3 toLogic;
    if (!invertAffine(toWindow, toLogic)) return false;
    // Whole-pixel moves since the picture was made shift it exactly; any sub-pixel change alters
    // the key instead.
    const float left = float(cache.pictureLeft + (wholeX - cache.pictureX));
    const float bottom = float(cache.pictureBottom + (wholeY - cache.pictureY));
    const float right = left + float(cache.pictureWidth), top = bottom + float(cache.pictureHeight);
    // Texture coordinates left, bottom, right, top (bottom row first, as GL
    // keeps a texture).
    float uv[4] = {0, 0, 1, 1};
    if (cache.inAtlas) PictureAtlas::textureCoordinates(cache.slot, uv);
    BatchVertex corners[4];
    // Corners go back to logic units for the batch. The colour was already baked into the
    // picture's pixels.
    quadVertices(toLogic, Quad2D{{left, top}, {right, top}, {left, bottom}, {right, bottom}},
                 Quad2D{{uv[0], uv[3]}, {uv[2], uv[3]}, {uv[0], uv[1]}, {uv[2], uv[1]}}, solidOpaqueRGBA, corners);
    const unsigned texture = cache.inAtlas ? PictureAtlas::textureName(cache.slot) : cache.picture.textureName();
    quad_batch::queue(quad_batch::batchShaderFor(TexturedShader::instance(false)), texture, corners);
    return true;
}

bool Text::makePicture(const Matrix3x3& toWindow) {
    GlyphCache& cache = *glyphCache;
    // Fails when there are no vertices, or when the text's window-pixel box reaches the largest
    // render target side.
    if (cache.vertices.empty()) return false;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const BatchVertex& v : cache.vertices) {
        const Vector p = toWindow.transformPoint(Vector{v.x, v.y});
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (!(maxX - minX < float(RenderTarget::maxSide()) && maxY - minY < float(RenderTarget::maxSide()))) return false;
    const int left = int(std::floor(minX)), bottom = int(std::floor(minY));
    // The box is widened to whole pixels.
    const int width = int(std::ceil(maxX)) - left, height = int(std::ceil(maxY)) - bottom;
    // The room of the last picture is reused when the size is the same.
    const bool sameRoom = cache.inAtlas && PictureAtlas::holds(cache.slot) && cache.slot.width == width &&
                          cache.slot.height == height;
    // If no atlas slot can be reserved or begun, the text's own target is used.
    cache.inAtlas = sameRoom || PictureAtlas::reserve(cache.slot, width, height);
    if (cache.inAtlas) {
        if (!PictureAtlas::begin(cache.slot)) {
            PictureAtlas::giveBack(cache.slot);
            cache.inAtlas = false;
        }
    }
    if (!cache.inAtlas && !cache.picture.begin(width, height)) return false;
    // Window pixels to the target's clip space.
    const Matrix3x3 toTarget{{2.0f / float(width), 0, 0,  //
                              0, 2.0f / float(height), 0,  //
                              -1 - 2.0f * float(left) / float(width), -1 - 2.0f * float(bottom) / float(height), 1}};
    const Matrix3x3 frameProjection = lGLBatch.projection();
    // The cached logic-unit vertices pass through toWindow and then toTarget. The frame's
    // projection is put back after the picture ends.
    lGLBatch.setProjection(toWindow * toTarget);
    queueGlyphs();
    if (cache.inAtlas) {
        PictureAtlas::end(cache.slot);
    } else {
        cache.picture.end();
    }
    lGLBatch.setProjection(frameProjection);
    cache.pictureWidth = width;
    cache.pictureHeight = height;
    cache.pictureLeft = left;
    cache.pictureBottom = bottom;
    return true;
}

Text::Text() = default;
Text::~Text() = default;

void Text::dealloc() {
    // The cache goes first, which returns its atlas slot, and the font is told before its pointer
    // is dropped.
    glyphCache.reset();
    if (font) font->notifyTextDeleted(this);
    // Let go of the string, font and layout before the element's own teardown.
    string = nullptr;
    font = nullptr;
    lines = nullptr;
    drawers = nullptr;
    BaseElement::dealloc();
}
