#pragma once
// Helpers shared by the fuzz targets: a private data and cache folder for
// targets whose readers take their input from files, a check that aborts
// (so that libFuzzer keeps the input) when an invariant breaks, and a walk
// that puts a built element tree to use.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "visual/BaseElement.h"

namespace fuzzsupport {

inline void check(bool ok) {
    if (!ok) std::abort();
}

// Points XDG_DATA_HOME and XDG_CACHE_HOME at a new private folder; returns
// the data folder of the application ("<data>/nibblo"). The folder lives
// in memory (/dev/shm) when it can: the readers write their files durably
// (fsync), which on a disk costs milliseconds per input and would make
// file I/O, not the reader, the cost of every run. It is removed at exit.
inline std::string privateFolders(const char* name) {
    const bool shm = access("/dev/shm", W_OK | X_OK) == 0;
    std::string dir = std::string(shm ? "/dev/shm" : "/tmp") + "/lf_fuzz_" + name + "_XXXXXX";
    if (!mkdtemp(dir.data())) std::abort();
    static std::string removeAtExit;
    removeAtExit = dir;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(removeAtExit, ignored);
    });
    const std::string data = dir + "/data", cache = dir + "/cache";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const std::string app = data + "/nibblo";
    std::error_code error;
    std::filesystem::create_directories(app, error);
    if (error) std::abort();
    std::filesystem::create_directories(cache + "/nibblo", error);
    if (error) std::abort();
    return app;
}

// Replaces the file's bytes with the input.
inline void writeInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// Plays the first timelines of every element of the tree (bounded in depth
// and breadth) and steps it a few times, so that what the factory built is
// run as the game would run it.
inline void exercise(BaseElement* e, int depth = 0) {
    if (!e || depth > 64) return;
    for (int i = 0; i < e->getTimelinesCount() && i < 8; ++i) e->playTimeline(i);
    for (int step = 0; step < 3; ++step) e->update(0.4f);
    for (int i = 0; i < e->childrenCount() && i < 16; ++i) exercise(e->getChild(i), depth + 1);
}

}  // namespace fuzzsupport
