/*
 * Implements the shared file helpers over LSys reads and appends, LNative's bounded parser and its
 * byte writer. A read checks size, then depth and parse, and folds the lower-level failures into
 * the four ReadStatus values.
 */
#include "helpers/servicefiles/ServiceFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "native/BoundedJson.h"
#include "native/FileManager.h"
#include "native/Paths.h"
#include "sys/Files.h"

namespace LServices {

bool jsonDepthWithin(const std::string& text, int maxDepth) { return LNative::jsonNestingWithin(text, maxDepth); }

bool parseJsonBounded(const std::string& text, nlohmann::json& out) {
    return LNative::parseBoundedJson(text, out, kMaxJsonDepth);
}

ReadStatus readJsonFile(const std::string& path, uint64_t maxBytes, nlohmann::json& out) {
    // out is cleared first, so every early return leaves it null.
    out = nullptr;
    std::string text;
    // The reader asks for a buffer of the size it found. A failed resize returns null instead of
    // letting the exception leave the callback.
    LSys::ReadResult r = LSys::readWhole(path, maxBytes, [&text](size_t size) -> uint8_t* {
        try {
            text.resize(size);
        } catch (const std::exception&) {
            return nullptr;
        }
        return reinterpret_cast<uint8_t*>(text.data());
    });
    switch (r.status) {
    case LSys::ReadStatus::ok: break;
    case LSys::ReadStatus::missing: return ReadStatus::missing;
    case LSys::ReadStatus::tooLarge: return ReadStatus::tooLarge;
    // A non-regular file, such as a folder, and any read error are both reported as corrupt.
    case LSys::ReadStatus::notRegular:
    case LSys::ReadStatus::failed: return ReadStatus::corrupt;
    }
    // The text is cut to the bytes actually read, which can be fewer than the buffer requested.
    text.resize(r.length);
    if (!parseJsonBounded(text, out)) return ReadStatus::corrupt;
    return ReadStatus::ok;
}

bool writeJsonFile(const std::string& path, const nlohmann::json& value) {
    // Invalid UTF-8 in strings is replaced instead of making dump throw, so a bad identifier
    // cannot stop the write.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    return LNative::FileManager::writeBytes(path, text.data(), text.size());
}

namespace {
std::string jsonLine(const nlohmann::json& value) {
    std::string line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    return line;
}
}  // namespace

bool appendJsonLine(const std::string& path, const nlohmann::json& value) {
    const std::string line = jsonLine(value);
    return LSys::append(path, line.data(), line.size(), 0600);
}

bool appendJsonLineCapped(const std::string& path, const nlohmann::json& value, uint64_t maxBytes) {
    const std::string line = jsonLine(value);
    struct stat st;
    // Example: a 990-byte log, a 20-byte line and a 1000-byte cap move the log to ".1" first. When
    // stat fails, as with no file yet, there is no rotation.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) + line.size() > maxBytes)
        ::rename(path.c_str(), (path + ".1").c_str());
    return LSys::append(path, line.data(), line.size(), 0600);
}

std::string setting(const char* envVariable, const char* settingsFile, const char* key,
                    const std::string& fallback) {
    if (envVariable) {
        const char* v = std::getenv(envVariable);
        // An empty variable falls through to the file like an unset one.
        if (v && *v) return v;
    }
    if (settingsFile && key) {
        nlohmann::json j;
        if (readJsonFile(LNative::Paths::dataPath(settingsFile), 64 * 1024, j) == ReadStatus::ok && j.is_object()) {
            auto it = j.find(key);
            // A value of another type, such as a number, is skipped in favour of the fallback.
            if (it != j.end() && it->is_string()) return it->get<std::string>();
        }
    }
    return fallback;
}

}  // namespace LServices
