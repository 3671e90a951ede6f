#pragma once
// SystemFont2: a Font that draws with the platform's system font through
// a small platform interface, SystemFontImpl (Linux: fontconfig picks the
// face, FreeType rasterises it; see linux/SystemFontLinux.h). Each
// character becomes an alpha bitmap of its measured size, drawn from its
// top-left, copied into the shared atlas.

#include <memory>

#include "visual/fonts/Font.h"

class LString;

class SystemFontImpl {
public:
    virtual ~SystemFontImpl() = default;
    virtual bool canDraw(char32_t c) {
        (void)c;
        return false;
    }
    virtual Font::Glyph getGlyphForChar(char32_t c) {
        (void)c;
        return Font::Glyph{nullptr, -1, 0.0f};
    }
    virtual void setBitmapOffsets(int left, int top, int right, int bottom) = 0;
    virtual void setExtraAscender(float extra) = 0;
    // Makes sure the metrics below are known (a rasteriser may find and
    // open its face lazily, on the main thread).
    virtual void prepare() {}

    // Logic units.
    float lineHeight = 0.0f;
    float ascender = 0.0f;
    float descender = 0.0f;
};

// The platform rasteriser for a font name and size (logic units). It only
// stores them; the face is found and opened on the first query.
std::unique_ptr<SystemFontImpl> createSystemFontImpl(LString* fontName, int size);

class SystemFont2 : public Font {
public:
    const char* className() const override { return "SystemFont2"; }

    static SystemFont2* allocAndAutorelease();
    SystemFont2* init(LString* fontName, int size);
    using LObject::init;
    void dealloc() override;

    void setBitmapOffsets(int left, int top, int right, int bottom);

    bool canDraw(char32_t c) override;
    Glyph getGlyphForChar(char32_t c) override;
    float fontHeight() override;
    float getCharOffset(char32_t first, char32_t second) override;
    float getLineOffset() override;
    float getAscender() override;
    void setExtraAscender(float extra) override;

    SystemFontImpl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<SystemFontImpl> impl_;
    float charOffset_;      // stays 0
};
