#pragma once
// Helpers shared by the fuzz targets: a private data and cache folder for
// targets whose readers take their input from files, and a check that
// aborts (so that libFuzzer keeps the input) when an invariant breaks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzzsupport {

inline void check(bool ok) {
    if (!ok) std::abort();
}

// Points XDG_DATA_HOME and XDG_CACHE_HOME at a new private folder; returns
// the data folder of the application ("<data>/nibblo").
inline std::string privateFolders(const char* name) {
    std::string dir = std::string("/tmp/lf_fuzz_") + name + "_XXXXXX";
    if (!mkdtemp(dir.data())) std::abort();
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

}  // namespace fuzzsupport
