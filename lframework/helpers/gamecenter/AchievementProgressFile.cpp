/*
 * Converts per-player maps of achievement percents to and from their JSON text and files. encode
 * and save write; decode and load read through the same fromJson check, so text and files obey one
 * set of limits. isSafePlayerId vets the player part of a file name before any path is built from
 * it.
 */
#include "helpers/gamecenter/AchievementProgressFile.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "helpers/servicefiles/ServiceFiles.h"
#include "native/FileManager.h"

namespace LServices {

namespace {
constexpr const char* kFormat = "nibblo-achievement-percents";
constexpr int kVersion = 1;

// Everything is validated into a local map and out is assigned only at the end, so any failure
// leaves out empty (it is cleared on entry). Integers are accepted: 50 reads back as 50.0. A
// non-finite percent, an empty or overlong identifier, or more than kMaxEntries entries refuses
// the whole file.
bool fromJson(const nlohmann::json& j, PercentMap& out) {
    out.clear();
    if (!j.is_object()) return false;
    auto f = j.find("format");
    auto v = j.find("version");
    auto p = j.find("percents");
    if (f == j.end() || !f->is_string() || f->get<std::string>() != kFormat) return false;
    if (v == j.end() || !v->is_number_integer() || v->get<int64_t>() != kVersion) return false;
    if (p == j.end() || !p->is_object() || p->size() > AchievementProgressFile::kMaxEntries) return false;
    PercentMap result;
    for (auto it = p->begin(); it != p->end(); ++it) {
        const std::string& id = it.key();
        if (id.empty() || id.size() > AchievementProgressFile::kMaxIdentifierLength) return false;
        if (!it.value().is_number()) return false;
        double percent = it.value().get<double>();
        if (!std::isfinite(percent)) return false;
        result[id] = percent;
    }
    out = std::move(result);
    return true;
}
}  // namespace

// Non-finite percents are written as 0 so that decode does not refuse the file for them; invalid
// UTF-8 in identifiers is replaced rather than thrown.
std::string AchievementProgressFile::encode(const PercentMap& percents) {
    nlohmann::json p = nlohmann::json::object();
    for (const auto& [id, percent] : percents) p[id] = std::isfinite(percent) ? percent : 0.0;
    nlohmann::json j = {{"format", kFormat}, {"version", kVersion}, {"percents", p}};
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The size is checked before parsing, so oversized text is never parsed at all.
bool AchievementProgressFile::decode(const std::string& text, PercentMap& out) {
    out.clear();
    if (text.size() > kMaxFileBytes) return false;
    nlohmann::json j;
    if (!parseJsonBounded(text, j)) return false;
    return fromJson(j, out);
}

// Only a missing file is reported as missing; any other read status than ok, and any ok file
// failing fromJson, counts as refused.
AchievementProgressFile::Load AchievementProgressFile::load(const std::string& path, PercentMap& out) {
    out.clear();
    nlohmann::json j;
    switch (readJsonFile(path, kMaxFileBytes, j)) {
        case ReadStatus::missing:
            return Load::missing;
        case ReadStatus::ok:
            return fromJson(j, out) ? Load::ok : Load::refused;
        default:
            return Load::refused;
    }
}

// Writes whatever encode produces; the entry and identifier limits are not checked here.
bool AchievementProgressFile::save(const std::string& path, const PercentMap& percents) {
    std::string text = encode(percents);
    return LNative::FileManager::writeBytes(path, text.data(), text.size());
}

// No slash is in the allowed set, so the identifier stays a single path component, and the
// leading-dot rule keeps out "." and "..". Bytes at or above 128 fail every range, since c is
// unsigned.
bool AchievementProgressFile::isSafePlayerId(const std::string& playerId) {
    if (playerId.empty() || playerId.size() > 64 || playerId[0] == '.') return false;
    for (unsigned char c : playerId) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace LServices
