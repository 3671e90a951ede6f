#pragma once
// The cloud key/value store on this system: one JSON file in the data
// folder ("cloud_store.json") stands for the cloud copy that every device
// shares. The format is
//
//   {"format": "nibblo-cloud-store", "version": 1,
//    "values": {"<key>": {<dictionary>}, ...}}
//
// setDictionary changes the local copy; synchronize writes the local changes
// to the file (atomically) and takes in what another device wrote there
// since the last look. Reads (dictionaryForKey) look at the file first, so
// they answer what is stored now. While an external-change handler is set,
// a watcher thread polls the file; whatever another device (another process
// on the same file) wrote is taken in on the main thread and announced
// through the handler, once per change, however it was noticed.
//
// Writes never lose another device's value: synchronize holds a lock file
// ("<file>.lock", flock) while it reads, merges and writes, and when another
// device changed a key this store is about to write since this store last
// read it, that key is not written: the other device's value is taken in,
// announced, and synchronize answers false so that the caller merges again.
//
// A file read back is outside input: larger than kMaxFileBytes, nested
// deeper than 32 levels, of another format or with a value that is not an
// object, it is ignored as a whole (and replaced by the next write).
//
// The store is there unless LF_CLOUD_STORE is "off" (or "0").

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "helpers/cloud/CloudKeyValueStore.h"

namespace LServices {

// What identifies one version of a file without reading it.
struct FileIdentity {
    bool exists = false;
    uint64_t dev = 0;
    uint64_t ino = 0;
    int64_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identityOf(const std::string& path);

class FileKeyValueStore : public CloudKeyValueStore {
public:
    static constexpr uint64_t kMaxFileBytes = 1024 * 1024;

    static constexpr std::chrono::milliseconds kDefaultPollInterval{500};

    // path: the shared file; empty: the data folder's "cloud_store.json".
    // poll: how often the watcher looks at the file while a handler is set.
    explicit FileKeyValueStore(std::string path = {},
                               std::chrono::milliseconds poll = kDefaultPollInterval);
    ~FileKeyValueStore() override;
    FileKeyValueStore(const FileKeyValueStore&) = delete;
    FileKeyValueStore& operator=(const FileKeyValueStore&) = delete;

    bool isAvailable() override;
    void setDictionary(const std::string& key, const nlohmann::json& dictionary) override;
    std::optional<nlohmann::json> dictionaryForKey(const std::string& key) override;
    bool synchronize() override;
    void setExternalChangeHandler(std::function<void()> handler) override;

    // What another device does: writes the value under the key straight
    // into the shared file, then announces the change the way the platform
    // would (this store takes the new value in and its handler runs at the
    // next main-queue drain).
    bool simulateExternalChange(const std::string& key, const nlohmann::json& dictionary);

    const std::string& path() const { return path_; }
    // How many times synchronize ran, and whether the last read of the
    // shared file refused it.
    int synchronizeCount() const { return syncCount_; }
    bool lastReadRefused() const { return lastReadRefused_; }

private:
    // Reads the shared file into values; false when it is refused or absent
    // (values untouched).
    bool readShared(std::map<std::string, nlohmann::json>& values, std::string& text);
    bool writeShared(const std::map<std::string, nlohmann::json>& values, std::string& text);
    // Takes in the shared file when it differs from what this store last
    // saw; true when something changed.
    bool takeInExternalChanges();
    void announce();
    void ensureLoaded();
    // Polls the shared file's identity (inode, size, modification time) and
    // posts a look at it to the main thread when that changes.
    void watch(FileIdentity last);
    void stopWatching();

    std::string path_;
    std::map<std::string, nlohmann::json> values_;
    std::map<std::string, nlohmann::json> dirty_;
    std::string lastSeen_;  // the shared file's text at the last look
    std::map<std::string, nlohmann::json> seen_;  // the shared values at the last look
    bool loaded_ = false;
    std::function<void()> handler_;
    std::shared_ptr<bool> alive_;  // completions posted run only while it lives
    int syncCount_ = 0;
    bool lastReadRefused_ = false;

    std::chrono::milliseconds poll_;
    std::thread watcher_;
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool stopWatcher_ = false;  // guarded by watchMutex_
};

}  // namespace LServices
