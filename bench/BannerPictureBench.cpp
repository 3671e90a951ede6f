// The main thread's share of showing a banner picture, before and after the
// pictures were checked by their headers and decoded on a worker:
//   old_*: the picture checked by decoding it whole, then decoded again
//          for its texture, both on the calling thread;
//   new_*: the header read and checked against the slot's limit, and the
//          picture element made (its worker decodes an accepted picture;
//          the benchmark waits for it outside the timed part).
// Pictures (transparent, made by the tests' picture maker): hostile, 8192 x
// 8192 (about 260 KB of PNG, 256 MB decoded),
// refused by the new path unread; largest, 1536 x 2272, the most an
// interstitial shows. Made at start in a temporary folder.
// Peak memory: run one benchmark per process (--benchmark_filter) and
// compare the processes (e.g. /usr/bin/time -v).
#include <benchmark/benchmark.h>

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
#include "support/TestPictures.h"

namespace {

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
        const std::string bytes = lftest::makeLargePng(w, h);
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
