/*
 * Decodes a PNG held in memory into a B, G, R, A texel buffer of width x height x 4 bytes.
 * DecodeImage walks the chunks, checks the IHDR fields and size limits before allocating, builds a
 * 256-entry palette when needed, then inflates the IDAT data a block of rows at a time. Each row
 * is unfiltered in place against the row above and converted into the output. The decoder's zlib
 * stream is created once and reset for every call, and each failure sets error_ through fail and
 * returns null.
 */
#include "gfx/image/PngDecoder.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Compared against the first eight input bytes; any difference is BadSignature.
const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// A deflate stream expands its input by at most about 1032 times; image data
// that would need more than this from the IDAT bytes present is truncated,
// which is known before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

// PNG stores integers big-endian: bytes 0, 0, 0, 13 read as 13.
inline uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Chunk types are four bytes compared exactly, so case matters.
inline bool isType(const unsigned char* p, const char* t) { return std::memcmp(p, t, 4) == 0; }

// Points into the caller's buffer without owning it, so that buffer must outlive the decode.
struct Span {
    const unsigned char* data;
    size_t size;
};

// Picks whichever of left, above and above-left is nearest to a + b - c, preferring a, then b, on
// ties. Example: a = 10, b = 20, c = 15 gives p = 15, distances 5, 5, 0, so c.
inline unsigned char paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return static_cast<unsigned char>(a);
    if (pb <= pc) return static_cast<unsigned char>(b);
    return static_cast<unsigned char>(c);
}

#if defined(__SSE2__)
// memcpy reads four bytes from any address without an aligned load.
inline __m128i load4(const unsigned char* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline void store4(unsigned char* p, __m128i v) {
    int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}
// neg is all ones in negative lanes, so the xor and subtract negate exactly those lanes.
inline __m128i abs16(__m128i x) {
    __m128i neg = _mm_cmplt_epi16(x, _mm_setzero_si128());
    return _mm_sub_epi16(_mm_xor_si128(x, neg), neg);
}
// Each lane of cond is all ones or all zero, as the compares produce, so this picks t or e per
// lane.
inline __m128i select(__m128i cond, __m128i t, __m128i e) {
    return _mm_or_si128(_mm_and_si128(cond, t), _mm_andnot_si128(cond, e));
}

// Paeth for four-byte pixels, one pixel per step in 16-bit lanes. With
// p = a + b - c: |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |b - c + a - c|.
void paeth4(unsigned char* row, const unsigned char* prev, size_t n) {
    // a holds the reconstructed left pixel and c the above-left one, both zero before the first
    // pixel, as the filter requires.
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;
    for (size_t i = 0; i + 4 <= n; i += 4) {
        __m128i b = _mm_unpacklo_epi8(load4(prev + i), zero);
        __m128i x = _mm_unpacklo_epi8(load4(row + i), zero);
        __m128i bc = _mm_sub_epi16(b, c);
        __m128i ac = _mm_sub_epi16(a, c);
        __m128i pa = abs16(bc);
        __m128i pb = abs16(ac);
        __m128i pc = abs16(_mm_add_epi16(bc, ac));
        __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        __m128i nearest = select(_mm_cmpeq_epi16(smallest, pa), a, select(_mm_cmpeq_epi16(smallest, pb), b, c));
        // x + nearest can reach 510; masking to 8 bits makes the sum wrap modulo 256, so the
        // saturating pack does not clamp it.
        __m128i d = _mm_and_si128(_mm_add_epi16(x, nearest), _mm_set1_epi16(0xFF));
        store4(row + i, _mm_packus_epi16(d, d));
        a = d;
        c = b;
    }
}
#endif

#if defined(__SSE2__)
// Sub for four-byte pixels: each pixel adds the one to its left.
void sub4(unsigned char* row, size_t n) {
    // a carries the last reconstructed pixel; the 8-bit add wraps per byte, as Sub needs.
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i + 4 <= n; i += 4) {
        a = _mm_add_epi8(load4(row + i), a);
        store4(row + i, a);
    }
}

// Average for four-byte pixels: (left + above) / 2 in 16-bit lanes.
void avg4(unsigned char* row, const unsigned char* prev, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;
    for (size_t i = 0; i + 4 <= n; i += 4) {
        __m128i b = _mm_unpacklo_epi8(load4(prev + i), zero);
        __m128i x = _mm_unpacklo_epi8(load4(row + i), zero);
        // Adding in 16-bit lanes keeps the carry of a sum up to 510 before halving.
        __m128i avg = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        a = _mm_and_si128(_mm_add_epi16(x, avg), _mm_set1_epi16(0xFF));
        store4(row + i, _mm_packus_epi16(a, a));
    }
}
#endif

// R, G, B, A to B, G, R, A: the low and third bytes of each texel swap.
void rgbaToBgra(const unsigned char* in, unsigned char* out, size_t pixels) {
    size_t x = 0;
#if defined(__SSE2__)
    // In each 32-bit value, bits 8-15 and 24-31 stay while the low byte and bits 16-23 trade
    // places: 0xAABBCCDD becomes 0xAADDCCBB.
    const __m128i keep = _mm_set1_epi32(int(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0xFF);
    for (; x + 4 <= pixels; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 4));
        __m128i r = _mm_or_si128(_mm_and_si128(v, keep),
                                 _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                              _mm_slli_epi32(_mm_and_si128(v, low), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), r);
    }
#endif
    // Handles the last pixels that do not fill a group of four, or every pixel without SSE2.
    for (; x < pixels; ++x) {
        uint32_t v;
        std::memcpy(&v, in + x * 4, 4);
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        std::memcpy(out + x * 4, &v, 4);
    }
}

// Undoes one row's filter in place. prev is the unfiltered row above (all
// zero for the first row); bpp is the filter's byte distance to the left.
bool unfilterRow(int type, unsigned char* row, const unsigned char* prev, size_t n, size_t bpp) {
    // Types 0-4 are None, Sub, Up, Average and Paeth; any other byte returns false, which the
    // caller reports as UnsupportedFilter.
    switch (type) {
    case 0:
        return true;
    case 1:
#if defined(__SSE2__)
        if (bpp == 4) {
            sub4(row, n);
            return true;
        }
#endif
        // The first bpp bytes have no left neighbour, so they stay as they are.
        for (size_t i = bpp; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (size_t i = 0; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + prev[i]);
        return true;
    case 3: {
#if defined(__SSE2__)
        if (bpp == 4) {
            avg4(row, prev, n);
            return true;
        }
#endif
        // The leftmost bytes average with a left value of zero; the bound covers a row shorter
        // than bpp.
        size_t first = bpp < n ? bpp : n;
        for (size_t i = 0; i < first; ++i) row[i] = static_cast<unsigned char>(row[i] + (prev[i] >> 1));
        for (size_t i = bpp; i < n; ++i)
            row[i] = static_cast<unsigned char>(row[i] + ((unsigned(row[i - bpp]) + prev[i]) >> 1));
        return true;
    }
    case 4: {
#if defined(__SSE2__)
        if (bpp == 4) {
            paeth4(row, prev, n);
            return true;
        }
#endif
        size_t first = bpp < n ? bpp : n;
        // With a = c = 0 the predictor is the byte above.
        for (size_t i = 0; i < first; ++i) row[i] = static_cast<unsigned char>(row[i] + prev[i]);
        for (size_t i = bpp; i < n; ++i)
            row[i] = static_cast<unsigned char>(row[i] + paeth(row[i - bpp], prev[i], prev[i - bpp]));
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

// inflateEnd releases zlib's internal state before the z_stream itself is deleted.
void PngDecoder::InflaterDeleter::operator()(z_stream_s* zs) const {
    inflateEnd(zs);
    delete zs;
}

// On failure inflater_ stays null and every DecodeImage call then fails with OutOfMemory instead
// of throwing.
PngDecoder::PngDecoder() {
    std::unique_ptr<z_stream> zs(new (std::nothrow) z_stream());
    if (zs && inflateInit(zs.get()) == Z_OK) inflater_.reset(zs.release());
}

PngDecoder::~PngDecoder() = default;

// Records the error, prints the message to stdout and returns null so callers can return its
// result directly.
std::unique_ptr<PngImage> PngDecoder::fail(Error e, const char* message) {
    error_ = e;
    if (message) {
        std::fputs(message, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return nullptr;
}

std::unique_ptr<PngImage> PngDecoder::DecodeImage(const unsigned char* data, size_t length) {
    // Cleared on every call so a success does not report an earlier failure.
    error_ = Error::None;
    if (!data || length < 8 || std::memcmp(data, kSignature, 8) != 0)
        return fail(Error::BadSignature, "PNG signature is not valid");

    // Chunk walk: every chunk must lie wholly inside the buffer.
    const unsigned char* ihdr = nullptr;
    const unsigned char* plte = nullptr;
    size_t plteLen = 0;
    const unsigned char* trns = nullptr;
    size_t trnsLen = 0;
    std::vector<Span> idat;
    uint64_t idatTotal = 0;
    // Chunks start right after the eight signature bytes.
    size_t pos = 8;
    for (;;) {
        // 12 bytes cover the length, type and CRC fields; pos never passes length, so the
        // subtraction cannot wrap.
        if (length - pos < 12) return fail(Error::Truncated, "PNG data is truncated");
        uint32_t len = be32(data + pos);
        const unsigned char* type = data + pos + 4;
        // PNG limits chunk lengths to 2^31 - 1.
        if (len > 0x7fffffffu) return fail(Error::Corrupt, "PNG data is corrupt");
        // Compares against the remaining space rather than computing pos + len, which could
        // overflow.
        if (uint64_t(len) > uint64_t(length - pos - 12)) return fail(Error::Truncated, "PNG data is truncated");
        const unsigned char* body = data + pos + 8;
        // A repeated IHDR, PLTE or tRNS replaces the earlier one, chunks of other types are
        // skipped, and the walk ends only at IEND or a failure.
        if (isType(type, "IHDR")) {
            if (len != 13) return fail(Error::Corrupt, "PNG data is corrupt");
            ihdr = body;
        } else if (isType(type, "PLTE")) {
            plte = body;
            plteLen = len;
        } else if (isType(type, "tRNS")) {
            trns = body;
            trnsLen = len;
        } else if (isType(type, "IDAT")) {
            // Empty IDAT chunks are not kept, so the inflate loop never feeds a zero-length span.
            if (len > 0) idat.push_back({body, len});
            idatTotal += len;
        } else if (isType(type, "IEND")) {
            break;
        }
        pos += size_t(len) + 12;
    }

    if (!ihdr || idat.empty()) return fail(Error::MissingChunks, "Missing required chunks");

    const uint32_t width = be32(ihdr);
    const uint32_t height = be32(ihdr + 4);
    const int bitDepth = ihdr[8];
    const int colorType = ihdr[9];
    const int compressMeth = ihdr[10];
    const int filterMeth = ihdr[11];
    const int interMeth = ihdr[12];

    // Only 8-bit samples are taken, except palettes, which also allow 1, 2 and 4 bits; grayscale
    // type 0 and 16-bit data are WrongType.
    bool depthOk = colorType == 3 ? (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8)
                                  : bitDepth == 8;
    bool typeOk = colorType == 2 || colorType == 3 || colorType == 4 || colorType == 6;
    if (!typeOk || !depthOk || compressMeth != 0 || filterMeth != 0 || interMeth != 0) {
        std::printf("Wrong png type:\n colortype = %i\n compressMeth = %i\n bitDepth = %i\n filterMeth = %i\n interMeth = %i\n",
                    colorType, compressMeth, bitDepth, filterMeth, interMeth);
        std::fflush(stdout);
        error_ = Error::WrongType;
        return nullptr;
    }

    if (width == 0 || height == 0) return fail(Error::Corrupt, "PNG data is corrupt");
    // The product is taken in 64 bits so huge dimensions cannot wrap it.
    if (width > kMaxDimension || height > kMaxDimension || uint64_t(width) * height * 4 > kMaxOutputBytes)
        return fail(Error::TooLarge, "PNG image is too large");

    // Bytes per pixel for the filters, and the row length in bytes.
    size_t bpp = 1;
    switch (colorType) {
    case 2: bpp = 3; break;
    case 4: bpp = 2; break;
    case 6: bpp = 4; break;
    default: bpp = 1; break;
    }
    // Packed depths round up to whole bytes: width 10 at 2 bits gives (20 + 7) / 8 = 3.
    uint64_t rowBytes;
    if (bitDepth == 8)
        rowBytes = uint64_t(width) * bpp;
    else
        rowBytes = (uint64_t(width) * bitDepth + 7) / 8;
    // One filter byte precedes each row.
    const uint64_t rawTotal = (rowBytes + 1) * height;
    // Example: 100 IDAT bytes allow at most 104224 inflated bytes, so a larger image is refused
    // before allocation.
    if (rawTotal > idatTotal * kMaxInflateRatio + 1024) return fail(Error::Truncated, "PNG data is truncated");

    // Palette as ready-made B, G, R, A texels. Indexes beyond the palette
    // read opaque black.
    uint32_t palette[256];
    // Entries are stored as B, G, R, A through memcpy; alpha comes from tRNS when present,
    // otherwise 255.
    if (colorType == 3) {
        if (!plte || plteLen == 0 || plteLen % 3 != 0 || plteLen / 3 > 256)
            return fail(Error::Corrupt, "PNG palette is not valid");
        size_t entries = plteLen / 3;
        for (size_t i = 0; i < 256; ++i) {
            unsigned char bgra[4] = {0, 0, 0, 255};
            if (i < entries) {
                bgra[0] = plte[i * 3 + 2];
                bgra[1] = plte[i * 3 + 1];
                bgra[2] = plte[i * 3];
                if (trns && i < trnsLen) bgra[3] = trns[i];
            }
            std::memcpy(&palette[i], bgra, 4);
        }
    }

    if (!inflater_) return fail(Error::OutOfMemory, "PNG decoder has no inflater");
    const size_t n = size_t(rowBytes);
    // The image data is inflated a block of rows at a time (about 256 KB):
    // large outputs keep zlib in its fast loop, and the memory beyond the
    // texels stays bounded whatever the picture's size. The last row of a
    // block is kept as the row above the next block's first.
    const size_t filtered = n + 1;
    // 2^18 bytes per block: a 1000-pixel RGBA row is 4001 bytes, giving 65 rows; a row of 2^18
    // bytes or more gets a block of its own.
    const size_t blockRows = filtered >= (size_t(1) << 18) ? 1 : (size_t(1) << 18) / filtered;
    // Capped at the height so a small picture allocates no more than it has.
    const size_t rowsInBlock = blockRows < height ? blockRows : size_t(height);
    auto image = std::unique_ptr<PngImage>(new (std::nothrow) PngImage);
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[rowsInBlock * filtered]);
    std::unique_ptr<unsigned char[]> above(new (std::nothrow) unsigned char[filtered]);
    if (image) image->texels.reset(new (std::nothrow) unsigned char[size_t(width) * height * 4]);
    if (!image || !image->texels || !block || !above) return fail(Error::OutOfMemory, "PNG decoder is out of memory");
    image->width = int(width);
    image->height = int(height);
    // The zeroed row is what the first image row sees above it; byte 0 stands where a filter byte
    // would be, so prev starts one byte in.
    std::memset(above.get(), 0, filtered);

    z_stream* zs = inflater_.get();
    // The same stream is reused across calls, so it must be reset before each decode.
    if (inflateReset(zs) != Z_OK) return fail(Error::Corrupt, "PNG data is corrupt");
    size_t nextSpan = 0;
    zs->next_in = nullptr;
    zs->avail_in = 0;
    bool streamEnded = false;

    const size_t stride = size_t(width) * 4;
    for (uint32_t first = 0; first < height;) {
        // The last block may hold fewer rows.
        const size_t rows = size_t(height - first) < rowsInBlock ? size_t(height - first) : rowsInBlock;
        // Inflate exactly these rows, each with its filter byte; output is
        // bounded by avail_out, so a block never takes more than its rows.
        zs->next_out = block.get();
        // A block is at most 2^18 bytes or one row, so it fits uInt.
        zs->avail_out = uInt(rows * filtered);
        while (zs->avail_out > 0) {
            // A stream that ends before the rows are filled is truncated; bytes after its end are
            // never read.
            if (streamEnded) return fail(Error::Truncated, "PNG data is truncated");
            if (zs->avail_in == 0) {
                if (nextSpan == idat.size()) return fail(Error::Truncated, "PNG data is truncated");
                // IDAT chunks are at most 2^31 - 1 bytes, which fits uInt.
                zs->next_in = const_cast<Bytef*>(idat[nextSpan].data);
                zs->avail_in = uInt(idat[nextSpan].size);
                ++nextSpan;
            }
            // Z_BUF_ERROR means no progress without more input, and the loop then feeds the next
            // span.
            int ret = inflate(zs, Z_NO_FLUSH);
            if (ret == Z_STREAM_END) {
                streamEnded = true;
            } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
                return fail(Error::Corrupt, "PNG data is corrupt");
            }
        }

        const unsigned char* prev = above.get() + 1;
        for (size_t r = 0; r < rows; ++r) {
            unsigned char* cur = block.get() + r * filtered;
            unsigned char* line = cur + 1;
            if (!unfilterRow(cur[0], line, prev, n, bpp)) return fail(Error::UnsupportedFilter, "Unsupported filter");
            // The unfiltered row becomes the row above the next one, inside the same block.
            prev = line;

            unsigned char* out = image->texels.get() + size_t(first + r) * stride;
            switch (colorType) {
            case 6:
                // Color type 6 is already four bytes per pixel and only needs its red and blue
                // swapped.
                rgbaToBgra(line, out, width);
                break;
            case 2:
                // RGB becomes B, G, R with opaque alpha.
                for (uint32_t x = 0; x < width; ++x, out += 4, line += 3) {
                    out[0] = line[2];
                    out[1] = line[1];
                    out[2] = line[0];
                    out[3] = 255;
                }
                break;
            case 4:
                for (uint32_t x = 0; x < width; ++x, out += 4, line += 2) {
                    // Gray is copied into all three color bytes.
                    out[0] = out[1] = out[2] = line[0];
                    out[3] = line[1];
                }
                break;
            default:
                if (bitDepth == 8) {
                    // Every byte indexes one of the 256 entries, so no bound check is needed.
                    for (uint32_t x = 0; x < width; ++x, out += 4) std::memcpy(out, &palette[line[x]], 4);
                } else {
                    // Most significant bits first.
                    const unsigned perByte = 8u / unsigned(bitDepth);
                    const unsigned mask = (1u << bitDepth) - 1u;
                    for (uint32_t x = 0; x < width; ++x, out += 4) {
                        // Example: 2 bits at x = 5 gives perByte 4, shift 8 - 2 * 2 = 4, so index
                        // = (line[1] >> 4) & 3.
                        unsigned shift = 8u - unsigned(bitDepth) * (x % perByte + 1u);
                        unsigned index = (line[x / perByte] >> shift) & mask;
                        std::memcpy(out, &palette[index], 4);
                    }
                }
                break;
            }
        }
        // The block buffer is overwritten by the next inflate, so its last unfiltered row is
        // copied out for the next block's first row.
        std::memcpy(above.get() + 1, prev, n);
        first += uint32_t(rows);
    }
    return image;
}
