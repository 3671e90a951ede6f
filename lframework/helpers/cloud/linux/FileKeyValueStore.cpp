#include "helpers/cloud/linux/FileKeyValueStore.h"

#include <cstdlib>

#include "helpers/servicefiles/ServiceFiles.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "native/Paths.h"

namespace LServices {

namespace {
constexpr const char* kFormat = "nibblo-cloud-store";
constexpr int kVersion = 1;
}  // namespace

std::unique_ptr<CloudKeyValueStore> createPlatformCloudStore() { return std::make_unique<FileKeyValueStore>(); }

FileKeyValueStore::FileKeyValueStore(std::string path)
    : path_(path.empty() ? LNative::Paths::dataPath("cloud_store.json") : std::move(path)),
      alive_(std::make_shared<bool>(true)) {}

bool FileKeyValueStore::isAvailable() {
    const char* v = std::getenv("LF_CLOUD_STORE");
    if (!v) return true;
    std::string s(v);
    return !(s == "off" || s == "0" || s == "false");
}

bool FileKeyValueStore::readShared(std::map<std::string, nlohmann::json>& values, std::string& text) {
    lastReadRefused_ = false;
    std::vector<uint8_t> bytes;
    if (!LNative::FileManager::isFileExists(path_)) return false;
    if (!LNative::FileManager::readBytes(path_, bytes, kMaxFileBytes)) {
        lastReadRefused_ = true;
        return false;
    }
    std::string candidate(bytes.begin(), bytes.end());
    nlohmann::json j;
    bool ok = parseJsonBounded(candidate, j) && j.is_object();
    if (ok) {
        auto f = j.find("format");
        auto v = j.find("version");
        auto vals = j.find("values");
        ok = f != j.end() && f->is_string() && f->get<std::string>() == kFormat && v != j.end() &&
             v->is_number_integer() && v->get<int64_t>() == kVersion && vals != j.end() && vals->is_object();
        if (ok) {
            for (auto it = vals->begin(); it != vals->end(); ++it) {
                if (!it.value().is_object()) {
                    ok = false;
                    break;
                }
            }
        }
        if (ok) {
            std::map<std::string, nlohmann::json> result;
            for (auto it = vals->begin(); it != vals->end(); ++it) result[it.key()] = it.value();
            values = std::move(result);
            text = std::move(candidate);
            return true;
        }
    }
    lastReadRefused_ = true;
    return false;
}

bool FileKeyValueStore::writeShared(const std::map<std::string, nlohmann::json>& values, std::string& text) {
    nlohmann::json vals = nlohmann::json::object();
    for (const auto& [k, v] : values) vals[k] = v;
    nlohmann::json j = {{"format", kFormat}, {"version", kVersion}, {"values", vals}};
    std::string out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (out.size() > kMaxFileBytes) return false;
    if (!LNative::FileManager::writeBytes(path_, out.data(), out.size())) return false;
    text = std::move(out);
    return true;
}

void FileKeyValueStore::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    std::string text;
    if (readShared(values_, text)) lastSeen_ = std::move(text);
}

void FileKeyValueStore::setDictionary(const std::string& key, const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return;
    ensureLoaded();
    values_[key] = dictionary;
    dirty_[key] = dictionary;
}

std::optional<nlohmann::json> FileKeyValueStore::dictionaryForKey(const std::string& key) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool FileKeyValueStore::takeInExternalChanges() {
    std::map<std::string, nlohmann::json> shared;
    std::string text;
    if (!readShared(shared, text) || text == lastSeen_) return false;
    lastSeen_ = std::move(text);
    // What this device set and has not written yet stays.
    for (const auto& [k, v] : dirty_) shared[k] = v;
    values_ = std::move(shared);
    return true;
}

bool FileKeyValueStore::synchronize() {
    ++syncCount_;
    ensureLoaded();
    bool changed = takeInExternalChanges();
    bool ok = true;
    if (!dirty_.empty()) {
        std::map<std::string, nlohmann::json> shared;
        std::string text;
        readShared(shared, text);
        for (const auto& [k, v] : dirty_) shared[k] = v;
        ok = writeShared(shared, text);
        if (ok) {
            lastSeen_ = std::move(text);
            values_ = std::move(shared);
            dirty_.clear();
        }
    }
    if (changed) announce();
    return ok;
}

void FileKeyValueStore::setExternalChangeHandler(std::function<void()> handler) { handler_ = std::move(handler); }

void FileKeyValueStore::announce() {
    std::weak_ptr<bool> alive = alive_;
    LNative::MainQueue::post([this, alive] {
        if (alive.lock() && handler_) handler_();
    });
}

bool FileKeyValueStore::simulateExternalChange(const std::string& key, const nlohmann::json& dictionary) {
    std::map<std::string, nlohmann::json> shared;
    std::string text;
    readShared(shared, text);
    shared[key] = dictionary;
    if (!writeShared(shared, text)) return false;
    std::weak_ptr<bool> alive = alive_;
    LNative::MainQueue::post([this, alive] {
        if (alive.lock() && takeInExternalChanges() && handler_) handler_();
    });
    return true;
}

}  // namespace LServices
