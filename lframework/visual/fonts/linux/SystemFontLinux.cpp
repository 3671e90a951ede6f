// The system font on Linux through fontconfig and FreeType.

#include "visual/fonts/linux/SystemFontLinux.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ios/LData.h"
#include "ios/LString.h"
#include "visual/fonts/FontTTF.h"
#include "visual/fonts/FontTexture2D.h"

std::unique_ptr<SystemFontImpl> createSystemFontImpl(LString* fontName, int size) {
    return std::make_unique<SystemFontLinux>(fontName, size);
}

// A null name becomes empty, which findFontFile resolves as sans-serif.
SystemFontLinux::SystemFontLinux(LString* fontName, int size)
    : name_(fontName ? fontName->asUtf8() : std::string()), size_(float(size)) {}

SystemFontLinux::~SystemFontLinux() = default;

std::string SystemFontLinux::findFontFile(const std::string& name, int* faceIndex) {
    if (faceIndex) *faceIndex = 0;
    if (!FcInit()) return std::string();
    // A name that is not a valid pattern falls back to the default face.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.empty() ? "sans-serif" : name.c_str()));
    if (!pattern) pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!pattern) return std::string();
    // Config and default substitutions must run on the pattern before FcFontMatch, so that the
    // match follows the system settings.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::string();
    std::string path;
    FcChar8* file = nullptr;
    // The file string belongs to match, so it is copied into path before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    int index = 0;
    // Only the low 16 bits of the index are kept; faceIndex stays 0 when the match carries no
    // index.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch && faceIndex) *faceIndex = index & 0xFFFF;
    FcPatternDestroy(match);
    return path;
}

bool SystemFontLinux::hasFace() const { return face_ && face_->hasFace(); }

void SystemFontLinux::prepare() {
    if (prepared_) return;
    // Set first, so a font that cannot be found or opened is looked for only once. Without a face
    // the metrics stay 0 and getGlyphForChar returns no glyph.
    prepared_ = true;
    scale_ = FontTextureFactory::instance()->getScale();
    int index = 0;
    path_ = findFontFile(name_, &index);
    LData* data = nullptr;
    struct stat st {};
    // Only a regular, non-empty file of at most kMaxFileBytes is read.
    if (!path_.empty() && ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        st.st_size <= kMaxFileBytes)
        data = LData::dataWithContentsOfFile(LString::createFromStdString(path_));
    if (data) {
        utility::shared<FTFont> face;
        face.adopt(new FTFont);
        if (face->initWithData(nullptr, data, size_ * scale_, index)) face_ = face;
    }
    if (hasFace()) {
        // The face was opened at size_ * scale_; its metrics are divided back by scale_ into logic
        // units.
        ascender = face_->getAscender() / scale_;
        descender = face_->getDescender() / scale_;
        lineHeight = face_->getLineHeight() / scale_;
    }
    margins_.rescale(scale_);
}

bool SystemFontLinux::canDraw(char32_t) { return true; }

void SystemFontLinux::setBitmapOffsets(int left, int top, int right, int bottom) {
    // Offsets given before prepare are stored with scale 1; prepare then rescales the margins by
    // the texture scale.
    margins_.set(left, top, right, bottom, prepared_ ? scale_ : 1.0f);
}

void SystemFontLinux::setExtraAscender(float extra) { extraAscender_ = extra; }

Font::Glyph SystemFontLinux::getGlyphForChar(char32_t c) {
    prepare();
    if (!hasFace()) return Font::Glyph{nullptr, -1, 0.0f};
    face_->loadGlyph(face_->getGlyphIndexForUnicodeSymbol(unsigned(c)), true);
    // The character's box: its advance by the font height, the baseline at
    // the ascender.
    const float ascenderPx = ascender * scale_;
    const float heightPx = (ascender - descender) * scale_;
    // The box width is the advance rounded up and its height is the ascender-to-descender span,
    // both clamped to [1, atlas side]. An advance of 13.2 gives w = 14, returned as 7 logic units
    // at scale 2.
    const int w = std::clamp(int(std::ceil(face_->advance)), 1, FontTextureFactory::instance()->getSide());
    const int h = std::clamp(int(std::ceil(heightPx)), 1, FontTextureFactory::instance()->getSide());
    std::vector<uint8_t> box(size_t(w) * size_t(h), 0);
    const int baseline = int(std::lround(ascenderPx));
    // The bitmap is placed against the rounded baseline. Ascender 12 at scale 2 puts the baseline
    // at row 24, so bitmapTop 20 starts the bitmap at row 4; rows and columns outside the box are
    // clipped.
    const int x0 = face_->bitmapLeft, y0 = baseline - face_->bitmapTop;
    if (face_->bitmapBuffer && face_->bitmapWidth > 0 && face_->bitmapRows > 0) {
        for (int y = std::max(0, -y0); y < face_->bitmapRows && y0 + y < h; ++y) {
            const uint8_t* in = face_->bitmapBuffer + size_t(y) * size_t(face_->bitmapPitch);
            uint8_t* out = box.data() + size_t(y0 + y) * size_t(w);
            for (int x = std::max(0, -x0); x < face_->bitmapWidth && x0 + x < w; ++x) out[x0 + x] = in[x];
        }
    }
    // The slot adds the margins around the box and carries the extra ascender in pixels. When the
    // atlas gives no quad (-1), nothing is blitted and the glyph still reports its advance.
    FontTextureFactory::GlyphSlot slot = FontTextureFactory::instance()->addGlyph(
        -margins_.left, int(scale_ * extraAscender_) - margins_.top, w + margins_.horizontal, h + margins_.vertical);
    if (slot.quad >= 0)
        slot.texture->blitToRegion(slot.quad, margins_.left, margins_.top, w, h, box.data(), size_t(w), 0, 1.0f);
    return Font::Glyph{slot.texture, slot.quad, float(w) / scale_};
}
