#pragma once
// Byte-level loading of every picture format the textures read: the raw
// container, PNG, JPEG, WebP, PVR and DDS. Nothing here touches GL; the
// results are texel buffers laid out as the texture upload takes them
// (padded to even sizes, premultiplied where the format asks for it).
//
// All input is untrusted: headers are checked against the buffer length,
// sizes are bounded (64-bit arithmetic) before anything is allocated, and a
// failure is a status, never a crash.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/image/PixelFormat.h"

class PngDecoder;

namespace LImage {

enum class LoadStatus {
    Ok,
    Truncated,            // the bytes end before the header or data does
    TooLarge,             // the picture exceeds the size limits
    Corrupt,              // malformed header or data, or a failed decode
    Unsupported,          // a format code, FourCC or pixel format not handled
    MissingContinuation,  // a raw container's continuation file is missing
    OutOfMemory,
};

// A short English description of a status, for log lines and tests.
const char* describe(LoadStatus status);

// Texel memory of n bytes, not cleared; null when there is no room.
// Pictures of a huge page or more are mapped on their own with the advice
// to back them with huge pages: they are written whole as they decode, and
// fresh small pages cost a fault each. freePixels takes either kind (and
// any block of new[]).
unsigned char* allocatePixels(size_t n);
void freePixels(unsigned char* p);
struct FreePixels {
    void operator()(unsigned char* p) const { freePixels(p); }
};
using PixelBuffer = std::unique_ptr<unsigned char[], FreePixels>;

// Texels ready for a texture.
struct Picture {
    Texture2DPixelFormat format = Texture2DPixelFormat::RGBA8888;
    int width = 0;        // texture size in texels (padded to even for the
    int height = 0;       // uncompressed formats)
    int imageWidth = 0;   // size of the picture itself
    int imageHeight = 0;
    float maxS = 0.0f;    // imageWidth / width
    float maxT = 0.0f;    // imageHeight / height
    PixelBuffer pixels;     // null when nothing was kept
    size_t dataSize = 0;    // bytes in pixels

    void clear() { *this = Picture(); }
};

// Takes a picture's texels into a padded buffer. The size is rounded up to
// even numbers of texels and the extra column and row are zero.
// With premultiply, src holds 32-bit B, G, R, A texels (srcStride bytes per
// row, 0 meaning tightly packed) that are premultiplied by alpha and
// converted to one of the formats 0-3; any other format keeps no pixels
// (Unsupported). Without premultiply the rows are copied as they are in the
// layout of the format. srcLength is the number of readable bytes at src.
LoadStatus convertPixels(const unsigned char* src, size_t srcLength, int width, int height,
                         Texture2DPixelFormat format, bool premultiply, Picture& out, size_t srcStride = 0);

// PNG through the program's decoder: premultiplied into the requested
// format (0-3).
LoadStatus decodePng(PngDecoder& decoder, const unsigned char* bytes, size_t length,
                     Texture2DPixelFormat requested, Picture& out);
LoadStatus decodePng(const unsigned char* bytes, size_t length, Texture2DPixelFormat requested, Picture& out);

// JPEG through libturbojpeg: RGBA8888 as stored (alpha 255).
LoadStatus decodeJpeg(const unsigned char* bytes, size_t length, Picture& out);

// WebP through libwebp: RGBA8888, premultiplied.
LoadStatus decodeWebp(const unsigned char* bytes, size_t length, Picture& out);

// PVR, legacy version-2 header: PVRTC2 or PVRTC4 texels copied as stored.
LoadStatus decodePvr(const unsigned char* bytes, size_t length, Picture& out);

// DDS: the first level of a DXT1/DXT3/DXT5 picture, copied as stored, not
// padded (maxS = maxT = 1). Any other FourCC is refused.
LoadStatus decodeDds(const unsigned char* bytes, size_t length, Picture& out);

// The raw container: magic 0xBD 0x07, 16-bit width and height, format code,
// 32-bit unpacked and packed sizes (little-endian), then one zlib stream.
struct RawHeader {
    static constexpr size_t kSize = 15;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t formatCode = 0;
    uint32_t unpackedSize = 0;
    uint32_t packedSize = 0;
};

// The pixel format and bytes per texel of a raw container format code
// (0-4); false for any other code.
bool rawFormat(int code, Texture2DPixelFormat& format, int& bytesPerTexel);

// Reads and checks the header: magic, full length, a known format code,
// non-zero sizes and an unpacked size that covers width x height x texel
// size.
LoadStatus parseRawHeader(const unsigned char* bytes, size_t length, RawHeader& header);

// Supplies the bytes of continuation file number index (1, 2, ...):
// appends at most maxBytes of them to buffer. Returns false when the file
// does not exist or cannot be read.
using ContinuationReader = std::function<bool(unsigned index, std::vector<unsigned char>& buffer, size_t maxBytes)>;

// A reader of the files basePath + "1", basePath + "2", ...
ContinuationReader fileContinuations(const std::string& basePath);

// Decodes a raw container. When the packed stream is longer than what the
// bytes hold after the header, the rest is read through more (a stream that
// needs more without a reader is Truncated; a missing file is
// MissingContinuation). The texels are used as stored.
LoadStatus decodeRaw(const unsigned char* bytes, size_t length, const ContinuationReader* more, Picture& out);

// Format codes of the picture sniffer: 0 JPEG, 1 PNG, 2 raw container,
// 3 PVR, 4 DDS, 5 WebP.
enum FormatCode { kJpeg = 0, kPng = 1, kRaw = 2, kPvr = 3, kDds = 4, kWebp = 5 };

// Decodes bytes of the given format code. PNG uses the requested pixel
// format; the other formats choose their own. The raw container is decoded
// only when a continuation reader is given (it is read from files only).
LoadStatus decodePicture(int formatCode, const unsigned char* bytes, size_t length,
                         Texture2DPixelFormat requested, const ContinuationReader* more, Picture& out);

// The picture's size as its header states it, without decoding: PNG (the
// IHDR chunk), JPEG (the frame header, read by libturbojpeg) and WebP
// (libwebp's header reader). False for any other format, a header that
// does not parse or a size of 0.
bool readPictureSize(int formatCode, const unsigned char* bytes, size_t length, int& width, int& height);

}  // namespace LImage
