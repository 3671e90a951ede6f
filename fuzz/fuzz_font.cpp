// Font files are outside data: checks the input as the resource loader
// checks a font file, opens it as a TrueType face from memory (face 0 and,
// when the input is a collection, face 1), measures it and rasterises a
// few glyphs into the shared glyph atlas, with a shadow.
// The FreeType library and the atlas page being filled are kept from one
// input to the next, as in the game, so that a run costs the reading of the
// input and not a new library and a new (zeroed) atlas page.

#include <cstddef>
#include <cstdint>

#include "ios/LData.h"
#include "ios/LObject.h"
#include "visual/fonts/FontTTF.h"
#include "visual/fonts/FontTexture2D.h"
#include "visual/fonts/ShadowFont.h"

namespace {
LData* gInput = nullptr;
LData* provide(int) { return gInput; }
FontTexture2D* gPage = nullptr;

// Holds the page that the last glyph went to (the atlas opens a new one
// when it is full).
void keepPage(const Font::Glyph& glyph) {
    if (!glyph.texture || glyph.texture == gPage) return;
    glyph.texture->retain();
    if (gPage) gPage->release();
    gPage = glyph.texture;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (FTLibrary* library = FTLibrary::library()) library->retain();
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    FontTTF::setDataProvider(&provide);
    gInput = LData::dataWithBytes(data, int(size));
    for (int faceIndex = 0; faceIndex < 2; ++faceIndex) {
        // The check the resource loader makes of a font file.
        (void)FTFont::isUsableFace(gInput, faceIndex, faceIndex ? 9.5f : 24.0f);
        FontTTF* font = FontTTF::allocAndAutorelease()->init(1, faceIndex ? 9.5f : 24.0f, nullptr, faceIndex);
        font->setBitmapOffsets(2, 2, 3, 3);
        ShadowFont* shadow = ShadowFont::allocAndAutorelease()->init(font, 3, 3, 0.8f);
        (void)font->fontHeight();
        (void)font->getLineOffset();
        for (char32_t c : {U'A', U'V', U'g', U' ', U'\u00E9', U'\u0416', U'\U0001F600'}) {
            (void)font->canDraw(c);
            keepPage(shadow->getGlyphForChar(c));
            (void)font->getCharOffset(U'A', c);
        }
    }
    gInput = nullptr;
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
