#pragma once
// Files of achievement percents per player ("storedAchievements2_<player>"
// and "cachedAchievements_<player>" in the data folder). The format is a
// JSON object:
//
//   {"format": "nibblo-achievement-percents", "version": 1,
//    "percents": {"<achievement identifier>": <percent>, ...}}
//
// A file read back is outside input: at most kMaxFileBytes, at most
// kMaxEntries identifiers of 1..kMaxIdentifierLength bytes, each percent a
// finite number. A file that breaks any rule is refused as a whole.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace LServices {

using PercentMap = std::map<std::string, double>;

class AchievementProgressFile {
public:
    static constexpr uint64_t kMaxFileBytes = 256 * 1024;
    static constexpr size_t kMaxEntries = 1024;
    static constexpr size_t kMaxIdentifierLength = 256;

    enum class Load { ok, missing, refused };

    // Reads the file into out (emptied first; left empty unless ok).
    static Load load(const std::string& path, PercentMap& out);
    // Writes the map atomically; false when it could not be written.
    static bool save(const std::string& path, const PercentMap& percents);

    // The text form, and its reader (false, out empty, on any violation).
    static std::string encode(const PercentMap& percents);
    static bool decode(const std::string& text, PercentMap& out);

    // Whether a player identifier may become part of a file name: 1 to 64
    // bytes of letters, digits and "._:-", not starting with a dot.
    static bool isSafePlayerId(const std::string& playerId);
};

}  // namespace LServices
