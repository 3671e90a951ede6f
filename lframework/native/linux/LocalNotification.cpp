/*
 * Keeps the scheduled local notifications as a JSON file in the app data folder, with the
 * notification types the user allows held in an atomic bit mask. Every change goes through update,
 * which holds one process-wide mutex while it loads the whole list, applies a change and saves
 * only when the change reports one. makeScheduled turns a request into a stored entry with an
 * absolute fire time from the current clock, dropping the alert text, sound and badge that the
 * settings disallow. A store that cannot be read or parsed is renamed aside and counts as empty;
 * single entries that fail validation are skipped.
 */
#include "native/LocalNotification.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

#include <nlohmann/json.hpp>

#include "native/DateTime.h"
#include "native/BoundedJson.h"
#include "native/FileManager.h"
#include "native/Paths.h"

namespace LNative {

namespace {

using json = nlohmann::json;

// The store is small; anything larger is not ours.
constexpr uint64_t kMaxStoreBytes = 1u << 20;

// Every type is allowed until setUserSettings narrows the mask.
std::atomic<unsigned> g_settings{LocalNotification::SETTING_ALL};

// Serialises read-modify-write of the store within the process.
std::mutex& storeMutex() {
    static std::mutex m;
    return m;
}

bool fromJson(const json& j, LocalNotification::Scheduled& out) {
    if (!j.is_object()) return false;
    auto id = j.find("id");
    auto fire = j.find("fireTime");
    // Only id and a numeric fireTime are required; the other fields take defaults when missing or
    // of the wrong type.
    if (id == j.end() || !id->is_number_integer() || fire == j.end() || !fire->is_number()) return false;
    out = LocalNotification::Scheduled{};
    int64_t idValue = id->get<int64_t>();
    // An id outside int range rejects the whole entry rather than being truncated, so an id of
    // 4294967296 is dropped.
    if (idValue < INT32_MIN || idValue > INT32_MAX) return false;
    out.id = int(idValue);
    out.fireTime = fire->get<double>();
    auto text = j.find("text");
    if (text != j.end() && text->is_string()) out.text = text->get<std::string>();
    auto action = j.find("alertAction");
    if (action != j.end() && action->is_string()) out.alertAction = action->get<std::string>();
    auto alert = j.find("alert");
    // Only a JSON true counts; a missing value, the string "true" or the number 1 all give false.
    out.alert = alert != j.end() && alert->is_boolean() && alert->get<bool>();
    auto sound = j.find("sound");
    out.sound = sound != j.end() && sound->is_boolean() && sound->get<bool>();
    auto badge = j.find("badge");
    if (badge != j.end() && badge->is_number_integer()) {
        int64_t b = badge->get<int64_t>();
        // Unlike the id, an out-of-range badge keeps the entry and is stored as 0.
        out.badge = (b >= INT32_MIN && b <= INT32_MAX) ? int(b) : 0;
    }
    return true;
}

json toJson(const LocalNotification::Scheduled& s) {
    return json{{"id", s.id},         {"alert", s.alert}, {"text", s.text}, {"alertAction", s.alertAction},
                {"sound", s.sound},   {"badge", s.badge}, {"fireTime", s.fireTime}};
}

// Reads the list; a store that does not parse is moved aside (kept for
// inspection) and counts as empty.
std::vector<LocalNotification::Scheduled> load(const std::string& path) {
    std::vector<LocalNotification::Scheduled> list;
    // A missing store is an empty list and is not moved aside.
    if (!FileManager::isFileExists(path)) return list;
    std::vector<uint8_t> bytes;
    // Any read failure, including one caused by the kMaxStoreBytes cap, leads to the move-aside
    // branch below.
    bool read = FileManager::readBytes(path, bytes, kMaxStoreBytes);
    json doc;
    if (!read || !parseBoundedJson(bytes.data(), bytes.size(), doc) || !doc.is_object() || !doc.contains("notifications") ||
        !doc["notifications"].is_array()) {
        std::string aside = path + ".corrupt";
        // rename replaces an earlier file of the same name, so only the latest unreadable store is
        // kept.
        std::rename(path.c_str(), aside.c_str());
        std::fprintf(stderr, "LocalNotification: unreadable store moved to %s\n", aside.c_str());
        return list;
    }
    // Entries that fail fromJson are skipped one by one; the rest keep their stored order.
    for (const json& item : doc["notifications"]) {
        LocalNotification::Scheduled s;
        if (fromJson(item, s)) list.push_back(std::move(s));
    }
    return list;
}

bool save(const std::string& path, const std::vector<LocalNotification::Scheduled>& list) {
    json arr = json::array();
    for (const auto& s : list) arr.push_back(toJson(s));
    json doc{{"notifications", std::move(arr)}};
    // Text that is not valid UTF-8 is stored with replacement characters
    // rather than failing the whole store.
    std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace);
    text.push_back('\n');
    return FileManager::writeBytes(path, text.data(), text.size());
}

}  // namespace

std::string LocalNotification::storePath() { return Paths::dataPath("notifications.json"); }

// Bits outside SETTING_ALL are masked off before storing.
void LocalNotification::setUserSettings(unsigned types) { g_settings.store(types & SETTING_ALL); }
unsigned LocalNotification::userSettings() { return g_settings.load(); }

namespace {

// A reminder as the user's settings let it be stored.
LocalNotification::Scheduled makeScheduled(const LocalNotification::Request& r) {
    const unsigned settings = LocalNotification::userSettings();
    LocalNotification::Scheduled s{};
    s.id = r.id;
    // An absolute time in seconds: with a clock of 1000.5 and a delay of 60 it is 1060.5; a
    // negative delay gives a time already past.
    s.fireTime = DateTime::getAsDouble() + double(r.delaySeconds);
    // With alerts disallowed, alert stays false and text and alertAction stay empty, so the text
    // is never stored.
    if (settings & LocalNotification::SETTING_ALERT) {
        s.alert = true;
        s.alertAction = "";
        s.text = r.text ? r.text->asUtf8() : std::string();
    }
    s.sound = (settings & LocalNotification::SETTING_SOUND) && r.withSound;
    // The badge is a flag of 1 or 0, never a count.
    s.badge = (settings & LocalNotification::SETTING_BADGE) ? 1 : 0;
    return s;
}

// One read-modify-write of the store: the store is written (once) only
// when change says it changed the list.
template <class Change>
bool update(Change change) {
    // The lock spans load through save, so two updates cannot both read the old list and lose one
    // change.
    std::lock_guard<std::mutex> lock(storeMutex());
    const std::string path = LocalNotification::storePath();
    std::vector<LocalNotification::Scheduled> list = load(path);
    // An unchanged list is not written, so a missing store stays missing.
    if (!change(list)) return true;
    return save(path, list);
}

bool removeIds(std::vector<LocalNotification::Scheduled>& list, const std::vector<int>& ids) {
    const size_t before = list.size();
    // Removes every entry whose id is listed, including duplicates of one id.
    std::erase_if(list, [&ids](const LocalNotification::Scheduled& s) {
        return std::find(ids.begin(), ids.end(), s.id) != ids.end();
    });
    return list.size() != before;
}

}  // namespace

bool LocalNotification::schedule(int id, LString* text, int delaySeconds, bool withSound) {
    // No id is cancelled here, so scheduling an id that is already stored keeps both entries.
    return replace({Request{id, text, delaySeconds, withSound}}, {});
}

bool LocalNotification::replace(const std::vector<Request>& requests, const std::vector<int>& cancelIds) {
    std::vector<Scheduled> added;
    for (const Request& r : requests) added.push_back(makeScheduled(r));
    return update([&](std::vector<Scheduled>& list) {
        // Cancelling before appending means an id in both cancelIds and requests replaces the old
        // entry with the new one; returning true always rewrites the store, even when both vectors
        // are empty.
        removeIds(list, cancelIds);
        for (Scheduled& s : added) list.push_back(std::move(s));
        return true;
    });
}

bool LocalNotification::cancel(int id) { return cancel(std::vector<int>{id}); }

bool LocalNotification::cancel(const std::vector<int>& ids) {
    // The store is written only when at least one listed id was found.
    return update([&ids](std::vector<Scheduled>& list) { return removeIds(list, ids); });
}

std::vector<LocalNotification::Scheduled> LocalNotification::scheduled() {
    // Held because load can rename a corrupt store, and so that the read waits for any update in
    // progress.
    std::lock_guard<std::mutex> lock(storeMutex());
    return load(storePath());
}

}  // namespace LNative
