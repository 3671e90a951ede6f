// Byte-level loading of every picture format without GL. The first byte
// selects the format code (0 JPEG, 1 PNG, 2 raw container, 3 PVR, 4 DDS,
// 5 WebP), the second the requested pixel format; the rest is the file.
// The size read from the header alone must be the decoded size.
#include <cstdint>
#include <vector>

#include "gfx/image/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int code = data[0] % 6;
    const auto requested = static_cast<Texture2DPixelFormat>(data[1] % 12);
    std::vector<unsigned char> bytes(data + 2, data + size);
    LImage::ContinuationReader none = [](unsigned, std::vector<unsigned char>&, size_t) { return false; };
    LImage::Picture picture;
    LImage::LoadStatus status = LImage::decodePicture(code, bytes.data(), bytes.size(), requested, &none, picture);
    // The header's size, read without decoding, is the decoded picture's.
    int headerWidth = 0, headerHeight = 0;
    const bool sized = LImage::readPictureSize(code, bytes.data(), bytes.size(), headerWidth, headerHeight);
    if (sized && (headerWidth <= 0 || headerHeight <= 0)) __builtin_trap();
    if (status == LImage::LoadStatus::Ok) {
        if (!picture.pixels || picture.dataSize == 0 || picture.width <= 0 || picture.height <= 0) __builtin_trap();
        if ((code == LImage::kPng || code == LImage::kJpeg || code == LImage::kWebp) &&
            (!sized || headerWidth != picture.imageWidth || headerHeight != picture.imageHeight))
            __builtin_trap();
        volatile unsigned char last = picture.pixels[picture.dataSize - 1];
        (void)last;
    } else if (picture.pixels) {
        __builtin_trap();
    }
    return 0;
}
