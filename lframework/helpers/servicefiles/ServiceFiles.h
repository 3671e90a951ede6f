#pragma once
// Small file helpers shared by the service layers (game service, cloud
// store, analytics): bounded JSON reads of files that came from outside,
// atomic JSON writes, appended JSON lines and settings lookups.
//
// Every file these layers read back is untrusted: its size is checked before
// it is read, its nesting depth before it is parsed, and a file that fails
// any check gives a clear failure and no partial data.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace LServices {

// Largest nesting of arrays and objects accepted in a file read back.
inline constexpr int kMaxJsonDepth = 32;  // LNative::kMaxJsonNesting

enum class ReadStatus {
    ok,         // parsed
    missing,    // no such file
    tooLarge,   // larger than the limit
    corrupt,    // unreadable, too deep or not JSON
};

// Reads the file at path (at most maxBytes) and parses it into out.
// out is left null unless the result is ok.
ReadStatus readJsonFile(const std::string& path, uint64_t maxBytes, nlohmann::json& out);
// Parses text with the same depth check; false (out null) on failure.
bool parseJsonBounded(const std::string& text, nlohmann::json& out);
// Whether the nesting of brackets outside strings stays within maxDepth.
bool jsonDepthWithin(const std::string& text, int maxDepth);

// Writes the value atomically (temporary file, flush, rename).
bool writeJsonFile(const std::string& path, const nlohmann::json& value);
// Appends one line (the compact JSON text and a newline) with one write;
// the file is created with mode 0600 when missing.
bool appendJsonLine(const std::string& path, const nlohmann::json& value);
// The same for a log that must not grow without a bound: when the line
// would take the file over maxBytes, the file is first renamed to
// "<path>.1" (replacing an older one) and the line starts a new file, so
// the log and its predecessor stay within about twice maxBytes.
bool appendJsonLineCapped(const std::string& path, const nlohmann::json& value, uint64_t maxBytes);

// A setting: the environment variable when set and not empty, else the
// string under key in the JSON object file settingsFile of the data folder
// (absent, unreadable or of another type: skipped), else fallback.
std::string setting(const char* envVariable, const char* settingsFile, const char* key,
                    const std::string& fallback);

}  // namespace LServices
