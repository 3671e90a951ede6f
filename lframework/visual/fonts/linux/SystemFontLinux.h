#pragma once
// The system font on Linux: fontconfig resolves the font name (a pattern
// such as "DejaVu Sans" or "Sans:bold"; an empty name means the default
// sans-serif face) to a font file, FreeType rasterises it. Each character
// becomes an alpha bitmap of its advance by the font height, with the
// character drawn from the top-left (baseline at the ascender), copied into
// the shared glyph atlas. The name is resolved and the face opened on the
// first query (main thread).

#include <string>

#include "visual/fonts/SystemFont2.h"

class FTFont;

class SystemFontLinux : public SystemFontImpl {
public:
    // Font files above this size are not read.
    static constexpr long long kMaxFileBytes = 64LL << 20;

    SystemFontLinux(LString* fontName, int size);
    ~SystemFontLinux() override;

    // The platform draws every character (missing ones as the face's
    // replacement shape).
    bool canDraw(char32_t c) override;
    Font::Glyph getGlyphForChar(char32_t c) override;
    void setBitmapOffsets(int left, int top, int right, int bottom) override;
    void setExtraAscender(float extra) override;
    void prepare() override;

    // The font file and face index fontconfig picks for a name; empty when
    // nothing matches.
    static std::string findFontFile(const std::string& name, int* faceIndex);

    const std::string& filePath() const { return path_; }
    bool hasFace() const;

private:
    std::string name_;
    float size_;
    bool prepared_ = false;
    float scale_ = 1.0f;
    float extraAscender_ = 0.0f;
    GlyphMargins margins_;
    std::string path_;
    utility::shared<FTFont> face_;
};
