/*
 * Measures bracket nesting in one pass that skips string contents, and only when that passes
 * parses with nlohmann::json in non-throwing mode. out is set to null first, so every refusal or
 * parse error leaves it null.
 */
#include "native/BoundedJson.h"

namespace LNative {

bool jsonNestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Only openers outside strings count. With maxDepth 2, "[[1]]" passes, and "[[[1]]]"
            // fails at the third bracket without reading further.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool parseBoundedJson(std::string_view text, nlohmann::json& out, int maxDepth) {
    out = nullptr;
    if (!jsonNestingWithin(text, maxDepth)) return false;
    nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return false;
    out = std::move(parsed);
    return true;
}

}  // namespace LNative
