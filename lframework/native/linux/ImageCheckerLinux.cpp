// A light check of the header that the picture decoders need, not a
// decode (isImage, which decodes, lives with the decoders in
// gfx/image/ImageCheckerDecode.cpp).
#include <cstring>

#include "native/ImageChecker.h"

namespace LNative {

namespace {

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

bool pngHeaderOk(const uint8_t* h, size_t n) {
    static const uint8_t kSig[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // Signature, then the IHDR chunk: length 13, type, width, height,
    // bit depth, colour type, ... (33 bytes with its CRC).
    if (n < 33 || std::memcmp(h, kSig, 8) != 0) return false;
    if (be32(h + 8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    uint32_t w = be32(h + 16), hgt = be32(h + 20);
    return w > 0 && hgt > 0 && w <= 0x7fffffffu && hgt <= 0x7fffffffu;
}

bool jpegHeaderOk(const uint8_t* h, size_t n) { return n >= 4 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF; }

bool webpHeaderOk(const uint8_t* h, size_t n, uint64_t total) {
    if (n < 16) return false;
    uint64_t riffSize = le32(h + 4);
    // The RIFF size counts everything after its own field; it must hold
    // "WEBP" and one chunk header and must not run past the bytes we have.
    if (riffSize < 12 || riffSize + 8 > total) return false;
    return std::memcmp(h + 12, "VP8 ", 4) == 0 || std::memcmp(h + 12, "VP8L", 4) == 0 ||
           std::memcmp(h + 12, "VP8X", 4) == 0;
}

}  // namespace

bool ImageChecker::isImageHeader(const uint8_t* header, size_t headerLength, uint64_t totalSize) {
    if (!header || headerLength == 0) return false;
    if (headerLength > totalSize) headerLength = size_t(totalSize);
    switch (getImageFormat(reinterpret_cast<const char*>(header), headerLength)) {
        case IMAGE_FORMAT_PNG:
            return pngHeaderOk(header, headerLength);
        case IMAGE_FORMAT_JPEG:
            return jpegHeaderOk(header, headerLength);
        case IMAGE_FORMAT_WEBP:
            return webpHeaderOk(header, headerLength, totalSize);
        default:
            return false;
    }
}

}  // namespace LNative
