#pragma once
// Pictures made at test time.

#include <cstdint>
#include <string>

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

}  // namespace lftest
