/*
 * Builds PNG files in memory for tests. makePng and makeLargePng produce zlib-compressed pixel
 * rows, makePngHeader produces a header with no image data, and makeDamagedPngs corrupts a valid
 * makePng result three ways. Every variant goes through pngFile, which writes the signature, IHDR,
 * an optional IDAT and IEND, each wrapped by chunk with its length and CRC.
 */
#include "support/TestPictures.h"

#include <zlib.h>

namespace lftest {

namespace {

// Appends v most significant byte first, the byte order PNG uses for chunk lengths, image sizes
// and CRCs.
void put32(std::string& s, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) s += char((v >> shift) & 0xff);
}

void chunk(std::string& png, const char* type, const std::string& body) {
    put32(png, uint32_t(body.size()));
    const std::string typed = std::string(type, 4) + body;
    png += typed;
    // The CRC covers the four type bytes and the body but not the length, which is why it is
    // computed over typed rather than over what was appended.
    put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// An 8-bit RGBA PNG of w x h with the packed image data (none: a header
// only).
std::string pngFile(int w, int h, const std::string* packed) {
    std::string ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    ihdr += std::string{char(8), char(6), char(0), char(0), char(0)};
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    if (packed) chunk(png, "IDAT", *packed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace

std::string makePng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::string raw;
    // Each row starts with a filter byte of 0 followed by w RGBA pixels, so raw holds h * (1 + 4w)
    // bytes; for 2 x 2 that is 18.
    for (int y = 0; y < h; ++y) {
        raw += char(0);
        for (int x = 0; x < w; ++x) raw += std::string{char(r), char(g), char(b), char(a)};
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    // compress stores the real compressed length in size, so the buffer shrinks from the
    // compressBound worst case to the bytes actually written.
    packed.resize(size);
    return pngFile(w, h, &packed);
}

std::string makeLargePng(int w, int h) {
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string row(size_t(w) * 4 + 1, '\0');
    std::string packed;
    std::string out(1 << 16, '\0');
    // The same zeroed row is fed h times. The extra pass with y == h feeds no input and finishes
    // the stream, and the inner loop keeps draining while deflate fills the whole 64 KiB buffer.
    for (int y = 0; y <= h; ++y) {
        const bool last = y == h;
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return pngFile(w, h, &packed);
}

std::string makePngHeader(int w, int h) { return pngFile(w, h, nullptr); }

std::vector<DamagedPicture> makeDamagedPngs(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const std::string whole = makePng(w, h, r, g, b, 255);
    // The signature and the IHDR chunk.
    const std::string header = whole.substr(0, 8 + 25);
    std::string garbage;
    for (int i = 0; i < 96; ++i) garbage += char((i * 37 + r + g + b) & 0xff);
    // 0xff: no compression method that zlib streams name.
    const std::string notCompressed = "\xff" + std::string(size_t(w) * 4, char(r ^ 0x5a));
    // The header slice is 8 signature bytes plus IHDR's 4-byte length, 4-byte type, 13-byte body
    // and 4-byte CRC. Cutting 20 bytes removes the 12-byte IEND and the last 8 bytes of IDAT.
    return {
        {"a body cut short", whole.substr(0, whole.size() - 20)},
        {"garbage after the header", header + garbage},
        {"image data that is not compressed data", pngFile(w, h, &notCompressed)},
    };
}

}  // namespace lftest
