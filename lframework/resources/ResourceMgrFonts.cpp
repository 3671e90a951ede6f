// Font resources: bitmap fonts and font collections.

#include <cmath>

#include "resources/ResourceMgr.h"
#include "gfx/Texture2D.h"
#include "ios/LDictionary.h"
#include "ios/LString.h"
#include "visual/fonts/CachedFont.h"
#include "visual/fonts/CompositeFont.h"
#include "visual/fonts/FontAdapter.h"
#include "visual/fonts/FontTTF.h"
#include "visual/fonts/PrerenderedFont.h"
#include "visual/fonts/ShadowFont.h"
#include "visual/fonts/SystemFont2.h"

namespace {

// "k1,v1,k2,v2,..." as a dictionary of string pairs; null when empty.
LDictionary* kerningDictionary(LString* text) {
    // Null or empty text means the font has no kerning table.
    if (!text || text->length() == 0) return nullptr;
    LArray<LString>* items = text->componentsSeparatedByString(LString::createWithUtf8(","));
    // At least one key/value pair is required; a single item gives no table.
    if (!items || items->count() < 2) return nullptr;
    LDictionary* dict = LDictionary::create();
    // Items are taken in pairs, and a trailing odd item is dropped. For example, "a,1,b" gives
    // only a→1.
    for (int i = 0; i + 1 < items->count(); i += 2) {
        LString* key = items->objectAtIndex(i);
        LString* value = items->objectAtIndex(i + 1);
        // Each value is stored under its key; a pair with a null item is skipped.
        if (key && value) dict->setObjectforKey(value, key);
    }
    return dict;
}
}  // namespace

LObject* ResourceMgr::loadVariableFontInfo(LString* path, const BitmapFontInfo* info, float sx, float sy, int id,
                                           bool uploadNow) {
    // The picture info is copied from the font info with no offsets or quad flags, so every quad
    // is loaded untrimmed and without flags.
    if (!path || !info) return nullptr;
    LDictionary* kerning = kerningDictionary(info->kerning);
    ImageInfo picture{};
    picture.pixelFormat = info->pixelFormat;
    picture.flags = info->flags;
    picture.scaleWithResolution = info->scaleWithResolution;
    picture.quadCount = info->quadCount;
    picture.quads = info->quads;
    picture.offsets = nullptr;
    picture.quadFlags = nullptr;
    // Anything other than a Texture2D, including a failed load, ends the font load with null.
    Texture2D* texture = dynamic_cast<Texture2D*>(loadTextureImageInfo(path, &picture, sx, sy, id, uploadNow));
    if (!texture) return nullptr;
    PrerenderedFont* font = new PrerenderedFont;
    if (!font->initWithVariableSizeCharscharMapFileKerning(info->characters, texture, kerning)) {
        font->release();
        return nullptr;
    }
    // Offsets are truncated toward zero (2.7 becomes 2, -1.5 becomes -1), while the space width is
    // kept as given.
    font->setCharOffsetLineOffsetSpaceWidth(std::trunc(info->charOffset), std::trunc(info->lineOffset),
                                            info->spaceWidth);
    // The font is made with new and handed back autoreleased.
    return LAutorelease(font);
}

LObject* ResourceMgr::loadTrueTypeFont(const TTFontInfo* info, bool) {
    if (!info) return nullptr;
    // Only shadowKind 2 turns the shadow on: bitmap offsets go on each face, and a ShadowFont
    // wraps the composite.
    const bool shadowed = info->shadowKind == 2;
    CompositeFont* composite = CompositeFont::create();
    composite->setExtraLineOffset(info->compositeValue);
    const TTFaceInfo* face = info->facesBegin;
    const TTFaceInfo* end = info->facesEnd;
    // Longer face ranges are cut to their first kMaxFontFaces entries. Null or reversed ranges
    // leave the loop below with nothing to do.
    if (face && end && end > face && end - face > kMaxFontFaces) end = face + kMaxFontFaces;
    for (; face && end && face < end; ++face) {
        FontTTF* ttf = FontTTF::allocAndAutorelease();
        // A face that fails to init is skipped rather than failing the whole font.
        if (!ttf->init(face->fontResourceId, face->size, face->name, face->param)) continue;
        ttf->setCharOffset(face->faceValue);
        if (shadowed) ttf->setBitmapOffsets(2, 2, info->shadowX, info->shadowY);
        composite->addFont(ttf);
    }
    // The system font is added after all TrueType faces.
    if (info->systemFontName) {
        SystemFont2* system = SystemFont2::allocAndAutorelease();
        if (system->init(info->systemFontName, info->systemFontSize)) {
            if (shadowed) system->setBitmapOffsets(2, 2, info->shadowX, info->shadowY);
            composite->addFont(system);
        }
    }
    Font* font = composite;
    if (shadowed) {
        ShadowFont* shadow = ShadowFont::allocAndAutorelease();
        // If the shadow fails to init, the plain composite is used instead.
        if (shadow->init(composite, info->shadowX, info->shadowY, info->shadowIntensity)) font = shadow;
    }
    CachedFont* cached = CachedFont::allocAndAutorelease();
    // A font that cannot be cached is no resource.
    if (!cached->init(font)) return nullptr;
    return FontAdapter::create(cached);
}

bool ResourceMgr::usableAsFontFile(int id, const LData* data) const {
    // Ids outside fontFaceUses_ have no recorded uses and are accepted. Otherwise every recorded
    // face index and size must be usable in data.
    if (id < 0 || size_t(id) >= fontFaceUses_.size()) return true;
    for (const FontFaceUse& use : fontFaceUses_[size_t(id)])
        if (!FTFont::isUsableFace(data, use.faceIndex, use.size)) return false;
    return true;
}
