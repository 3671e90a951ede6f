#pragma once
// Recognises picture files by their first bytes.

#include <cstddef>
#include <cstdint>

#include "ios/LData.h"
#include "ios/LString.h"

namespace LNative {

// Format codes of getImageFormat.
enum ImageFormat : int {
    IMAGE_FORMAT_JPEG = 0,
    IMAGE_FORMAT_PNG = 1,
    IMAGE_FORMAT_RAW = 2,  // the raw texture container, and anything not recognised
    IMAGE_FORMAT_PVR = 3,
    IMAGE_FORMAT_DDS = 4,
    IMAGE_FORMAT_WEBP = 5,
};

class ImageChecker {
public:
    // Format code of a file from its first length bytes. Patterns, first
    // match wins:
    //   1 PNG  89 50 4E 47 0D 0A 1A 0A at 0
    //   0 JPEG FF D8 FF E0 / FF D8 FF E1 / FF D8 FF E8 at 0
    //   2 raw  BD 07 at 0
    //   4 DDS  "DDS " at 0
    //   3 PVR  "PVR!" at 44
    //   5 WebP "RIFF" at 0 and "WEBP" at 8
    //   2      anything else
    // The first five are compared as zero-terminated text: a zero byte in
    // the header before any differing byte also matches (so a header
    // starting with a zero byte counts as PNG, and FF D8 00 as JPEG); the
    // texture loader's decoders then judge such files. A buffer shorter
    // than a pattern's bytes is not that format.
    static int getImageFormat(const char* header, size_t length);

    // Whether the bytes are a picture: a PNG, JPEG or WebP that the
    // program's decoder of its format takes whole. A right header over a
    // broken body is not a picture. Defined with the decoders (lf_image,
    // gfx/image/ImageCheckerDecode.cpp).
    static bool isImage(LData* data);
    // The same for a file (read whole, up to 64 MiB).
    static bool isImage(LString* path);
    // A light check of the header only, not a decode: header are the first
    // bytes of something totalSize bytes long. PNG: signature and a
    // well-formed IHDR chunk with a nonzero size; JPEG: recognised as above
    // and starting FF D8 FF; WebP: a RIFF size that fits the bytes and a
    // VP8, VP8L or VP8X first chunk.
    static bool isImageHeader(const uint8_t* header, size_t headerLength, uint64_t totalSize);
};

}  // namespace LNative
