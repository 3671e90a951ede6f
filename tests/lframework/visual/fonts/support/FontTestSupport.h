#pragma once
// Helpers of the font tests: font files of the installed DejaVu family,
// a data provider serving font bytes by resource id, a scripted glyph font
// and a factory reset between tests.

#include <map>
#include <set>
#include <string>

#include "ios/LData.h"
#include "visual/fonts/Font.h"

namespace fonttest {

// Path of the installed font fontconfig picks for the family ("DejaVu
// Sans", "DejaVu Sans Mono", ...); empty when absent.
std::string fontPath(const std::string& family);
// The file's bytes (autoreleased), null when unreadable.
LData* fileData(const std::string& path);

// Serves FontTTF's font bytes from a table of resource id -> bytes.
class FontFiles {
public:
    FontFiles();
    ~FontFiles();
    void set(int resourceId, LData* data);

private:
    static LData* provide(int resourceId);
};

// Sets the factory's scale and page side for pages opened from now on.
void setAtlasScale(float scale, int side = 512);

// A glyph font whose answers are set by the test. Each glyph gets a region
// of advance x height texels on a factory page, filled with coverage 255.
class ScriptedFont : public Font {
public:
    static ScriptedFont* make(std::set<char32_t> chars, float ascender, float height, float lineOffset,
                              float advance = 10.0f);

    bool canDraw(char32_t c) override { return chars.count(c) != 0; }
    Glyph getGlyphForChar(char32_t c) override;
    float fontHeight() override { return height; }
    float getCharOffset(char32_t first, char32_t second) override;
    float getLineOffset() override { return lineOffset; }
    float getAscender() override { return ascender; }
    void setExtraAscender(float extra) override {
        extraAscender = extra;
        ++extraAscenderCalls;
    }

    std::set<char32_t> chars;
    float ascender = 0, height = 0, lineOffset = 0, advance = 10;
    float extraAscender = 0;
    int extraAscenderCalls = 0;
    int glyphCalls = 0;
    std::map<std::pair<char32_t, char32_t>, float> kerning;
    std::vector<std::pair<char32_t, char32_t>> offsetCalls;
};

}  // namespace fonttest
