#pragma once
// TrueType and OpenType faces through FreeType.
//
// FTLibrary: the FreeType library handle all faces share; at most one lives
// at a time and it lives while some face retains it.
// FTFont: one face opened from font bytes in memory (the bytes are kept
// alive with it), sized so that horizontal metrics come in 1/64 pixel
// while shapes stay normal. A face that fails to open or set up leaves no
// face: every query then answers 0 and loadGlyph a 1 x 1 placeholder.
// FontTTF: a Font over a face of a font-file resource, rendering glyphs
// into the shared atlas. It stores its parameters when made (resource
// loader thread) and opens the face on the first query (main thread).

#include <cstdint>
#include <memory>
#include <set>

#include "ios/LData.h"
#include "visual/fonts/Font.h"

class LString;

struct FT_LibraryRec_;
struct FT_FaceRec_;

class FTLibrary : public LObject {
public:
    const char* className() const override { return "FTLibrary"; }

    // The living library, or a new autoreleased one; null when FreeType
    // cannot start.
    static FTLibrary* library();
    // The living library or null (tests).
    static FTLibrary* current();
    void dealloc() override;

    FT_LibraryRec_* handle() const { return handle_; }

private:
    FT_LibraryRec_* handle_;
};

class FTFont : public LObject {
public:
    // Font files above this many bytes are refused.
    static constexpr int kMaxFontBytes = 64 << 20;
    // Pixel sizes are kept within [1, kMaxPixelSize] (the horizontal
    // resolution of 64 x 72 dpi multiplies the face's x ppem by 64, which
    // must stay below 65536).
    static constexpr float kMaxPixelSize = 512.0f;

    const char* className() const override { return "FTFont"; }

    static FTFont* allocAndAutorelease();
    // Opens face faceIndex of the bytes at sizePixels. Returns this even
    // when the face could not be opened (hasFace() tells). The bytes must
    // not change while the face lives.
    FTFont* initWithData(const LString* name, LData* data, float sizePixels, int faceIndex);
    using LObject::init;
    // Whether face faceIndex of the bytes can draw text at sizePixels: it
    // opens, has a Unicode character map, can be sized, maps at least one
    // character, and every glyph its character map reaches loads. Uses a
    // FreeType library of its own, so any thread may call it (the resource
    // loader checks font files with it while the main thread draws).
    static bool isUsableFace(const LData* data, int faceIndex, float sizePixels);
    void dealloc() override;

    bool hasFace() const { return face_ != nullptr; }
    // Pixels; 0 without a face.
    float getAscender() const;
    float getDescender() const;
    float getLineHeight() const;
    // 0 without a face or when the face has no glyph for the symbol.
    unsigned getGlyphIndexForUnicodeSymbol(unsigned symbol) const;
    // Unfitted kerning of two glyph indices, in logic units at texture
    // scale s (pixels / s); 0 without a face.
    float getKerning(unsigned left, unsigned right, float scale) const;
    // Loads (and with render true rasterises) a glyph; false on failure,
    // with the 1 x 1 placeholder as the last glyph.
    bool loadGlyph(unsigned index, bool render);

    // The last loaded glyph.
    float advance;  // pixels
    int bitmapLeft, bitmapTop;
    int bitmapWidth, bitmapRows;
    const uint8_t* bitmapBuffer;
    int bitmapPitch;

private:
    bool postInit(float sizePixels);
    void resetGlyph();

    // Released after the face, which reads from the data and belongs to
    // the library.
    utility::shared<FTLibrary> library_;
    utility::shared<LData> data_;
    FT_FaceRec_* face_;
    uint8_t placeholder_;
    std::unique_ptr<uint8_t[]> converted_;  // 8-bit copy of a 1-bit glyph bitmap, or null
};

class FontTTF : public Font {
public:
    const char* className() const override { return "FontTTF"; }

    static FontTTF* allocAndAutorelease();
    // Stores the parameters; every character of excluded (may be null) is
    // never drawn by this font.
    FontTTF* init(int resourceId, float size, LString* excluded, int faceIndex);
    using LObject::init;
    void dealloc() override;

    // Margins around each glyph bitmap in logic units (texels once the face
    // is open).
    void setBitmapOffsets(int left, int top, int right, int bottom);
    // Spacing added after every character.
    void setCharOffset(float v) { charOffset_ = v; }
    float getCharOffsetValue() const { return charOffset_; }

    bool canDraw(char32_t c) override;
    Glyph getGlyphForChar(char32_t c) override;
    float fontHeight() override;
    float getCharOffset(char32_t first, char32_t second) override;
    float getLineOffset() override;
    float getAscender() override;
    void setExtraAscender(float extra) override;

    float getDescender();
    float getLineHeight();
    // The face, opening it when needed (null when the font has no data).
    FTFont* face();
    bool isExcluded(char32_t c) const { return excluded_.count(c) != 0; }

    // Where font bytes come from: by default the current resource manager's
    // resource resourceId (an LData). Tests and tools may provide bytes
    // another way.
    using DataProvider = LData* (*)(int resourceId);
    static void setDataProvider(DataProvider provider);

private:
    void openFace();

    utility::shared<FTFont> ftFont_;  // made on first need
    bool faceTried_;
    float lineHeight_, ascender_, descender_;
    float scale_;
    float charOffset_;
    float extraAscender_;
    int resourceId_;
    float size_;
    int faceIndex_;
    std::set<char32_t> excluded_;
    GlyphMargins margins_;
};
