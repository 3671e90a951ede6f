// Bitmap fonts over one atlas texture.

#include "visual/fonts/PrerenderedFont.h"

#include <algorithm>

#include "gfx/Texture2D.h"
#include "ios/LDictionary.h"
#include "ios/LString.h"
#include "visual/images/Image.h"

namespace {
// The three code points taken as spaces: canDraw accepts them with no quad, and getCharWidth gives
// them spaceWidth.
bool isSpace(char32_t c) { return c == U' ' || c == U'\u00A0' || c == U'\u2006'; }

// Ascending code points (the difference of the two, as a sort predicate).
int cmp(char32_t a, char32_t b) { return a < b ? -1 : (a == b ? 0 : 1); }
}  // namespace

PrerenderedFont* PrerenderedFont::allocAndAutorelease() { return LAutorelease(new PrerenderedFont); }

PrerenderedFont* PrerenderedFont::initWithVariableSizeCharscharMapFileKerning(LString* chars, Texture2D* texture,
                                                                             LDictionary* kerning) {
    // The base init runs only for a non-null texture; either failure returns null before any
    // member is set.
    if (!texture || !FontGeneric::init()) return nullptr;
    charmap_.adopt(new Image);
    if (!charmap_->initWithTexture(texture)) {
        charmap_ = nullptr;
        return nullptr;
    }
    // A quad capacity of 0 or less makes N zero, so no character has a quad and canDraw accepts
    // only the three spaces.
    quadCount_ = texture->quadsCapacity > 0 ? texture->quadsCapacity : 0;
    height_ = texture->getQuadSize(0).y;
    // A null string becomes an empty copy, so chars_ is set whenever init succeeds.
    chars_.adopt(chars ? chars->copy() : LString::createWithUtf8("")->copy());
    // The first N code points, sorted for canDraw's binary search; a string
    // shorter than N leaves fewer.
    const std::u32string& text = chars_->asUtf32();
    const size_t n = std::min(text.size(), size_t(quadCount_));
    // For example, characters "CAB" over a two-quad texture give sorted_ {A, C}; B is never
    // drawable.
    sorted_.assign(text.begin(), text.begin() + long(n));
    std::sort(sorted_.begin(), sorted_.end(), [](char32_t a, char32_t b) { return cmp(a, b) < 0; });
    // An empty dictionary leaves kerning_ null, so getCharOffset falls back to charOffset.
    if (kerning && kerning->count() > 0) kerning_ = kerning;
    charOffset = 0.0f;
    lineOffset = 0.0f;
    return this;
}

void PrerenderedFont::setCharOffsetLineOffsetSpaceWidth(float co, float lo, float sw) {
    charOffset = co;
    lineOffset = lo;
    spaceWidth = sw;
}

void PrerenderedFont::dealloc() {
    chars_ = nullptr;
    kerning_ = nullptr;
    charmap_ = nullptr;
    FontGeneric::dealloc();
}

float PrerenderedFont::fontHeight() { return height_; }

bool PrerenderedFont::canDraw(char32_t c) {
    if (isSpace(c)) return true;
    return std::binary_search(sorted_.begin(), sorted_.end(), c,
                              [](char32_t a, char32_t b) { return cmp(a, b) < 0; });
}

float PrerenderedFont::getCharWidth(char32_t c) {
    if (c == U'\n' || c == U'\r' || c == U'*') return 0.0f;
    if (isSpace(c)) return spaceWidth;
    const int quad = getCharQuad(c);
    // A character the font lacks is laid out and drawn as a space.
    if (quad < 0 || !charmap_ || !charmap_->texture) return spaceWidth;
    return charmap_->texture->getQuadSize(quad).x;
}

// Every character uses the one charmap, index 0.
int PrerenderedFont::getCharmapIndex(char32_t) { return 0; }

// A linear scan over the unsorted string, so a character listed twice maps to its first quad:
// "ABA" gives A quad 0.
int PrerenderedFont::getCharQuad(char32_t c) {
    if (!chars_) return -1;
    const std::u32string& text = chars_->asUtf32();
    const size_t n = std::min(text.size(), size_t(quadCount_));
    for (size_t i = 0; i < n; ++i)
        if (text[i] == c) return int(i);
    return -1;
}

float PrerenderedFont::getCharOffset(const char32_t* chars, int index, int count) {
    // The last character, a negative index or null chars get 0, not charOffset.
    if (!chars || index < 0 || index >= count - 1) return 0.0f;
    if (kerning_) {
        // The key is the pair chars[index], chars[index + 1]; a found key with no string value
        // gives 0.
        LString* key = LString::createWithUtf32(chars + index, 2);
        if (kerning_->findPair(key)) {
            LString* text = kerning_->stringForKey(key);
            return text ? float(text->intValue()) : 0.0f;
        }
    }
    return charOffset;
}

int PrerenderedFont::totalCharmaps() { return 1; }

Image* PrerenderedFont::getCharmap(int) { return charmap_.get(); }
