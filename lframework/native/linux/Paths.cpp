/*
 * Builds the per-user data and cache folder paths from the XDG base variables, falling back to
 * folders under the home directory. The home comes from an absolute HOME, else the password
 * database, else a per-user folder under /tmp. Each dataDir or cacheDir call recomputes its path
 * and tries to create it with mode 0700 before returning it.
 */
#include "native/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "native/FileManager.h"

namespace LNative {

namespace {

std::string homeDir() {
    const char* h = std::getenv("HOME");
    if (h && h[0] == '/') return h;
    struct passwd pw;
    struct passwd* res = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_dir && res->pw_dir[0] == '/')
        return res->pw_dir;
    // No usable home: a private folder under /tmp keeps the program
    // working rather than writing into the current folder.
    return "/tmp/nibblo-" + std::to_string(getuid());
}

std::string appDir(const char* variable, const char* fallback) {
    std::string dir = Paths::xdgBase(variable, fallback) + "/" + Paths::appFolderName();
    FileManager::makeFolders(dir, 0700);
    return dir;
}

std::string join(const std::string& dir, const std::string& name) {
    if (name.empty()) return dir;
    // A leading slash in name is not doubled: with dir "/d", both "/x" and "x" give "/d/x".
    if (name[0] == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace

const char* Paths::appFolderName() { return "nibblo"; }

std::string Paths::xdgBase(const char* variable, const char* fallbackUnderHome) {
    const char* v = variable ? std::getenv(variable) : nullptr;
    // The XDG rules: a relative path is invalid and is ignored.
    if (v && v[0] == '/') {
        std::string s(v);
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    }
    return homeDir() + "/" + fallbackUnderHome;
}

std::string Paths::dataDir() { return appDir("XDG_DATA_HOME", ".local/share"); }
std::string Paths::cacheDir() { return appDir("XDG_CACHE_HOME", ".cache"); }
std::string Paths::dataPath(const std::string& name) { return join(dataDir(), name); }
std::string Paths::cachePath(const std::string& name) { return join(cacheDir(), name); }

}  // namespace LNative
