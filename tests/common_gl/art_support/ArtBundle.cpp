/*
 * Reads atlas pictures back from the bundle folder and checks them against the resource catalogue.
 * The folder comes from LF_BUNDLE_DIR, which is pointed at this build's bundle when it is empty.
 * Atlas::load finds the catalogue entry and decodes its file into an RGBA picture, widening RGB
 * 565. It then checks that the picture and every quad fit the entry's design size; quad() and
 * straightRgba() read that decoded state afterwards. The file also holds the fixed list of element
 * trees and a count of drawn pixels.
 */
#include "ArtBundle.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "ios/LString.h"
#include "res_gen/Resources.h"

namespace lfart {

namespace {

// Callers must pass a valid resource and entry index, because neither is range-checked.
const ResEntry& entryOf(int resource, int entry) {
    initResourceCatalogue();
    return RES_DATA[resource].entries[entry];
}

}  // namespace

void useBuiltBundle() {
    const char* d = std::getenv("LF_BUNDLE_DIR");
    // The overwrite flag is used only when the variable is unset or empty, so a value the caller
    // set is kept.
    if (!d || !*d) setenv("LF_BUNDLE_DIR", LF_ART_BUNDLE_DIR, 1);
}

std::string bundleDir() {
    useBuiltBundle();
    return std::getenv("LF_BUNDLE_DIR");
}

std::string entryName(int resource, int entry) {
    const ResEntry& e = entryOf(resource, entry);
    return "resource " + std::to_string(resource) + " (" + (e.path ? e.path->asUtf8() : std::string("?")) + ")";
}

bool Atlas::load(int resource, int entry, std::string* error) {
    const ResEntry& e = entryOf(resource, entry);
    // info_ is assigned before validation, so after a failed load info() can still point at the
    // entry's data.
    info_ = static_cast<const ImageInfo*>(e.info);
    if (e.type != 0 || !info_ || !e.path) {
        *error = "not an atlas entry";
        return false;
    }
    const std::string path = bundleDir() + "/" + e.path->asUtf8();
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a missing file yields an empty vector and is reported as unreadable.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        *error = "cannot read " + path;
        return false;
    }
    LImage::ContinuationReader more = LImage::fileContinuations(path);
    LImage::LoadStatus s = LImage::decodeRaw(bytes.data(), bytes.size(), &more, picture_);
    if (s != LImage::LoadStatus::Ok || !picture_.pixels) {
        *error = path + ": " + LImage::describe(s);
        return false;
    }
    if (picture_.format == Texture2DPixelFormat::RGB565) {
        // Widened as the renderer samples it: opaque RGBA.
        const size_t n = size_t(picture_.width) * size_t(picture_.height);
        LImage::PixelBuffer rgba(LImage::allocatePixels(n * 4));
        for (size_t i = 0; i < n; ++i) {
            // Reads a little-endian 16-bit word with red in the top 5 bits, green in the middle 6
            // and blue in the low 5, each scaled to 0-255 with rounding. For example, red 16
            // becomes (16*255 + 15) / 31 = 132.
            const unsigned word = unsigned(picture_.pixels[2 * i]) | unsigned(picture_.pixels[2 * i + 1]) << 8;
            rgba[4 * i] = uint8_t(((word >> 11) * 255 + 15) / 31);
            rgba[4 * i + 1] = uint8_t((((word >> 5) & 63) * 255 + 31) / 63);
            rgba[4 * i + 2] = uint8_t(((word & 31) * 255 + 15) / 31);
            rgba[4 * i + 3] = 255;
        }
        picture_.pixels = std::move(rgba);
        // The size and format are updated along with the pixels, so the RGBA8888 check below
        // passes.
        picture_.dataSize = n * 4;
        picture_.format = Texture2DPixelFormat::RGBA8888;
    }
    if (picture_.format != Texture2DPixelFormat::RGBA8888) {
        *error = path + ": neither RGBA 8888 nor RGB 565";
        return false;
    }
    // The stored picture is cut to its quads; never beyond the design size.
    if (float(picture_.imageWidth) > info_->untrimmedWidth || float(picture_.imageHeight) > info_->untrimmedHeight) {
        *error = path + ": picture larger than the catalogue's design size";
        return false;
    }
    for (int q = 0; q < info_->quadCount; ++q) {
        const Rect r = quad(q);
        // Each quad, rounded outwards, must lie inside the stored picture's image size.
        if (r.x < 0 || r.y < 0 || r.x + r.w > picture_.imageWidth || r.y + r.h > picture_.imageHeight) {
            *error = path + ": quad " + std::to_string(q) + " lies outside the picture";
            return false;
        }
    }
    return true;
}

Rect Atlas::quad(int index) const {
    const float* q = info_->quads + 4 * index;
    // Rounds outwards. For example, x 10.5 with width 3.2 gives x0 10 and x1 ceil(13.7) = 14, a
    // width of 4.
    const int x0 = int(std::floor(q[0])), y0 = int(std::floor(q[1]));
    const int x1 = int(std::ceil(q[0] + q[2])), y1 = int(std::ceil(q[1] + q[3]));
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

std::vector<uint8_t> Atlas::straightRgba() const {
    std::vector<uint8_t> out(size_t(width()) * height() * 4);
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            const int a = alpha(x, y);
            uint8_t* o = &out[(size_t(y) * width() + x) * 4];
            // Undoes premultiplication and clamps at 255. For example, channel 64 at alpha 128
            // gives 127, and alpha 0 gives transparent black.
            for (int c = 0; c < 3; ++c) o[c] = uint8_t(a ? std::min(255, channel(x, y, c) * 255 / a) : 0);
            o[3] = uint8_t(a);
        }
    return out;
}

const std::vector<TreeInfo>& trees() {
    // bits: the timelines the game plays in a loop
    static const std::vector<TreeInfo> list = {
        {RES_FX_BUBBLE, "bubble", 5, 1u << FX_BUBBLE_BUBBLE_IDLE},
        {RES_FX_NIBBLO, "nibblo", 5, 1u << FX_NIBBLO_NIBBLO_IDLE},
        {RES_FX_SPIDER, "spider", 5, 1u << FX_SPIDER_SPIDER_IDLE},
        {RES_FX_PROMO_ARROW, "promo_arrow", 3, 0},
        {RES_FX_RESULT_SCREEN, "result_screen", 4, 1u << FX_RESULT_SCREEN_CHAR_IDLE},
        {RES_FX_REVIVE_NIBBLO, "revive_nibblo", 2, (1u << FX_REVIVE_NIBBLO_NIBBLO_1) | (1u << FX_REVIVE_NIBBLO_NIBBLO_2)},
        {RES_FX_FEVER_TIME, "fever_time", 1, 0},
        {RES_FX_SUPER_EAT_CANDY, "fx_super_candy", 1, 0},
        {RES_FX_TUTORIAL, "tutor", 1, 1u << FX_TUTORIAL_TAP},
        {RES_FX_BOX_PRESSED, "level_pressed", 1, 0},
        {RES_FX_BOX_LOCKED, "padlock", 1, 0},
    };
    return list;
}

int coveredPixels(const std::vector<uint8_t>& rgba) {
    int n = 0;
    // Counts pixels whose RGB sum exceeds 12 and ignores alpha; a trailing partial pixel is
    // skipped by the i + 3 bound.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += (rgba[i] + rgba[i + 1] + rgba[i + 2]) > 12;
    return n;
}

}  // namespace lfart
