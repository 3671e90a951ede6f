// The main thread's share of showing a banner picture, before and after the
// pictures were checked by their headers and decoded on a worker:
//   old_*: the picture checked by decoding it whole, then decoded again
//          for its texture, both on the calling thread;
//   new_*: the header read and checked against the slot's limit, and the
//          picture element made (its worker decodes an accepted picture;
//          the benchmark waits for it outside the timed part).
// Pictures: hostile, 8192 x 8192 (about 260 KB of PNG, 256 MB decoded),
// refused by the new path unread; largest, 1536 x 2272, the most an
// interstitial shows. Made at start in a temporary folder.
// Peak memory: run one benchmark per process (--benchmark_filter) and
// compare the processes (e.g. /usr/bin/time -v).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gfx/image/PictureDecoder.h"
#include "helpers/Banners/BannerPicture.h"
#include "ios/LObject.h"
#include "native/FileManager.h"
#include "native/ImageChecker.h"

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

// An RGBA PNG of w x h grey pixels, compressed row by row.
std::string png(int w, int h) {
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    std::string row(size_t(w) * 4 + 1, char(0x80));
    row[0] = 0;
    std::string packed, out(1 << 16, '\0');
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
    std::string file = "\x89PNG\r\n\x1a\n";
    chunk(file, "IHDR", ihdr);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", "");
    return file;
}

std::string folder() {
    static const std::string dir = [] {
        char name[] = "/tmp/banner-bench-XXXXXX";
        const char* made = mkdtemp(name);
        if (!made) std::abort();
        return std::string(made);
    }();
    return dir;
}

std::string pictureFile(int w, int h) {
    const std::string path = folder() + "/" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    if (!LNative::FileManager::isFileExists(LString::createFromStdString(path))) {
        const std::string bytes = png(w, h);
        if (!LNative::FileManager::writeBytes(path, bytes.data(), bytes.size())) std::abort();
    }
    return path;
}

void oldPath(benchmark::State& state, int w, int h) {
    const std::string path = pictureFile(w, h);
    for (auto _ : state) {
        // The check by decoding whole, then the texture's own decode.
        benchmark::DoNotOptimize(LNative::ImageChecker::isImage(LString::createFromStdString(path)));
        std::vector<uint8_t> bytes;
        LNative::FileManager::readBytes(path, bytes, Banners::kMaxPictureBytes);
        LImage::Picture picture;
        benchmark::DoNotOptimize(LImage::decodePicture(LImage::kPng, bytes.data(), bytes.size(),
                                                       Texture2DPixelFormat::RGB565, nullptr, picture));
        LAutoReleasePool::instance()->performAutorelease();
    }
}

void newPath(benchmark::State& state, int w, int h) {
    const std::string path = pictureFile(w, h);
    const Banners::PictureLimit limit = Banners::pictureLimit(1);  // the interstitial's
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        benchmark::DoNotOptimize(Banners::checkPictureFile(path, limit, bytes));
        BannerPicture* picture = BannerPicture::create(LString::createFromStdString(path), limit, true);
        state.PauseTiming();
        // The worker's share, outside the main thread's time.
        while (picture && picture->isDecoding()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        LAutoReleasePool::instance()->performAutorelease();
        state.ResumeTiming();
    }
}

void BM_Banner_old_hostile_8192(benchmark::State& s) { oldPath(s, 8192, 8192); }
void BM_Banner_new_hostile_8192(benchmark::State& s) { newPath(s, 8192, 8192); }
void BM_Banner_old_largest_1536x2272(benchmark::State& s) { oldPath(s, 1536, 2272); }
void BM_Banner_new_largest_1536x2272(benchmark::State& s) { newPath(s, 1536, 2272); }

}  // namespace

BENCHMARK(BM_Banner_old_hostile_8192)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Banner_new_hostile_8192)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Banner_old_largest_1536x2272)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Banner_new_largest_1536x2272)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
