#pragma once
// The platform's cloud key/value store as CloudStorage sees it: dictionaries
// under string keys, a synchronise step, and a notice when another device
// changed the store. The notice arrives on the main thread (through
// LNative::MainQueue).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace LServices {

class CloudKeyValueStore {
public:
    virtual ~CloudKeyValueStore() = default;
    virtual bool isAvailable() = 0;
    // Sets the dictionary (a JSON object) under the key, locally.
    virtual void setDictionary(const std::string& key, const nlohmann::json& dictionary) = 0;
    // The dictionary under the key, or none.
    virtual std::optional<nlohmann::json> dictionaryForKey(const std::string& key) = 0;
    // Exchanges local changes with the cloud; false when it failed.
    virtual bool synchronize() = 0;
    // Called (on the main thread) after another device changed the store.
    virtual void setExternalChangeHandler(std::function<void()> handler) = 0;
};

// The platform's store (linux/FileKeyValueStore.h on this system).
std::unique_ptr<CloudKeyValueStore> createPlatformCloudStore();

}  // namespace LServices
