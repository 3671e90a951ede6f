#include "support/TestPictures.h"

#include <zlib.h>

#include <cstdint>

namespace lftest {

namespace {

void put32(std::string& s, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) s += char((v >> shift) & 0xff);
}

void chunk(std::string& png, const char* type, const std::string& body) {
    put32(png, uint32_t(body.size()));
    const std::string typed = std::string(type) + body;
    png += typed;
    put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

}  // namespace

std::string makeLargePng(int w, int h) {
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string row(size_t(w) * 4 + 1, '\0');
    std::string packed;
    std::string out(1 << 16, '\0');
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
    std::string ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    ihdr += std::string{char(8), char(6), char(0), char(0), char(0)};
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace lftest
