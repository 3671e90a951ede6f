#pragma once
// Pictures made at test time.

#include <string>

namespace lftest {

// A valid RGBA PNG of w x h transparent pixels, compressed row by row, so
// that a large one is made without holding its pixels (a hostile picture:
// 8192 x 8192 is about 260 KB that decode to 256 MB).
std::string makeLargePng(int w, int h);

}  // namespace lftest
