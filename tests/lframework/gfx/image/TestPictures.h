#pragma once
// Builders of small test pictures: PNG files assembled chunk by chunk (so
// that tests control filters, chunk splits and damage), PNGs written by
// libpng, raw containers, PVR and DDS headers.

#include <cstdint>
#include <string>
#include <vector>

namespace testpics {

using Bytes = std::vector<unsigned char>;

void put32be(Bytes& b, uint32_t v);
void put32le(Bytes& b, uint32_t v);
void put16le(Bytes& b, uint16_t v);

// One chunk: length, type, data, CRC.
Bytes pngChunk(const char* type, const Bytes& data);
Bytes ihdr(uint32_t w, uint32_t h, int depth, int colorType, int compress = 0, int filter = 0, int interlace = 0);

struct PngLayout {
    uint32_t width = 1;
    uint32_t height = 1;
    int depth = 8;
    int colorType = 6;
    Bytes rows;          // filtered rows: each a filter byte then the row bytes
    Bytes palette;       // PLTE contents (empty: no PLTE)
    Bytes trns;          // tRNS contents (empty: no tRNS)
    int idatPieces = 1;  // IDAT chunks the zlib stream is split over
    bool withIdat = true;
    int interlace = 0;
};
Bytes buildPng(const PngLayout& layout);

// Rows with filter type 0 from unfiltered row bytes of rowBytes each.
Bytes unfilteredRows(const Bytes& pixels, size_t rowBytes);

// A PNG written by libpng from 8-bit RGBA, RGB, grey+alpha or palette
// samples (colorType 6, 2, 4, 3; depth for 3 may be 1, 2, 4 or 8), with every
// filter allowed, so that libpng picks a mix of them.
Bytes libpngEncode(uint32_t w, uint32_t h, int colorType, int depth, const Bytes& samples,
                   const Bytes& palette = {}, const Bytes& trns = {});
// Decodes with libpng to B, G, R, A (palette, tRNS and grey expanded).
bool libpngDecodeBGRA(const Bytes& png, Bytes& out, uint32_t& w, uint32_t& h);

// A baseline JPEG of w x h 8-bit RGB samples (4:4:4, quality 95) written by
// libturbojpeg; empty when it fails.
Bytes turbojpegEncode(int w, int h, const Bytes& rgb);

// Raw container: header plus zlib stream of the given texels.
Bytes rawContainer(uint16_t w, uint16_t h, uint8_t code, const Bytes& texels, int64_t unpackedOverride = -1);

// Deterministic pseudo-random bytes.
Bytes noise(size_t n, uint32_t seed);

}  // namespace testpics
