// The program's PNG decoder on arbitrary bytes. The input is copied into an
// exact-size buffer so that any read past its end is reported.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/image/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PngDecoder decoder;  // reused, as the inflater is reset per decode
    std::vector<unsigned char> bytes(data, data + size);
    std::unique_ptr<PngImage> image = decoder.DecodeImage(bytes.data(), bytes.size());
    if (image) {
        // Touch every texel so that a short allocation would be seen.
        size_t n = size_t(image->width) * size_t(image->height) * 4;
        unsigned sum = 0;
        for (size_t i = 0; i < n; ++i) sum += image->texels[i];
        if (sum == 0xFFFFFFFFu) std::puts("");
    } else if (decoder.lastError() == PngDecoder::Error::None) {
        __builtin_trap();  // a failure must say why
    }
    if (size > 0 && std::memcmp(bytes.data(), data, size) != 0) __builtin_trap();  // the input is never written
    return 0;
}
