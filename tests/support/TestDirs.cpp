/*
 * Keeps one private temporary root for a test run, points the XDG data and cache variables into
 * it, and hands out numbered subfolders and whole-file read and write helpers. setUpPrivateXdgDirs
 * must run first, since the other functions build paths on the root it sets.
 */
#include "support/TestDirs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace lftest {
namespace {
std::string g_root;
int g_counter = 0;
}

void setUpPrivateXdgDirs() {
    char tmpl[] = "/tmp/lftest-XXXXXX";
    char* d = mkdtemp(tmpl);
    // Without a private root the run stops at once rather than use the real XDG folders.
    if (!d) std::abort();
    g_root = d;
    std::filesystem::create_directories(g_root + "/data");
    std::filesystem::create_directories(g_root + "/cache");
    setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_root + "/cache").c_str(), 1);
}

void removePrivateXdgDirs() {
    // Setting LF_KEEP_TEST_DIRS keeps the folders for inspection; errors while removing are
    // ignored.
    if (!g_root.empty() && !std::getenv("LF_KEEP_TEST_DIRS")) {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    }
}

const std::string& tempRoot() { return g_root; }

std::string makeTempDir(const std::string& hint) {
    // The counter keeps names unique: hint "srv" gives root/srv-1, then root/srv-2.
    std::string p = g_root + "/" + hint + "-" + std::to_string(++g_counter);
    std::filesystem::create_directories(p);
    return p;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // Any existing content is replaced, and the bytes are written unchanged in binary mode.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace lftest
