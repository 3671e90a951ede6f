/*
 * Test helpers that hand FontTTF its font bytes and stand in for a real glyph font. FontFiles
 * installs provide as FontTTF's data provider on construction and removes it on destruction; set
 * and provide share one process-wide map from resource id to retained bytes, which the destructor
 * releases and empties, so the table outlives any single FontFiles and must be filled through set
 * after the provider is installed. ScriptedFont answers every metric from fields the test sets,
 * logs kerning lookups, and counts glyph requests, allocating a fully inked region on the
 * factory's current page for each.
 */
#include "FontTestSupport.h"

#include <cmath>

#include "ios/LString.h"
#include "visual/fonts/FontTTF.h"
#include "visual/fonts/FontTexture2D.h"
#include "visual/fonts/linux/SystemFontLinux.h"

namespace fonttest {

namespace {
// A function-local static, so the map exists before the first FontFiles touches it; every
// FontFiles object shares this one table.
std::map<int, LData*>& table() {
    static std::map<int, LData*> t;
    return t;
}
}  // namespace

std::string fontPath(const std::string& family) {
    int index = 0;
    // The face index fontconfig reports is read into a local and dropped; callers get only the
    // path.
    std::string path = SystemFontLinux::findFontFile(family, &index);
    return path;
}

LData* fileData(const std::string& path) { return LData::dataWithContentsOfFile(LString::createFromStdString(path)); }

FontFiles::FontFiles() { FontTTF::setDataProvider(&FontFiles::provide); }

FontFiles::~FontFiles() {
    // Each stored pointer was retained by set, so it is released here before the table is cleared.
    for (auto& [id, data] : table()) LSafeRelease(data);
    table().clear();
    FontTTF::setDataProvider(nullptr);
}

void FontFiles::set(int resourceId, LData* data) {
    // operator[] creates a null slot for a new id; setting the same id again replaces the earlier
    // bytes through LAssignRetained.
    LData*& slot = table()[resourceId];
    LAssignRetained(slot, data);
}

LData* FontFiles::provide(int resourceId) {
    auto it = table().find(resourceId);
    // An id never set yields null instead of inserting an entry.
    return it == table().end() ? nullptr : it->second;
}

void setAtlasScale(float scale, int side) { FontTextureFactory::instance()->setScaleAndSide(scale, side); }

ScriptedFont* ScriptedFont::make(std::set<char32_t> chars, float ascender, float height, float lineOffset,
                                 float advance) {
    ScriptedFont* f = new ScriptedFont;
    f->chars = std::move(chars);
    f->ascender = ascender;
    f->height = height;
    f->lineOffset = lineOffset;
    f->advance = advance;
    return LAutorelease(f);
}

Font::Glyph ScriptedFont::getGlyphForChar(char32_t) {
    ++glyphCalls;
    FontTextureFactory* factory = FontTextureFactory::instance();
    // Sides follow the factory's current scale with a floor of one texel: advance 6 at scale 2
    // gives 12, height 12 at scale 0.05 gives int(0.6) = 0, raised to 1.
    const int w = std::max(1, int(advance * factory->getScale()));
    const int h = std::max(1, int(height * factory->getScale()));
    FontTextureFactory::GlyphSlot slot = factory->addGlyph(0, int(extraAscender), w, h);
    // A failed allocation leaves quad negative; no ink is written and the glyph goes back with
    // that quad for the caller to check.
    if (slot.quad >= 0) {
        std::vector<uint8_t> ink(size_t(w) * size_t(h), 255);
        slot.texture->blitToRegion(slot.quad, 0, 0, w, h, ink.data(), size_t(w), 0, 1.0f);
    }
    // The character is ignored, so every request allocates a new region; the advance returned is
    // the unscaled field.
    return Glyph{slot.texture, slot.quad, advance};
}

float ScriptedFont::getCharOffset(char32_t first, char32_t second) {
    offsetCalls.emplace_back(first, second);
    auto it = kerning.find({first, second});
    return it == kerning.end() ? 0.0f : it->second;
}

}  // namespace fonttest

// fontconfig leaks a few blocks while it parses the system's configuration
// files (inside FcInitLoadConfigAndFonts, unreachable afterwards); that is
// the library's own and not a fault of the code under test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
