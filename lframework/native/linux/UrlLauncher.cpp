#include "native/linux/UrlLauncher.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <cstdio>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace LNative::linux_impl {
namespace {

std::mutex g_spawnMutex;
SpawnFunction g_spawn;  // empty: posix_spawnp

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Decodes strict UTF-8 and refuses control characters. False for malformed
// input (overlong forms, surrogates, truncated sequences).
bool isCleanUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            extra = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (s.size() - i <= size_t(extra)) return false;  // cut off by the end
        for (int k = 1; k <= extra; ++k) {
            unsigned char c = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return false;
        i += size_t(extra) + 1;
    }
    return true;
}

}  // namespace

bool isOpenableWebUrl(std::string_view url) {
    size_t schemeLen;
    if (startsWithNoCase(url, "https://"))
        schemeLen = 8;
    else if (startsWithNoCase(url, "http://"))
        schemeLen = 7;
    else
        return false;
    if (!isCleanUtf8(url)) return false;
    // A host must follow the scheme.
    if (url.size() == schemeLen) return false;
    char first = url[schemeLen];
    if (first == '/' || first == '?' || first == '#' || first == ' ') return false;
    return true;
}

void setSpawnFunction(SpawnFunction fn) {
    std::lock_guard<std::mutex> lock(g_spawnMutex);
    g_spawn = std::move(fn);
}

pid_t spawnWithPosixSpawnp(const char* file, char* const argv[]) {
    // The opener (and the browser it starts) gets the standard streams
    // only, never the game's files, sockets or graphics device.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, file, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    return pid;
}

bool launchWebUrl(const std::string& url) {
    if (!isOpenableWebUrl(url)) return false;
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    SpawnFunction fn;
    {
        std::lock_guard<std::mutex> lock(g_spawnMutex);
        fn = g_spawn;
    }
    pid_t pid = fn ? fn(program.c_str(), argv.data()) : spawnWithPosixSpawnp(program.c_str(), argv.data());
    if (pid <= 0) return false;
    if (!fn) {
        // Reap the opener when it ends; the game does not wait for it.
        try {
            std::thread([pid] {
                int status = 0;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } catch (const std::system_error&) {
            // No thread for the reaper: the opener stays a zombie until the
            // game exits, which is harmless; the address was still opened.
        }
    }
    return true;
}

}  // namespace LNative::linux_impl
