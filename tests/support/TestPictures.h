#pragma once
// Pictures made at test time.

#include <cstdint>
#include <string>
#include <vector>

namespace lftest {

// A valid RGBA PNG of w x h pixels of one colour.
std::string makePng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// A valid RGBA PNG of w x h transparent pixels, compressed row by row, so
// that a large one is made without holding its pixels (a hostile picture:
// 8192 x 8192 is about 260 KB that decode to 256 MB).
std::string makeLargePng(int w, int h);
// A PNG signature and IHDR chunk stating w x h, then the end: a header
// without a picture, enough for the checks that read headers only.
std::string makePngHeader(int w, int h);

// PNGs of w x h whose header is whole and right and whose body does not
// decode: the body cut short, garbage after the header, and image data
// that is not compressed data (in a chunk that is itself well formed).
// The colour makes each set's bytes its own.
struct DamagedPicture {
    const char* damage;
    std::string bytes;
};
std::vector<DamagedPicture> makeDamagedPngs(int w, int h, uint8_t r, uint8_t g, uint8_t b);

}  // namespace lftest
