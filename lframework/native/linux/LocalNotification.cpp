#include "native/LocalNotification.h"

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
    if (id == j.end() || !id->is_number_integer() || fire == j.end() || !fire->is_number()) return false;
    out = LocalNotification::Scheduled{};
    int64_t idValue = id->get<int64_t>();
    if (idValue < INT32_MIN || idValue > INT32_MAX) return false;
    out.id = int(idValue);
    out.fireTime = fire->get<double>();
    auto text = j.find("text");
    if (text != j.end() && text->is_string()) out.text = text->get<std::string>();
    auto action = j.find("alertAction");
    if (action != j.end() && action->is_string()) out.alertAction = action->get<std::string>();
    auto alert = j.find("alert");
    out.alert = alert != j.end() && alert->is_boolean() && alert->get<bool>();
    auto sound = j.find("sound");
    out.sound = sound != j.end() && sound->is_boolean() && sound->get<bool>();
    auto badge = j.find("badge");
    if (badge != j.end() && badge->is_number_integer()) {
        int64_t b = badge->get<int64_t>();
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
    if (!FileManager::isFileExists(path)) return list;
    std::vector<uint8_t> bytes;
    bool read = FileManager::readBytes(path, bytes, kMaxStoreBytes);
    json doc;
    if (!read || !parseBoundedJson(bytes.data(), bytes.size(), doc) || !doc.is_object() || !doc.contains("notifications") ||
        !doc["notifications"].is_array()) {
        std::string aside = path + ".corrupt";
        std::rename(path.c_str(), aside.c_str());
        std::fprintf(stderr, "LocalNotification: unreadable store moved to %s\n", aside.c_str());
        return list;
    }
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

void LocalNotification::setUserSettings(unsigned types) { g_settings.store(types & SETTING_ALL); }
unsigned LocalNotification::userSettings() { return g_settings.load(); }

bool LocalNotification::schedule(int id, LString* text, int delaySeconds, bool withSound) {
    const unsigned settings = userSettings();
    Scheduled s{};
    s.id = id;
    s.fireTime = DateTime::getAsDouble() + double(delaySeconds);
    if (settings & SETTING_ALERT) {
        s.alert = true;
        s.alertAction = "";
        s.text = text ? text->asUtf8() : std::string();
    }
    s.sound = (settings & SETTING_SOUND) && withSound;
    s.badge = (settings & SETTING_BADGE) ? 1 : 0;

    std::lock_guard<std::mutex> lock(storeMutex());
    const std::string path = storePath();
    std::vector<Scheduled> list = load(path);
    list.push_back(std::move(s));
    return save(path, list);
}

bool LocalNotification::cancel(int id) {
    std::lock_guard<std::mutex> lock(storeMutex());
    const std::string path = storePath();
    std::vector<Scheduled> list = load(path);
    size_t before = list.size();
    std::erase_if(list, [id](const Scheduled& s) { return s.id == id; });
    if (list.size() == before) return true;
    return save(path, list);
}

std::vector<LocalNotification::Scheduled> LocalNotification::scheduled() {
    std::lock_guard<std::mutex> lock(storeMutex());
    return load(storePath());
}

}  // namespace LNative
