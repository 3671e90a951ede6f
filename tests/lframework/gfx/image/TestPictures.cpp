/*
 * Builds the inputs the image tests decode. It writes fixed-width integers in either byte order,
 * PNG chunks with their CRC and whole PNGs from a `PngLayout`. It also produces reference encodes
 * and decodes through libpng's memory callbacks, JPEGs through TurboJPEG, raw containers of a
 * magic, a size header and a zlib stream, and repeatable pseudo-random bytes.
 */
#include "lframework/gfx/image/TestPictures.h"

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstring>

namespace testpics {

// Writes most significant byte first, as PNG lengths, sizes and CRCs need.
void put32be(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}
void put32le(Bytes& b, uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<unsigned char>(v >> s));
}
void put16le(Bytes& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// The length field counts only the data. The CRC covers the four type bytes and then the data, and
// the data step is skipped when there is none, as for IEND.
Bytes pngChunk(const char* type, const Bytes& data) {
    Bytes c;
    put32be(c, uint32_t(data.size()));
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
    put32be(c, uint32_t(crc));
    return c;
}

// 13 data bytes, so the chunk is always 25 bytes long; the tests depend on this to overwrite IHDR
// in place.
Bytes ihdr(uint32_t w, uint32_t h, int depth, int colorType, int compress, int filter, int interlace) {
    Bytes d;
    put32be(d, w);
    put32be(d, h);
    d.push_back(static_cast<unsigned char>(depth));
    d.push_back(static_cast<unsigned char>(colorType));
    d.push_back(static_cast<unsigned char>(compress));
    d.push_back(static_cast<unsigned char>(filter));
    d.push_back(static_cast<unsigned char>(interlace));
    return pngChunk("IHDR", d);
}

static Bytes zlibCompress(const Bytes& in) {
    // `compressBound` gives room for the worst case; the buffer is then cut to the length
    // `compress2` reports.
    uLongf n = compressBound(uLong(in.size()));
    Bytes out(n);
    compress2(out.data(), &n, in.data(), uLong(in.size()), 9);
    out.resize(n);
    return out;
}

// The rows are deflated as given, filter bytes included, so the caller decides the filtering.
// Compression and filter method are always written as 0. The stream is split into chunks of
// ceil(size / pieces) bytes, so 100 bytes in 3 pieces give 34, 34 and 32.
Bytes buildPng(const PngLayout& s) {
    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes h = ihdr(s.width, s.height, s.depth, s.colorType, 0, 0, s.interlace);
    png.insert(png.end(), h.begin(), h.end());
    auto add = [&png](const Bytes& c) { png.insert(png.end(), c.begin(), c.end()); };
    if (!s.palette.empty()) add(pngChunk("PLTE", s.palette));
    if (!s.trns.empty()) add(pngChunk("tRNS", s.trns));
    if (s.withIdat) {
        Bytes z = zlibCompress(s.rows);
        size_t pieces = size_t(s.idatPieces > 0 ? s.idatPieces : 1);
        size_t step = (z.size() + pieces - 1) / pieces;
        for (size_t off = 0; off < z.size(); off += step)
            add(pngChunk("IDAT", Bytes(z.begin() + off, z.begin() + std::min(z.size(), off + step))));
    }
    add(pngChunk("IEND", {}));
    return png;
}

// Puts filter byte 0 before each `rowBytes` slice. `pixels` must hold a whole number of rows.
Bytes unfilteredRows(const Bytes& pixels, size_t rowBytes) {
    Bytes rows;
    for (size_t off = 0; off < pixels.size(); off += rowBytes) {
        rows.push_back(0);
        rows.insert(rows.end(), pixels.begin() + off, pixels.begin() + off + rowBytes);
    }
    return rows;
}

namespace {
struct MemWriter {
    Bytes* out;
};
// Appends libpng's output to the caller's vector; flushing has nothing to do in memory.
void writeFn(png_structp p, png_bytep data, png_size_t n) {
    auto* w = static_cast<MemWriter*>(png_get_io_ptr(p));
    w->out->insert(w->out->end(), data, data + n);
}
void flushFn(png_structp) {}
struct MemReader {
    const Bytes* in;
    size_t pos;
};
// `png_error` jumps back to the caller's `setjmp`, so a read past the end ends the decode as a
// failure.
void readFn(png_structp p, png_bytep data, png_size_t n) {
    auto* r = static_cast<MemReader*>(png_get_io_ptr(p));
    if (r->pos + n > r->in->size()) png_error(p, "read past end");
    std::memcpy(data, r->in->data() + r->pos, n);
    r->pos += n;
}
}  // namespace

// Any libpng error jumps back to the `setjmp` and returns an empty buffer. `PNG_ALL_FILTERS` lets
// libpng choose among every filter type row by row.
Bytes libpngEncode(uint32_t w, uint32_t h, int colorType, int depth, const Bytes& samples, const Bytes& palette,
                   const Bytes& trns) {
    Bytes out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return {};
    }
    MemWriter mw{&out};
    png_set_write_fn(p, &mw, writeFn, flushFn);
    png_set_IHDR(p, info, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(p, 0, PNG_ALL_FILTERS);
    if (colorType == 3) {
        std::vector<png_color> pal(palette.size() / 3);
        for (size_t i = 0; i < pal.size(); ++i) pal[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
        png_set_PLTE(p, info, pal.data(), int(pal.size()));
        if (!trns.empty()) png_set_tRNS(p, info, trns.data(), int(trns.size()), nullptr);
    }
    png_write_info(p, info);
    // With packing on, low-depth indexed samples are passed one per byte and libpng packs them
    // into the row.
    if (colorType == 3 && depth < 8) png_set_packing(p);
    // Samples per pixel for the row stride: RGBA 4, RGB 3, grey-alpha 2, anything else 1.
    int channels = colorType == 6 ? 4 : colorType == 2 ? 3 : colorType == 4 ? 2 : 1;
    for (uint32_t y = 0; y < h; ++y)
        png_write_row(p, const_cast<png_bytep>(samples.data() + size_t(y) * w * channels));
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return out;
}

// Asks libpng to expand indexed pixels to RGB and tRNS to alpha, and grey-alpha to RGB. It adds an
// opaque 0xFF alpha after the colour wherever the image has none, then swaps to BGR order. The
// result matches the layout `PngDecoder` produces.
bool libpngDecodeBGRA(const Bytes& png, Bytes& out, uint32_t& w, uint32_t& h) {
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        return false;
    }
    MemReader r{&png, 0};
    png_set_read_fn(p, &r, readFn);
    png_read_info(p, info);
    w = png_get_image_width(p, info);
    h = png_get_image_height(p, info);
    int ct = png_get_color_type(p, info);
    if (ct == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(p);
    if (png_get_valid(p, info, PNG_INFO_tRNS) && ct == PNG_COLOR_TYPE_PALETTE) png_set_tRNS_to_alpha(p);
    if (ct == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(p);
    if (!(ct & PNG_COLOR_MASK_ALPHA) && !(ct == PNG_COLOR_TYPE_PALETTE && png_get_valid(p, info, PNG_INFO_tRNS)))
        png_set_filler(p, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(p);
    png_read_update_info(p, info);
    // The output holds w * h * 4 bytes, and each row pointer lands inside it at a stride of w * 4.
    out.assign(size_t(w) * h * 4, 0);
    std::vector<png_bytep> rows(h);
    for (uint32_t y = 0; y < h; ++y) rows[y] = out.data() + size_t(y) * w * 4;
    png_read_image(p, rows.data());
    png_read_end(p, nullptr);
    png_destroy_read_struct(&p, &info, nullptr);
    return true;
}

// Quality 95 with 4:4:4 sampling keeps flat colours close to the input. Pitch 0 makes TurboJPEG
// take width * 3 as the row stride. Any failure yields an empty buffer.
Bytes turbojpegEncode(int w, int h, const Bytes& rgb) {
    tjhandle tj = tjInitCompress();
    if (!tj) return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    Bytes jpeg;
    if (tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_444, 95, 0) == 0) jpeg.assign(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

// A negative `unpackedOverride` writes the real texel size; a non-negative one writes that value
// instead, for testing mismatched headers.
Bytes rawContainer(uint16_t w, uint16_t h, uint8_t code, const Bytes& texels, int64_t unpackedOverride) {
    Bytes z = zlibCompress(texels);
    Bytes b = {0xBD, 0x07};
    put16le(b, w);
    put16le(b, h);
    b.push_back(code);
    put32le(b, uint32_t(unpackedOverride >= 0 ? uint64_t(unpackedOverride) : texels.size()));
    put32le(b, uint32_t(z.size()));
    b.insert(b.end(), z.begin(), z.end());
    return b;
}

// A 32-bit xorshift with shifts 13, 17 and 5, keeping the low byte of each state. Seed 0 starts
// from 1, not from 0, a state xorshift never leaves.
Bytes noise(size_t n, uint32_t seed) {
    Bytes b(n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<unsigned char>(x);
    }
    return b;
}

}  // namespace testpics
