// The raw texture container with continuation files. The first byte gives
// the number of continuation files (0-3); the rest is split evenly between
// the first file and its continuations, which are served from memory.
#include <cstdint>
#include <vector>

#include "gfx/image/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned pieces = data[0] % 4;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    const size_t part = bodySize / (pieces + 1);
    const size_t firstSize = bodySize - part * pieces;
    std::vector<unsigned char> first(body, body + firstSize);
    LImage::ContinuationReader more = [&](unsigned index, std::vector<unsigned char>& buffer, size_t maxBytes) {
        if (index == 0 || index > pieces) return false;
        const uint8_t* p = body + firstSize + part * (index - 1);
        size_t n = part < maxBytes ? part : maxBytes;
        buffer.insert(buffer.end(), p, p + n);
        return true;
    };
    LImage::Picture picture;
    LImage::LoadStatus status = LImage::decodeRaw(first.data(), first.size(), &more, picture);
    if (status == LImage::LoadStatus::Ok) {
        if (!picture.pixels || picture.dataSize == 0) __builtin_trap();
        volatile unsigned char last = picture.pixels[picture.dataSize - 1];
        (void)last;
    } else if (picture.pixels) {
        __builtin_trap();  // a refused picture keeps nothing
    }
    return 0;
}
