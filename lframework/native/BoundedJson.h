#pragma once
// Parsing JSON that came from outside (files in the data folder, settings,
// downloads): the nesting of arrays and objects is measured before the text
// is parsed, so that a deeply nested document is refused instead of being
// built into a value that is copied, compared and freed recursively.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

namespace LNative {

// Deepest nesting of arrays and objects accepted in outside JSON.
inline constexpr int kMaxJsonNesting = 32;

// Whether the nesting of brackets outside strings stays within maxDepth.
bool jsonNestingWithin(std::string_view text, int maxDepth);

// Parses the text when its nesting is within maxDepth and it is valid JSON;
// otherwise false, with out null. Never throws.
bool parseBoundedJson(std::string_view text, nlohmann::json& out, int maxDepth = kMaxJsonNesting);
inline bool parseBoundedJson(const uint8_t* bytes, size_t length, nlohmann::json& out,
                             int maxDepth = kMaxJsonNesting) {
    return parseBoundedJson(std::string_view(reinterpret_cast<const char*>(bytes), length), out, maxDepth);
}

}  // namespace LNative
