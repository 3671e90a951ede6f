#include "helpers/servicefiles/ServiceFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "native/BoundedJson.h"
#include "native/FileManager.h"
#include "native/Paths.h"

namespace LServices {

bool jsonDepthWithin(const std::string& text, int maxDepth) { return LNative::jsonNestingWithin(text, maxDepth); }

bool parseJsonBounded(const std::string& text, nlohmann::json& out) {
    return LNative::parseBoundedJson(text, out, kMaxJsonDepth);
}

ReadStatus readJsonFile(const std::string& path, uint64_t maxBytes, nlohmann::json& out) {
    out = nullptr;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? ReadStatus::missing : ReadStatus::corrupt;
    if (!S_ISREG(st.st_mode)) return ReadStatus::corrupt;
    if (uint64_t(st.st_size) > maxBytes) return ReadStatus::tooLarge;
    std::vector<uint8_t> bytes;
    if (!LNative::FileManager::readBytes(path, bytes, maxBytes)) {
        // Grown past the limit since the check, or unreadable.
        return LNative::FileManager::isFileExists(path) ? ReadStatus::corrupt : ReadStatus::missing;
    }
    std::string text(bytes.begin(), bytes.end());
    if (!parseJsonBounded(text, out)) return ReadStatus::corrupt;
    return ReadStatus::ok;
}

bool writeJsonFile(const std::string& path, const nlohmann::json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    return LNative::FileManager::writeBytes(path, text.data(), text.size());
}

bool appendJsonLine(const std::string& path, const nlohmann::json& value) {
    std::string line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

std::string setting(const char* envVariable, const char* settingsFile, const char* key,
                    const std::string& fallback) {
    if (envVariable) {
        const char* v = std::getenv(envVariable);
        if (v && *v) return v;
    }
    if (settingsFile && key) {
        nlohmann::json j;
        if (readJsonFile(LNative::Paths::dataPath(settingsFile), 64 * 1024, j) == ReadStatus::ok && j.is_object()) {
            auto it = j.find(key);
            if (it != j.end() && it->is_string()) return it->get<std::string>();
        }
    }
    return fallback;
}

}  // namespace LServices
