#include "gfx/linux/DriverCache.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace LF::Linux::driver_cache {

namespace {

std::string passwdHome() {
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return "";
}

// The path without its last component ("" when nothing is left).
std::string parentOf(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string sizeText(uint64_t bytes) {
    char text[32];
    if (bytes >= (uint64_t(1) << 20))
        std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / double(1 << 20));
    else
        std::snprintf(text, sizeof text, "%llu KiB", static_cast<unsigned long long>(bytes >> 10));
    return text;
}

}  // namespace

std::string folder(const std::function<const char*(const char*)>& getenv, const std::string& home) {
    for (const char* name : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR", "XDG_CACHE_HOME"})
        if (const char* base = getenv(name)) return *base ? std::string(base) + "/mesa_shader_cache" : "";
    if (home.empty()) return "";
    return home + "/.cache/mesa_shader_cache";
}

std::string problem(const std::string& folder, uint64_t minFreeBytes) {
    if (folder.empty()) return "no folder for it";
    // The nearest part of the path that exists: the folder itself, or where
    // the driver would make it.
    std::string at = folder;
    struct stat st;
    while (::stat(at.c_str(), &st) != 0) {
        // A file on the way (ENOTDIR) is found as the walk goes up.
        if (errno != ENOENT && errno != ENOTDIR) return at + " cannot be looked at: " + std::strerror(errno);
        at = parentOf(at);
        if (at.empty()) at.assign(1, '.');  // not = ".": GCC 12 at -O3 warns falsely of overlap
    }
    if (!S_ISDIR(st.st_mode)) return at + " is not a folder";
    if (::access(at.c_str(), W_OK | X_OK) != 0) return at + " cannot be written: " + std::strerror(errno);
    struct statvfs fs;
    if (::statvfs(at.c_str(), &fs) != 0) return at + " cannot be measured: " + std::strerror(errno);
    const uint64_t freeBytes = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
    if (freeBytes < minFreeBytes) return at + " has " + sizeText(freeBytes).append(" free");
    return "";
}

Outcome prepare() {
    static bool done = false;
    static Outcome outcome = Outcome::kept;
    if (done) return outcome;
    done = true;
    if (std::getenv("MESA_SHADER_CACHE_DISABLE") || std::getenv("MESA_GLSL_CACHE_DISABLE")) {
        outcome = Outcome::userSetting;
        return outcome;
    }
    const std::string where = folder([](const char* name) { return std::getenv(name); }, passwdHome());
    // No folder: the driver keeps no cache on disk.
    if (where.empty()) return outcome;
    const std::string why = problem(where);
    if (why.empty()) return outcome;
    // setenv runs before any other thread of the process exists (see the
    // header), so nothing reads the environment meanwhile.
    if (::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0) == 0) {
        outcome = Outcome::turnedOff;
        std::fprintf(stderr, "The GL driver's shader cache is off for this run: %s\n", why.c_str());
    }
    return outcome;
}

}  // namespace LF::Linux::driver_cache
