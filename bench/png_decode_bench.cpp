// Decodes the same PNG pictures with the program's decoder and with libpng,
// both producing 32-bit B, G, R, A texels, so the two columns compare like
// with like. The pictures are made here with libpng (default compression,
// every filter allowed) so that the filters are the ones real files carry.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gfx/image/PngDecoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One test picture. colorType is the PNG colour type code passed straight to png_set_IHDR, and it
// also sets the samples per pixel: 4 for type 6, 3 for type 2, 1 for type 3.
struct Picture {
    const char* name;
    uint32_t width, height;
    int colorType;  // 6 RGBA, 2 RGB, 3 indexed
};

// The position in this table is both the benchmark argument and the cache key in encoded.
const Picture kPictures[] = {
    {"atlas_rgba_1024", 1024, 1024, 6},
    {"photo_rgba_512", 512, 512, 6},
    {"photo_rgb_512", 512, 512, 2},
    {"indexed_512", 512, 512, 3},
    {"icon_rgba_64", 64, 64, 6},
};

// One xorshift step on the caller's state, so successive calls give a fixed, repeatable sequence;
// a state of 0 would stay 0.
uint32_t rng(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Samples of one picture: smooth gradients with soft noise ("photo"), or
// flat sprites with transparent gaps and hard edges ("atlas").
Bytes samplesOf(const Picture& p) {
    const int ch = p.colorType == 6 ? 4 : p.colorType == 2 ? 3 : 1;
    Bytes s(size_t(p.width) * p.height * ch);
    // The seed depends only on width and colour type, so every run produces the same bytes, file
    // sizes and timings.
    uint32_t seed = p.width * 7919u + uint32_t(p.colorType);
    bool atlas = std::strncmp(p.name, "atlas", 5) == 0;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            unsigned char* t = &s[(size_t(y) * p.width + x) * ch];
            if (p.colorType == 3) {
                // Palette index from 16 x 16 blocks plus 0..3 of noise, wrapped to 0..255.
                t[0] = static_cast<unsigned char>(((x / 16) * 7 + (y / 16) * 3 + (rng(seed) & 3)) & 255);
                continue;
            }
            if (atlas) {
                uint32_t cell = (x / 64) * 31 + (y / 64) * 17;
                // The picture is cut into 64 x 64 cells; a pixel is inside past a 4-pixel border
                // and within a squared distance of 800 from the cell centre (32, 32). At (20, 32)
                // the sum is 144, inside; at (10, 10) it is 968, outside.
                bool inside = (x % 64) > 4 && (y % 64) > 4 && ((x % 64) - 32) * ((x % 64) - 32) + ((y % 64) - 32) * ((y % 64) - 32) < 800;
                // Colour follows the cell number and the column; outside pixels are 0 in every
                // channel, alpha included, which gives the transparent gaps.
                for (int c = 0; c < 3; ++c) t[c] = inside ? static_cast<unsigned char>(cell * (c + 3) + (x % 64) * c) : 0;
                if (ch == 4) t[3] = inside ? 255 : 0;
            } else {
                // v stays between 28 and 228; each channel adds 20 per channel index and -4..4 of
                // noise, then is clamped, so blue can reach 255.
                double v = 128 + 100 * std::sin(x * 0.02 + y * 0.013) * std::cos(y * 0.021);
                for (int c = 0; c < 3; ++c)
                    t[c] = static_cast<unsigned char>(std::fmin(255.0, std::fmax(0.0, v + c * 20 + double(rng(seed) % 9) - 4)));
                // Alpha runs from 200 to 255 along the diagonals.
                if (ch == 4) t[3] = static_cast<unsigned char>(200 + (x + y) % 56);
            }
        }
    }
    return s;
}

// libpng write callback: appends the encoded bytes to the Bytes set as the I/O pointer.
void writeFn(png_structp p, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}
// Nothing is buffered, so flushing has nothing to do.
void flushFn(png_structp) {}

Bytes encode(const Picture& p) {
    Bytes samples = samplesOf(p);
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error during encoding jumps back here and ends the program, since the benchmarks
    // cannot run without their input.
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(png, &out, writeFn, flushFn);
    png_set_IHDR(png, info, p.width, p.height, 8, p.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Lets libpng pick a filter for each row, so the decoders meet every filter type.
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    std::vector<png_color> pal(256);
    std::vector<png_byte> trns(256);
    // Indexed pictures get a full 256-entry palette; tRNS gives the first 16 entries partial alpha
    // (entry 3 gets 48) and the rest 255, so decoding must expand transparency.
    if (p.colorType == 3) {
        for (int i = 0; i < 256; ++i) {
            pal[i] = {png_byte(i), png_byte(255 - i), png_byte(i * 3)};
            trns[i] = png_byte(i < 16 ? i * 16 : 255);
        }
        png_set_PLTE(png, info, pal.data(), 256);
        png_set_tRNS(png, info, trns.data(), 256, nullptr);
    }
    png_write_info(png, info);
    const int ch = p.colorType == 6 ? 4 : p.colorType == 2 ? 3 : 1;
    // Rows are written one at a time from the sample buffer, width * channels bytes apart.
    for (uint32_t y = 0; y < p.height; ++y) png_write_row(png, &samples[size_t(y) * p.width * ch]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Encodes each picture once, on first use; sameOutput and every benchmark share the result, and
// the returned reference stays valid because std::map does not move existing entries when others
// are inserted.
const Bytes& encoded(int index) {
    static std::map<int, Bytes> cache;
    auto it = cache.find(index);
    if (it == cache.end()) it = cache.emplace(index, encode(kPictures[index])).first;
    return it->second;
}

struct Reader {
    const Bytes* in;
    size_t pos;
};
// Serves the file from memory. Asking past its end raises png_error, which jumps back to the
// setjmp in libpngDecode and makes it return false.
void readFn(png_structp p, png_bytep data, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    if (r->pos + n > r->in->size()) png_error(p, "read past end");
    std::memcpy(data, r->in->data() + r->pos, n);
    r->pos += n;
}

// libpng decoding to the same B, G, R, A texels as the program's decoder,
// into a buffer allocated per picture as the program's decoder does.
bool libpngDecode(const Bytes& file, std::unique_ptr<unsigned char[]>& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On any libpng error the structures are freed and decoding reports failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    Reader r{&file, 0};
    png_set_read_fn(png, &r, readFn);
    png_read_info(png, info);
    const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int ct = png_get_color_type(png, info);
    // These transforms turn palette, tRNS, grey-with-alpha and RGB input into four samples per
    // pixel, then png_set_bgr puts them in B, G, R, A order.
    if (ct == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (ct == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (ct == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Must follow the transform requests and precede reading the rows, so the rows come out
    // transformed.
    png_read_update_info(png, info);
    out.reset(new unsigned char[size_t(w) * h * 4]);
    for (uint32_t y = 0; y < h; ++y) png_read_row(png, out.get() + size_t(y) * w * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Bytes processed counts decoded texels (width * height * 4), not file bytes: 16384 per iteration
// for the 64 x 64 icon.
void setCounters(benchmark::State& state, const Picture& p, const Bytes& file) {
    state.SetLabel(p.name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.width) * p.height * 4);
    state.counters["file_bytes"] = double(file.size());
}

void BM_ProjectDecoder(benchmark::State& state) {
    const Picture& p = kPictures[state.range(0)];
    const Bytes& file = encoded(int(state.range(0)));
    PngDecoder decoder;
    // Each iteration decodes from scratch and allocates a new image, as a real load does.
    for (auto _ : state) {
        std::unique_ptr<PngImage> image = decoder.DecodeImage(file.data(), file.size());
        // A failed decode stops this benchmark with an error instead of timing partial work.
        if (!image) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image->texels.get());
    }
    setCounters(state, p, file);
}

void BM_Libpng(benchmark::State& state) {
    const Picture& p = kPictures[state.range(0)];
    const Bytes& file = encoded(int(state.range(0)));
    // The buffer is created inside the loop so each iteration pays for its own allocation, like
    // the program's decoder.
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> out;
        if (!libpngDecode(file, out)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    setCounters(state, p, file);
}

// Both decoders must agree before their speeds are compared.
bool sameOutput() {
    PngDecoder decoder;
    for (int i = 0; i < int(sizeof kPictures / sizeof kPictures[0]); ++i) {
        std::unique_ptr<PngImage> ours = decoder.DecodeImage(encoded(i).data(), encoded(i).size());
        std::unique_ptr<unsigned char[]> theirs;
        if (!ours || !libpngDecode(encoded(i), theirs)) return false;
        // Compares width * height * 4 bytes, taking the size from the program's image.
        if (std::memcmp(ours->texels.get(), theirs.get(), size_t(ours->width) * ours->height * 4) != 0) {
            std::fprintf(stderr, "%s: decoders disagree\n", kPictures[i].name);
            return false;
        }
    }
    return true;
}

void registerAll() {
    for (int i = 0; i < int(sizeof kPictures / sizeof kPictures[0]); ++i) {
        // Registers the two decoders for each picture under "project/" and "libpng/" names that
        // differ only in that prefix.
        benchmark::RegisterBenchmark((std::string("project/") + kPictures[i].name).c_str(), BM_ProjectDecoder)->Arg(i);
        benchmark::RegisterBenchmark((std::string("libpng/") + kPictures[i].name).c_str(), BM_Libpng)->Arg(i);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!sameOutput()) return 1;
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
