/*
 * Decodes picture bytes in each format the program reads into a Picture of texels ready for
 * upload. Each decoder checks its header and size limits before it allocates, then most hand their
 * texels to convertPixels, which pads both sides to even values, zero-fills the padding, can
 * premultiply 32-bit B, G, R, A texels into the target format, and records in maxS and maxT how
 * much of the padded size the image covers. decodePicture picks the decoder by format code; the
 * raw container also needs a continuation reader, such as the one fileContinuations builds, to
 * gather the rest of its compressed stream. allocatePixels and allocZeroed hand out texel memory
 * that freePixels can release whichever way it was made.
 */
#include "gfx/image/PictureDecoder.h"

#include <libdeflate.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "gfx/image/PngDecoder.h"
#include "sys/LargeBlocks.h"

namespace LImage {

// Bits per texel used to size texel data; the compressed formats give their average rate, so a 256
// x 256 DXT1 picture takes 256 * 256 * 4 / 8 = 32768 bytes.
int bitsPerTexel(Texture2DPixelFormat format) {
    switch (format) {
    case Texture2DPixelFormat::RGBA8888: return 32;
    case Texture2DPixelFormat::RGB565:
    case Texture2DPixelFormat::RGBA4444:
    case Texture2DPixelFormat::RGBA5551:
    case Texture2DPixelFormat::LA88: return 16;
    case Texture2DPixelFormat::SINGLE8:
    case Texture2DPixelFormat::L8:
    case Texture2DPixelFormat::DXT3:
    case Texture2DPixelFormat::DXT5: return 8;
    case Texture2DPixelFormat::PVRTC2: return 2;
    case Texture2DPixelFormat::PVRTC4:
    case Texture2DPixelFormat::DXT1: return 4;
    }
    // A value outside the listed formats is treated as 32 bits.
    return 32;
}

// Returns fixed strings that the caller must not free.
const char* describe(LoadStatus status) {
    switch (status) {
    case LoadStatus::Ok: return "ok";
    case LoadStatus::Truncated: return "picture data is truncated";
    case LoadStatus::TooLarge: return "picture is too large";
    case LoadStatus::Corrupt: return "picture data is corrupt";
    case LoadStatus::Unsupported: return "picture format is not supported";
    case LoadStatus::MissingContinuation: return "a continuation file of the picture is missing";
    case LoadStatus::OutOfMemory: return "out of memory while loading a picture";
    }
    return "unknown status";
}

namespace {

// Little-endian readers for the PVR, DDS and raw headers; the caller must first check that 2 or 4
// bytes remain.
inline uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A deflate stream expands its input at most about 1032 times.
constexpr uint64_t kMaxInflateRatio = 1032;
// Continuation files are numbered; a chain longer than this is refused.
constexpr unsigned kMaxContinuations = 4096;

// The side checks come before the product, so because of short-circuiting, w * h * 4 is only
// formed for bounded sides and cannot overflow 64 bits.
bool sizeOk(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxDimension && h <= kMaxDimension && w * h * 4 <= kMaxPixelBytes;
}

// Truncates: c = 200 with a = 128 gives 25600 / 255 = 100. For a fully opaque texel the division
// is skipped, since it would return c unchanged.
inline unsigned premul(unsigned c, unsigned a) { return a == 255 ? c : c * a / 255; }

// Texel memory of a huge page or more in a mapping of its own, which the
// system hands out cleared; null for less, or when none can be made.
unsigned char* mappedPixels(size_t n) { return static_cast<unsigned char*>(LSys::large_blocks::allocate(n)); }

// Cleared memory, so padding texels stay transparent black without a separate fill.
unsigned char* allocZeroed(size_t n) {
    // A mapped block is cleared already: clearing it again would only
    // write each of its pages twice.
    if (unsigned char* p = mappedPixels(n)) return p;
    return new (std::nothrow) unsigned char[n > 0 ? n : 1]();
}

}  // namespace

// Like allocZeroed but not cleared; use it only where the caller overwrites the bytes it reads
// back.
unsigned char* allocatePixels(size_t n) {
    if (unsigned char* p = mappedPixels(n)) return p;
    return new (std::nothrow) unsigned char[n > 0 ? n : 1];
}

// release reports whether p was a mapped block; only other blocks are freed as arrays. Null is
// ignored.
void freePixels(unsigned char* p) {
    if (p && !LSys::large_blocks::release(p)) delete[] p;
}

// Copies width x height texels into a buffer padded to even sides. For example, a 3 x 5 source
// becomes 4 x 6 with maxS = 0.75 and maxT = 5 / 6. srcStride 0 means the rows are tightly packed.
// out is cleared first, so on any failure it holds no pixels.
LoadStatus convertPixels(const unsigned char* src, size_t srcLength, int width, int height,
                         Texture2DPixelFormat format, bool premultiply, Picture& out, size_t srcStride) {
    out.clear();
    if (!src || width <= 0 || height <= 0) return LoadStatus::Corrupt;
    if (!sizeOk(uint64_t(width), uint64_t(height))) return LoadStatus::TooLarge;
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    // Rounds up to even: 3 becomes 4, and 4 stays 4.
    const uint64_t pw = (w + 1) & ~uint64_t(1), ph = (h + 1) & ~uint64_t(1);

    // Premultiplying reads 4-byte B, G, R, A texels and accepts only targets built from colour and
    // alpha channels; any other target is Unsupported.
    if (premultiply) {
        int bytesPerTexel;
        switch (format) {
        case Texture2DPixelFormat::RGBA8888: bytesPerTexel = 4; break;
        case Texture2DPixelFormat::RGB565:
        case Texture2DPixelFormat::RGBA4444:
        case Texture2DPixelFormat::RGBA5551: bytesPerTexel = 2; break;
        default: return LoadStatus::Unsupported;
        }
        const uint64_t stride = srcStride ? srcStride : w * 4;
        // The last row needs only w * 4 bytes, not a whole stride: with w = 3, h = 2 and stride
        // 16, 16 + 12 = 28 bytes are enough.
        if (stride < w * 4 || (h - 1) * stride + w * 4 > srcLength) return LoadStatus::Truncated;
        const size_t size = size_t(pw * ph * uint64_t(bytesPerTexel));
        unsigned char* dst = allocZeroed(size);
        if (!dst) return LoadStatus::OutOfMemory;
        for (uint64_t y = 0; y < h; ++y) {
            const unsigned char* s = src + y * stride;
            // Destination rows use the padded width, so the padding column stays zero from
            // allocZeroed.
            unsigned char* d = dst + y * pw * uint64_t(bytesPerTexel);
            switch (format) {
            case Texture2DPixelFormat::RGBA8888:
                for (uint64_t x = 0; x < w; ++x, s += 4, d += 4) {
                    unsigned a = s[3];
                    // The source order B, G, R is swapped to R, G, B here.
                    d[0] = static_cast<unsigned char>(premul(s[2], a));
                    d[1] = static_cast<unsigned char>(premul(s[1], a));
                    d[2] = static_cast<unsigned char>(premul(s[0], a));
                    d[3] = static_cast<unsigned char>(a);
                }
                break;
            case Texture2DPixelFormat::RGB565:
                for (uint64_t x = 0; x < w; ++x, s += 4, d += 2) {
                    unsigned a = s[3];
                    unsigned r = premul(s[2], a), g = premul(s[1], a), b = premul(s[0], a);
                    // Keeps the top 5, 6 and 5 bits: r = 255 gives 31 << 11.
                    uint16_t v = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                    std::memcpy(d, &v, 2);
                }
                break;
            case Texture2DPixelFormat::RGBA4444:
                for (uint64_t x = 0; x < w; ++x, s += 4, d += 2) {
                    unsigned a = s[3];
                    unsigned r = premul(s[2], a), g = premul(s[1], a), b = premul(s[0], a);
                    uint16_t v = uint16_t(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
                    std::memcpy(d, &v, 2);
                }
                break;
            default:  // RGBA5551
                for (uint64_t x = 0; x < w; ++x, s += 4, d += 2) {
                    unsigned a = s[3];
                    unsigned r = premul(s[2], a), g = premul(s[1], a), b = premul(s[0], a);
                    // With one alpha bit, only alpha above 192 counts as opaque.
                    uint16_t v = uint16_t(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a > 192 ? 1 : 0));
                    std::memcpy(d, &v, 2);
                }
                break;
            }
        }
        out.pixels.reset(dst);
        out.dataSize = size;
    } else {
        // Rows copied as stored into zero-filled padded rows.
        uint64_t srcRowBytes, dstRowBytes, srcRows, dstRows;
        // Row sizes in bytes. The PVRTC formats count one row as a line of blocks: PVRTC2 keeps 4
        // texel rows of w texels at 2 bits in w bytes, and PVRTC4 keeps 2 rows at 4 bits in w
        // bytes.
        switch (format) {
        case Texture2DPixelFormat::RGBA8888:
            srcRowBytes = w * 4; dstRowBytes = pw * 4; srcRows = h; dstRows = ph;
            break;
        case Texture2DPixelFormat::SINGLE8:
        case Texture2DPixelFormat::L8:
            srcRowBytes = w; dstRowBytes = pw; srcRows = h; dstRows = ph;
            break;
        case Texture2DPixelFormat::RGB565:
        case Texture2DPixelFormat::RGBA4444:
        case Texture2DPixelFormat::RGBA5551:
        case Texture2DPixelFormat::LA88:
            srcRowBytes = w * 2; dstRowBytes = pw * 2; srcRows = h; dstRows = ph;
            break;
        case Texture2DPixelFormat::PVRTC2:
            srcRowBytes = w; dstRowBytes = pw; srcRows = h / 4; dstRows = ph / 4;
            break;
        case Texture2DPixelFormat::PVRTC4:
            srcRowBytes = w; dstRowBytes = pw; srcRows = h / 2; dstRows = ph / 2;
            break;
        // DXT, LA88 is handled above, so this catches the DXT formats, which are not copied row by
        // row here.
        default:
            return LoadStatus::Unsupported;
        }
        const uint64_t stride = srcStride ? srcStride : srcRowBytes;
        // When the picture is too short for one whole block row (srcRows 0), this check is skipped
        // and nothing is copied into the cleared buffer.
        if (srcRows > 0 && (stride < srcRowBytes || (srcRows - 1) * stride + srcRowBytes > srcLength))
            return LoadStatus::Truncated;
        const size_t size = size_t(dstRowBytes * dstRows);
        unsigned char* dst = allocZeroed(size);
        if (!dst) return LoadStatus::OutOfMemory;
        for (uint64_t y = 0; y < srcRows; ++y)
            std::memcpy(dst + y * dstRowBytes, src + y * stride, size_t(srcRowBytes));
        out.pixels.reset(dst);
        out.dataSize = size;
    }
    out.format = format;
    out.width = int(pw);
    out.height = int(ph);
    out.imageWidth = width;
    out.imageHeight = height;
    // The fraction of the padded texture that holds the image, used as the largest texture
    // coordinate.
    out.maxS = float(w) / float(pw);
    out.maxT = float(h) / float(ph);
    return LoadStatus::Ok;
}

// Maps decoder errors to load statuses, and any unlisted error to Corrupt. The decoded 32-bit
// texels are then premultiplied into the requested format.
LoadStatus decodePng(PngDecoder& decoder, const unsigned char* bytes, size_t length,
                     Texture2DPixelFormat requested, Picture& out) {
    out.clear();
    std::unique_ptr<PngImage> image = decoder.DecodeImage(bytes, length);
    if (!image) {
        switch (decoder.lastError()) {
        case PngDecoder::Error::Truncated: return LoadStatus::Truncated;
        case PngDecoder::Error::TooLarge: return LoadStatus::TooLarge;
        case PngDecoder::Error::WrongType: return LoadStatus::Unsupported;
        case PngDecoder::Error::OutOfMemory: return LoadStatus::OutOfMemory;
        default: return LoadStatus::Corrupt;
        }
    }
    const size_t size = size_t(image->width) * size_t(image->height) * 4;
    return convertPixels(image->texels.get(), size, image->width, image->height, requested, true, out);
}

// Uses a fresh decoder for each call.
LoadStatus decodePng(const unsigned char* bytes, size_t length, Texture2DPixelFormat requested, Picture& out) {
    PngDecoder decoder;
    return decodePng(decoder, bytes, length, requested, out);
}

// JPEG has no alpha, so the result is always unpremultiplied RGBA8888, whatever format was
// requested. The length limit exists because the library takes the size as unsigned long.
LoadStatus decodeJpeg(const unsigned char* bytes, size_t length, Picture& out) {
    out.clear();
    if (!bytes || length == 0) return LoadStatus::Truncated;
    if (uint64_t(length) > uint64_t(0xffffffffu)) return LoadStatus::TooLarge;
    tjhandle tj = tjInitDecompress();
    if (!tj) return LoadStatus::OutOfMemory;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    LoadStatus status = LoadStatus::Ok;
    // The size comes from the header alone, so limits are checked before any texel memory is
    // allocated.
    if (tjDecompressHeader3(tj, bytes, static_cast<unsigned long>(length), &w, &h, &subsamp, &colorspace) != 0) {
        status = LoadStatus::Corrupt;
    } else if (!sizeOk(uint64_t(w > 0 ? w : 0), uint64_t(h > 0 ? h : 0))) {
        // A size that is zero or negative is Corrupt; a positive size past the limits is TooLarge.
        status = (w <= 0 || h <= 0) ? LoadStatus::Corrupt : LoadStatus::TooLarge;
    } else {
        const size_t size = size_t(w) * size_t(h) * 4;
        PixelBuffer rgba(allocatePixels(size));
        if (!rgba) {
            status = LoadStatus::OutOfMemory;
        } else if (tjDecompress2(tj, bytes, static_cast<unsigned long>(length), rgba.get(), w, 0, h, TJPF_RGBA,
                                 TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
            // A warning (such as data that ends early) counts as a failure.
            status = LoadStatus::Corrupt;
        } else {
            // Copies the RGBA rows into a padded buffer; rgba is released when it goes out of
            // scope.
            status = convertPixels(rgba.get(), size, w, h, Texture2DPixelFormat::RGBA8888, false, out);
        }
    }
    // Every path stores a status instead of returning early, so the handle is destroyed each time.
    tjDestroy(tj);
    return status;
}

// Decodes into a buffer owned by the library, as B, G, R, A, then premultiplies it into RGBA8888
// using the library's row stride. The library buffer is freed on both the success and the failure
// path.
LoadStatus decodeWebp(const unsigned char* bytes, size_t length, Picture& out) {
    out.clear();
    if (!bytes || length == 0) return LoadStatus::Truncated;
    int w = 0, h = 0;
    if (!WebPGetInfo(bytes, length, &w, &h)) return LoadStatus::Corrupt;
    if (w <= 0 || h <= 0) return LoadStatus::Corrupt;
    if (!sizeOk(uint64_t(w), uint64_t(h))) return LoadStatus::TooLarge;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return LoadStatus::Corrupt;
    config.output.colorspace = MODE_BGRA;
    if (WebPDecode(bytes, length, &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        return LoadStatus::Corrupt;
    }
    const WebPRGBABuffer& rgba = config.output.u.RGBA;
    LoadStatus status = convertPixels(rgba.rgba, rgba.size, config.output.width, config.output.height,
                                      Texture2DPixelFormat::RGBA8888, true, out, size_t(rgba.stride));
    WebPFreeDecBuffer(&config.output);
    return status;
}

LoadStatus decodePvr(const unsigned char* bytes, size_t length, Picture& out) {
    out.clear();
    constexpr size_t kHeaderSize = 13 * 4;
    // The header is 13 little-endian 32-bit fields. Header length, height, width and bits per
    // texel are read at offsets 0, 4, 8 and 24.
    if (!bytes || length < kHeaderSize) return LoadStatus::Truncated;
    const uint32_t headerLength = le32(bytes);
    const uint32_t height = le32(bytes + 4);
    const uint32_t width = le32(bytes + 8);
    const uint32_t bits = le32(bytes + 24);
    if (headerLength < kHeaderSize) return LoadStatus::Corrupt;
    if (headerLength > length) return LoadStatus::Truncated;
    if (width == 0 || height == 0) return LoadStatus::Corrupt;
    if (!sizeOk(width, height)) return LoadStatus::TooLarge;
    // Any bits value other than 2 is treated as PVRTC4.
    const Texture2DPixelFormat format = bits == 2 ? Texture2DPixelFormat::PVRTC2 : Texture2DPixelFormat::PVRTC4;
    // The upload sends width x height x bits / 8 bytes of the padded size;
    // the rows kept must hold exactly that much.
    const uint32_t rowsPerLine = format == Texture2DPixelFormat::PVRTC2 ? 4 : 2;
    const uint32_t paddedHeight = (height + 1) & ~1u;
    // A height of 6 fails for PVRTC2 (6 % 4 = 2), while 8 passes. This way the block rows kept
    // equal the padded size the upload sends.
    if (height % rowsPerLine != 0 || paddedHeight % rowsPerLine != 0) return LoadStatus::Corrupt;
    // Texel data starts at the header length stored in the file, not at the fixed header size.
    return convertPixels(bytes + headerLength, length - headerLength, int(width), int(height), format, false, out);
}

// Keeps the texel block of the first level unpadded, linearSize bytes, with maxS = maxT = 1. DXT2
// and DXT4 are loaded as DXT3 and DXT5.
LoadStatus decodeDds(const unsigned char* bytes, size_t length, Picture& out) {
    out.clear();
    constexpr size_t kMinLength = 128;
    if (!bytes || length < kMinLength) return LoadStatus::Truncated;
    if (std::memcmp(bytes, "DDS ", 4) != 0) return LoadStatus::Corrupt;
    const uint32_t headerSize = le32(bytes + 4);
    const uint32_t height = le32(bytes + 12);
    const uint32_t width = le32(bytes + 16);
    const uint32_t linearSize = le32(bytes + 20);
    const unsigned char* fourCC = bytes + 84;
    if (headerSize < kMinLength - 4) return LoadStatus::Corrupt;
    Texture2DPixelFormat format;
    if (std::memcmp(fourCC, "DXT1", 4) == 0)
        format = Texture2DPixelFormat::DXT1;
    else if (std::memcmp(fourCC, "DXT2", 4) == 0 || std::memcmp(fourCC, "DXT3", 4) == 0)
        format = Texture2DPixelFormat::DXT3;
    else if (std::memcmp(fourCC, "DXT4", 4) == 0 || std::memcmp(fourCC, "DXT5", 4) == 0)
        format = Texture2DPixelFormat::DXT5;
    else
        return LoadStatus::Unsupported;
    if (width == 0 || height == 0 || linearSize == 0) return LoadStatus::Corrupt;
    if (!sizeOk(width, height)) return LoadStatus::TooLarge;
    // Data follows the 4-byte magic plus the stated header size.
    const uint64_t dataOffset = uint64_t(headerSize) + 4;
    // The linear size is compared with the bytes left, instead of adding it to the offset, so the
    // sum cannot overflow.
    if (dataOffset > length || uint64_t(linearSize) > uint64_t(length) - dataOffset) return LoadStatus::Truncated;
    unsigned char* copy = allocatePixels(linearSize);
    if (!copy) return LoadStatus::OutOfMemory;
    std::memcpy(copy, bytes + dataOffset, linearSize);
    out.pixels.reset(copy);
    out.dataSize = linearSize;
    out.format = format;
    out.width = out.imageWidth = int(width);
    out.height = out.imageHeight = int(height);
    out.maxS = out.maxT = 1.0f;
    return LoadStatus::Ok;
}

// Format codes 0 to 4 index the table below; anything else is rejected.
bool rawFormat(int code, Texture2DPixelFormat& format, int& bytesPerTexel) {
    static const struct {
        Texture2DPixelFormat format;
        int bytes;
    } formats[] = {
        {Texture2DPixelFormat::RGBA8888, 4}, {Texture2DPixelFormat::RGB565, 2}, {Texture2DPixelFormat::RGBA4444, 2},
        {Texture2DPixelFormat::RGBA5551, 2}, {Texture2DPixelFormat::SINGLE8, 1},
    };
    if (code < 0 || code > 4) return false;
    format = formats[code].format;
    bytesPerTexel = formats[code].bytes;
    return true;
}

// The layout is two magic bytes, 16-bit width and height, a format byte, then 32-bit unpacked and
// packed sizes, all little-endian. The status is Truncated only for too few bytes, so a wrong
// magic in a short buffer still reports Corrupt.
LoadStatus parseRawHeader(const unsigned char* bytes, size_t length, RawHeader& header) {
    header = RawHeader();
    if (!bytes || length < 2) return LoadStatus::Truncated;
    if (bytes[0] != 0xBD || bytes[1] != 0x07) return LoadStatus::Corrupt;
    if (length < RawHeader::kSize) return LoadStatus::Truncated;
    header.width = le16(bytes + 2);
    header.height = le16(bytes + 4);
    header.formatCode = bytes[6];
    header.unpackedSize = le32(bytes + 7);
    header.packedSize = le32(bytes + 11);
    Texture2DPixelFormat format;
    int bpt;
    if (!rawFormat(header.formatCode, format, bpt)) return LoadStatus::Unsupported;
    if (header.width == 0 || header.height == 0 || header.packedSize == 0) return LoadStatus::Corrupt;
    const uint64_t needed = uint64_t(header.width) * header.height * uint64_t(bpt);
    // The unpacked size may exceed width x height x bytes per texel; the extra bytes are never
    // used.
    if (uint64_t(header.unpackedSize) < needed) return LoadStatus::Corrupt;
    if (header.unpackedSize > kMaxPixelBytes || !sizeOk(header.width, header.height)) return LoadStatus::TooLarge;
    // A stream this short cannot inflate to the declared size.
    if (uint64_t(header.unpackedSize) > uint64_t(header.packedSize) * kMaxInflateRatio + 1024)
        return LoadStatus::Corrupt;
    return LoadStatus::Ok;
}

// Continuation file index is appended to the base path, so base "x" and index 3 read "x3". At most
// maxBytes are appended. A missing file gives false, and a short file gives true unless a read
// error occurred; the caller then moves on to the next index.
ContinuationReader fileContinuations(const std::string& basePath) {
    return [basePath](unsigned index, std::vector<unsigned char>& buffer, size_t maxBytes) {
        std::string path = basePath + std::to_string(index);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        unsigned char chunk[65536];
        bool ok = true;
        while (maxBytes > 0) {
            size_t want = maxBytes < sizeof chunk ? maxBytes : sizeof chunk;
            size_t got = std::fread(chunk, 1, want, f);
            buffer.insert(buffer.end(), chunk, chunk + got);
            maxBytes -= got;
            if (got < want) {
                ok = !std::ferror(f);
                break;
            }
        }
        std::fclose(f);
        return ok;
    };
}

// Inflates a raw container whose zlib stream may run on past the file into numbered continuation
// files.
LoadStatus decodeRaw(const unsigned char* bytes, size_t length, const ContinuationReader* more, Picture& out) {
    out.clear();
    RawHeader header;
    LoadStatus status = parseRawHeader(bytes, length, header);
    if (status != LoadStatus::Ok) return status;
    Texture2DPixelFormat format;
    int bpt;
    // The result is ignored here because parseRawHeader has already accepted this format code.
    rawFormat(header.formatCode, format, bpt);

    const unsigned char* stream = bytes + RawHeader::kSize;
    const size_t inFile = length - RawHeader::kSize;
    std::vector<unsigned char> joined;
    // Continuations are needed only when the stream in this file is shorter than the packed size.
    if (header.packedSize > inFile) {
        if (!more || !*more) return LoadStatus::Truncated;
        // The buffer grows with what the files actually hold, so a forged
        // packed size costs nothing when the files are not there.
        joined.assign(stream, stream + inFile);
        for (unsigned index = 1; joined.size() < header.packedSize; ++index) {
            if (index > kMaxContinuations) return LoadStatus::MissingContinuation;
            // Each call asks only for the bytes still missing, starting from index 1, until the
            // packed size is reached or a file fails.
            if (!(*more)(index, joined, header.packedSize - joined.size())) return LoadStatus::MissingContinuation;
        }
        joined.resize(header.packedSize);
        stream = joined.data();
    }

    const uint64_t needed = uint64_t(header.width) * header.height * uint64_t(bpt);
    PixelBuffer unpacked(allocatePixels(header.unpackedSize));
    if (!unpacked) return LoadStatus::OutOfMemory;
    // A whole-buffer inflater: the stream and the room for all of it are
    // at hand, and it inflates several times faster than a streaming one.
    struct libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return LoadStatus::OutOfMemory;
    size_t inflated = 0;
    // The output room is the declared unpacked size. A shorter output passes the library but is
    // then checked against the texels the picture needs.
    const enum libdeflate_result result = libdeflate_zlib_decompress(inflater, stream, header.packedSize, unpacked.get(),
                                                                     header.unpackedSize, &inflated);
    libdeflate_free_decompressor(inflater);
    if (result != LIBDEFLATE_SUCCESS || uint64_t(inflated) < needed) return LoadStatus::Corrupt;
    // The joined stream is let go before any conversion, so it and a padded copy are never held at
    // the same time.
    joined.clear();
    joined.shrink_to_fit();

    // With even sides no padding is needed, so the inflated buffer is kept as it is. dataSize
    // counts only the texels, not any extra unpacked bytes.
    if (header.width % 2 == 0 && header.height % 2 == 0) {
        // Already in the layout the upload takes: keep the inflated buffer.
        out.pixels = std::move(unpacked);
        out.dataSize = size_t(needed);
        out.format = format;
        out.width = out.imageWidth = header.width;
        out.height = out.imageHeight = header.height;
        out.maxS = out.maxT = 1.0f;
        return LoadStatus::Ok;
    }
    // With odd sides the texels are copied into a padded buffer.
    return convertPixels(unpacked.get(), size_t(needed), header.width, header.height, format, false, out);
}

// Only PNG honours the requested format. The raw container is refused without a reader pointer; a
// pointer to an empty reader is left to decodeRaw.
LoadStatus decodePicture(int formatCode, const unsigned char* bytes, size_t length,
                         Texture2DPixelFormat requested, const ContinuationReader* more, Picture& out) {
    out.clear();
    switch (formatCode) {
    case kJpeg: return decodeJpeg(bytes, length, out);
    case kPng: return decodePng(bytes, length, requested, out);
    case kRaw:
        if (!more) return LoadStatus::Unsupported;
        return decodeRaw(bytes, length, more, out);
    case kPvr: return decodePvr(bytes, length, out);
    case kDds: return decodeDds(bytes, length, out);
    case kWebp: return decodeWebp(bytes, length, out);
    default: return LoadStatus::Unsupported;
    }
}

// Reads only the size from the header, without decoding texels. PVR, DDS and raw pictures, and
// unknown formats, return false.
bool readPictureSize(int formatCode, const unsigned char* bytes, size_t length, int& width, int& height) {
    width = height = 0;
    if (!bytes) return false;
    long long w = 0, h = 0;
    switch (formatCode) {
    case kPng: {
        // Signature, then the IHDR chunk: length 13, type, width, height.
        static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // Needs 24 bytes: 8 for the signature, then 4 each for chunk length, type, width and
        // height.
        if (length < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
            return false;
        auto be32 = [](const unsigned char* p) {
            return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
        };
        w = be32(bytes + 16);
        h = be32(bytes + 20);
        break;
    }
    case kJpeg: {
        if (length == 0 || uint64_t(length) > uint64_t(0xffffffffu)) return false;
        tjhandle tj = tjInitDecompress();
        if (!tj) return false;
        int tw = 0, th = 0, subsamp = 0, colorspace = 0;
        const bool ok =
            tjDecompressHeader3(tj, bytes, static_cast<unsigned long>(length), &tw, &th, &subsamp, &colorspace) == 0;
        tjDestroy(tj);
        if (!ok) return false;
        w = tw;
        h = th;
        break;
    }
    case kWebp: {
        int ww = 0, wh = 0;
        if (!WebPGetInfo(bytes, length, &ww, &wh)) return false;
        w = ww;
        h = wh;
        break;
    }
    default: return false;
    }
    // The sides are held in long long, so a 32-bit PNG side above the int range is refused instead
    // of wrapping.
    if (w <= 0 || h <= 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    width = int(w);
    height = int(h);
    return true;
}

}  // namespace LImage
