#include "native/ImageChecker.h"

#include <cstring>

namespace LNative {

namespace {

// Compares a pattern as zero-terminated text: the pattern's end or a zero
// byte of the header before any difference is a match. Bytes beyond the
// buffer are not there, so a buffer that ends first does not match.
bool matchesAsText(const unsigned char* h, size_t length, const unsigned char* pattern, size_t patternLength) {
    for (size_t i = 0; i < patternLength; ++i) {
        if (i >= length) return false;
        if (h[i] == 0) return true;
        if (h[i] != pattern[i]) return false;
    }
    return true;
}

bool matchesAt(const unsigned char* h, size_t length, size_t offset, const char* pattern, size_t patternLength) {
    if (length < offset || length - offset < patternLength) return false;
    return std::memcmp(h + offset, pattern, patternLength) == 0;
}

}  // namespace

int ImageChecker::getImageFormat(const char* header, size_t length) {
    if (!header) return IMAGE_FORMAT_RAW;
    const unsigned char* h = reinterpret_cast<const unsigned char*>(header);
    static const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kJfif[] = {0xFF, 0xD8, 0xFF, 0xE0};
    static const unsigned char kExif[] = {0xFF, 0xD8, 0xFF, 0xE1};
    static const unsigned char kSpiff[] = {0xFF, 0xD8, 0xFF, 0xE8};
    static const unsigned char kRaw[] = {0xBD, 0x07};
    if (matchesAsText(h, length, kPng, sizeof kPng)) return IMAGE_FORMAT_PNG;
    if (matchesAsText(h, length, kJfif, sizeof kJfif)) return IMAGE_FORMAT_JPEG;
    if (matchesAsText(h, length, kExif, sizeof kExif)) return IMAGE_FORMAT_JPEG;
    if (matchesAsText(h, length, kSpiff, sizeof kSpiff)) return IMAGE_FORMAT_JPEG;
    if (matchesAsText(h, length, kRaw, sizeof kRaw)) return IMAGE_FORMAT_RAW;
    if (matchesAt(h, length, 0, "DDS ", 4)) return IMAGE_FORMAT_DDS;
    if (matchesAt(h, length, 44, "PVR!", 4)) return IMAGE_FORMAT_PVR;
    if (matchesAt(h, length, 0, "RIFF", 4) && matchesAt(h, length, 8, "WEBP", 4)) return IMAGE_FORMAT_WEBP;
    return IMAGE_FORMAT_RAW;
}

}  // namespace LNative
