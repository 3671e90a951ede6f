// TrueType and OpenType faces through FreeType.

#include "visual/fonts/FontTTF.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <new>

#include "ios/LData.h"
#include "ios/LString.h"
#include "visual/ResourceSource.h"
#include "visual/fonts/FontTexture2D.h"

// FTLibrary stores its handle as FT_Library; this checks that type has the size of a pointer to
// FreeType's library record.
static_assert(sizeof(FT_LibraryRec_*) == sizeof(FT_Library), "FreeType handle types");

namespace {
// Not retained here: library() hands out autoreleased objects and dealloc clears this, so a
// library() call after the last owner is gone makes a fresh one.
FTLibrary* gLibrary = nullptr;

// Default provider: the current ResourceSource's resource, or null when there is no source or the
// resource is not LData.
LData* resourceData(int resourceId) {
    ResourceSource* mgr = ResourceSource::current();
    if (!mgr) return nullptr;
    return dynamic_cast<LData*>(mgr->getResource(resourceId));
}

FontTTF::DataProvider gDataProvider = &resourceData;
}  // namespace

// ---------------------------------------------------------------------------

FTLibrary* FTLibrary::library() {
    // Returns the live shared library when there is one; otherwise FreeType is initialised anew.
    if (gLibrary) return gLibrary;
    FTLibrary* lib = new FTLibrary;
    FT_Library handle = nullptr;
    // On init failure the object is released and null returned, and gLibrary stays null.
    if (FT_Init_FreeType(&handle) != 0 || !handle) {
        lib->release();
        return nullptr;
    }
    lib->handle_ = handle;
    gLibrary = lib;
    return LAutorelease(lib);
}

FTLibrary* FTLibrary::current() { return gLibrary; }

void FTLibrary::dealloc() {
    // Only the registered library clears the global.
    if (gLibrary == this) gLibrary = nullptr;
    if (handle_) FT_Done_FreeType(handle_);
    handle_ = nullptr;
    LObject::dealloc();
}

// ---------------------------------------------------------------------------

FTFont* FTFont::allocAndAutorelease() { return LAutorelease(new FTFont); }

FTFont* FTFont::initWithData(const LString*, LData* data, float sizePixels, int faceIndex) {
    if (!LObject::init()) return nullptr;
    // resetGlyph runs first, so the glyph fields point at the placeholder even if no face opens.
    resetGlyph();
    FTLibrary* lib = FTLibrary::library();
    if (lib) library_ = lib;
    if (data) data_ = data;
    // Font files are outside data: a bounded size and a plain face index
    // (the upper bits select named instances, which are not used).
    if (!library_ || !data_ || data_->length() <= 0 || data_->length() > kMaxFontBytes || faceIndex < 0 ||
        faceIndex > 0xFFFF)
        return this;
    FT_Face face = nullptr;
    // The memory face reads data_ in place, which is why data_ is held for as long as the face
    // lives.
    if (FT_New_Memory_Face(library_->handle(), data_->bytes(), FT_Long(data_->length()), FT_Long(faceIndex), &face) !=
            0 ||
        !face)
        return this;
    face_ = face;
    // postInit may close the face again, when there is no Unicode map or the size is refused.
    postInit(sizePixels);
    return this;
}

// The data is opened in a private FreeType library that is closed before returning, so this check
// shares no state with gLibrary.
bool FTFont::isUsableFace(const LData* data, int faceIndex, float sizePixels) {
    if (!data || !data->bytes() || data->length() <= 0 || data->length() > kMaxFontBytes || faceIndex < 0 ||
        faceIndex > 0xFFFF)
        return false;
    if (!std::isfinite(sizePixels)) sizePixels = 1.0f;
    // Non-finite sizes become 1, and the size is then clamped to 1..kMaxPixelSize, the same rule
    // postInit applies.
    sizePixels = std::clamp(sizePixels, 1.0f, kMaxPixelSize);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0 || !library) return false;
    bool usable = false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data->bytes(), FT_Long(data->length()), FT_Long(faceIndex), &face) == 0 && face) {
        // The char size is 26.6 fixed point: 12 px gives 768. At 72 dpi, points equal pixels.
        usable = face->num_glyphs > 0 && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 &&
                 FT_Set_Char_Size(face, FT_F26Dot6(sizePixels * 64.0f), 0, 72, 72) == 0 && face->size &&
                 face->size->metrics.height > 0;
        // The glyphs text can reach: a face cut short or overwritten in its
        // outlines opens, but fails here.
        FT_UInt glyph = 0;
        int mapped = 0;
        // Visits every character in the Unicode map; the first glyph that fails to load sets
        // usable false and ends the walk.
        for (FT_ULong c = usable ? FT_Get_First_Char(face, &glyph) : 0; usable && glyph != 0;
             c = FT_Get_Next_Char(face, c, &glyph)) {
            ++mapped;
            usable = FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) == 0;
        }
        // A face that maps no character at all is refused as well.
        usable = usable && mapped > 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return usable;
}

bool FTFont::postInit(float sizePixels) {
    if (!std::isfinite(sizePixels)) sizePixels = 1.0f;
    sizePixels = std::clamp(sizePixels, 1.0f, kMaxPixelSize);
    // Example: 12 px gives 768 in 26.6. The horizontal resolution 4608 is 64 times 72.
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Char_Size(face_, FT_F26Dot6(sizePixels * 64.0f), 0, 4608, 72) != 0) {
        // A face that cannot be set up is closed here, so a null face_ marks the font as unusable.
        FT_Done_Face(face_);
        face_ = nullptr;
        return false;
    }
    // Horizontal resolution 64 x 72 with a 1/64 horizontal transform: shapes
    // stay normal while horizontal metrics come in 1/64 pixel.
    FT_Matrix m;
    // 0x400 is 1/64 in 16.16 fixed point, and 0x10000 is 1.
    m.xx = 0x400;
    m.xy = 0;
    m.yx = 0;
    m.yy = 0x10000;
    FT_Set_Transform(face_, &m, nullptr);
    return true;
}

void FTFont::dealloc() {
    // The face is closed before data_ is released, because the face reads from that memory.
    if (face_) FT_Done_Face(face_);
    face_ = nullptr;
    converted_.reset();
    data_ = nullptr;
    library_ = nullptr;
    LObject::dealloc();
}

// Vertical size metrics are 26.6 fixed point, hence the division by 64.
float FTFont::getAscender() const { return face_ ? float(face_->size->metrics.ascender) / 64.0f : 0.0f; }
float FTFont::getDescender() const { return face_ ? float(face_->size->metrics.descender) / 64.0f : 0.0f; }
float FTFont::getLineHeight() const { return face_ ? float(face_->size->metrics.height) / 64.0f : 0.0f; }

unsigned FTFont::getGlyphIndexForUnicodeSymbol(unsigned symbol) const {
    if (!face_) return 0;
    // Glyph index 0 means the face has no glyph for the symbol.
    return unsigned(FT_Get_Char_Index(face_, FT_ULong(symbol)));
}

float FTFont::getKerning(unsigned left, unsigned right, float scale) const {
    // The test !(scale > 0) also rejects NaN.
    if (!face_ || !(scale > 0.0f)) return 0.0f;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face_, left, right, FT_KERNING_UNFITTED, &delta) != 0) return 0.0f;
    // Unfitted kerning is in 26.6 at 64 times the horizontal resolution, so dividing by 64 twice
    // gives pixels, and dividing by scale gives logic units. Example: delta.x -8192 at scale 2
    // gives -1.
    return float(delta.x) / (4096.0f * scale);
}

void FTFont::resetGlyph() {
    advance = 0.0f;
    bitmapLeft = bitmapTop = 0;
    // A 1x1 zero bitmap, so callers always have a valid buffer, even for failed or empty glyphs.
    bitmapWidth = bitmapRows = 1;
    placeholder_ = 0;
    bitmapBuffer = &placeholder_;
    bitmapPitch = 1;
}

bool FTFont::loadGlyph(unsigned index, bool render) {
    resetGlyph();
    if (!face_) return false;
    // The advance comes from this unhinted load; with render set, the glyph is loaded again,
    // hinted, for the bitmap.
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) return false;
    // The 1/64 transform brings the advance back to plain pixels in 26.6.
    advance = float(face_->glyph->advance.x) / 64.0f;
    if (render && FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0 || !bm.buffer) return true;  // empty (a space): the placeholder
    const int w = int(bm.width), h = int(bm.rows);
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    // Rows from the top: a negative pitch stores them bottom-up.
    auto rowAt = [&](int y) { return bm.buffer + size_t(bm.pitch < 0 ? h - 1 - y : y) * size_t(pitch); };
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays == 256 && bm.pitch > 0) {
        // No copy is made: this buffer belongs to the glyph slot and stays valid only until the
        // face loads another glyph.
        bitmapBuffer = bm.buffer;
        bitmapPitch = bm.pitch;
    } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Faces with embedded 1-bit bitmaps, or other gray depths: an 8-bit copy.
        converted_.reset(new (std::nothrow) uint8_t[size_t(w) * size_t(h)]);
        // If the allocation fails, the placeholder stays and the call still reports success.
        if (!converted_) return true;
        const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
        const int grays = bm.num_grays > 1 ? bm.num_grays : 256;
        for (int y = 0; y < h; ++y) {
            const uint8_t* in = rowAt(y);
            uint8_t* out = converted_.get() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                if (mono)
                    out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else
                    out[x] = uint8_t(std::min(255, int(in[x]) * 255 / (grays - 1)));
            }
        }
        bitmapBuffer = converted_.get();
        bitmapPitch = w;
    } else {
        // Colour bitmaps and other modes carry no coverage we can use.
        return true;
    }
    // The slot's left bearing and its top above the baseline, in pixels.
    bitmapLeft = slot->bitmap_left;
    bitmapTop = slot->bitmap_top;
    bitmapWidth = w;
    bitmapRows = h;
    return true;
}

// ---------------------------------------------------------------------------

FontTTF* FontTTF::allocAndAutorelease() { return LAutorelease(new FontTTF); }

// A null provider restores the default.
void FontTTF::setDataProvider(DataProvider provider) { gDataProvider = provider ? provider : &resourceData; }

// Nothing is opened here; the face opens lazily on the first query, so construction only stores
// parameters.
FontTTF* FontTTF::init(int resourceId, float size, LString* excluded, int faceIndex) {
    if (!Font::init()) return nullptr;
    resourceId_ = resourceId;
    size_ = size;
    faceIndex_ = faceIndex;
    if (excluded)
        for (char32_t c : excluded->asUtf32()) excluded_.insert(c);
    return this;
}

void FontTTF::dealloc() {
    ftFont_ = nullptr;
    Font::dealloc();
}

void FontTTF::setBitmapOffsets(int left, int top, int right, int bottom) {
    // Before the face opens the scale is 1; openFace rescales with the real scale, so offsets set
    // before or after opening end up the same.
    margins_.set(left, top, right, bottom, faceTried_ ? scale_ : 1.0f);
}

void FontTTF::openFace() {
    // Only one attempt is made: a failed open is not retried, and size_ is scaled only once.
    if (faceTried_) return;
    faceTried_ = true;
    scale_ = FontTextureFactory::instance()->getScale();
    LData* data = gDataProvider(resourceId_);
    LString* name = nullptr;
    if (ResourceSource* mgr = ResourceSource::current()) name = mgr->getPathFromResourceID(resourceId_);
    // size_ becomes texture pixels, and the metrics below are divided by scale_ back to logic
    // units.
    size_ = size_ * scale_;
    utility::shared<FTFont> f;
    f.adopt(new FTFont);
    if (data && f->initWithData(name, data, size_, faceIndex_)) ftFont_ = f;
    if (ftFont_) {
        lineHeight_ = ftFont_->getLineHeight() / scale_;
        ascender_ = ftFont_->getAscender() / scale_;
        descender_ = ftFont_->getDescender() / scale_;
    }
    margins_.rescale(scale_);
}

FTFont* FontTTF::face() {
    openFace();
    return ftFont_.get();
}

bool FontTTF::canDraw(char32_t c) {
    // Excluded characters are refused before the face is even opened.
    if (isExcluded(c)) return false;
    FTFont* f = face();
    return f && f->getGlyphIndexForUnicodeSymbol(unsigned(c)) != 0;
}

Font::Glyph FontTTF::getGlyphForChar(char32_t c) {
    FTFont* f = face();
    if (!f) return Glyph{nullptr, -1, 0.0f};
    f->loadGlyph(f->getGlyphIndexForUnicodeSymbol(unsigned(c)), true);
    int w = f->bitmapWidth, rows = f->bitmapRows;
    const uint8_t* buffer = f->bitmapBuffer;
    int pitch = f->bitmapPitch;
    static const uint8_t kEmpty = 0;
    // A bitmap with width or rows below 1 is replaced by a 1x1 empty one, so the atlas still gets
    // a slot.
    if (w < 1 || rows < 1) {
        w = rows = 1;
        buffer = &kEmpty;
        pitch = 1;
    }
    const int offsetX = f->bitmapLeft - margins_.left;
    // Example: scale 2, ascender 10, extra 0, bitmapTop 15 and top margin 1 give 20 - 15 - 1 = 4
    // texels from the line top to the slot.
    const int offsetY = int(scale_ * (ascender_ + extraAscender_) - float(f->bitmapTop)) - margins_.top;
    FontTextureFactory::GlyphSlot slot =
        FontTextureFactory::instance()->addGlyph(offsetX, offsetY, w + margins_.horizontal, rows + margins_.vertical);
    // With quad -1 (no room) nothing is blitted, but the glyph still reports its advance.
    if (slot.quad >= 0)
        slot.texture->blitToRegion(slot.quad, margins_.left, margins_.top, w, rows, buffer, (unsigned long)pitch, 0,
                                   1.0f);
    return Glyph{slot.texture, slot.quad, f->advance / scale_};
}

float FontTTF::getAscender() {
    openFace();
    return ascender_;
}

float FontTTF::getDescender() {
    openFace();
    return descender_;
}

float FontTTF::getLineHeight() {
    openFace();
    return lineHeight_;
}

float FontTTF::fontHeight() {
    openFace();
    // The descender is negative, so ascender 10 and descender -3 give a height of 13.
    return ascender_ - descender_;
}

float FontTTF::getLineOffset() {
    openFace();
    // Example: line height 14, ascender 10, descender -3 give 14 - 13 = 1.
    return lineHeight_ - (ascender_ - descender_);
}

float FontTTF::getCharOffset(char32_t first, char32_t second) {
    FTFont* f = face();
    float offset = charOffset_;
    if (!f) return offset;
    const unsigned a = f->getGlyphIndexForUnicodeSymbol(unsigned(first));
    const unsigned b = f->getGlyphIndexForUnicodeSymbol(unsigned(second));
    // charOffset_ is always added; kerning is added only when both characters map to glyphs.
    if (a != 0 && b != 0) offset += f->getKerning(a, b, scale_);
    return offset;
}

// Only glyphs rendered afterwards are placed with the new extra.
void FontTTF::setExtraAscender(float extra) { extraAscender_ = extra; }
