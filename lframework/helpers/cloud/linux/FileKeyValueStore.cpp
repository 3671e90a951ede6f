/*
 * Keeps a local copy of one shared JSON file and reconciles it with other writers of that file.
 * values_ is what callers see, dirty_ holds keys set but not yet written, and lastSeen_ and seen_
 * remember the file's text and values at the last look; comparing against them is how another
 * writer's change, and a conflicting key, are recognised. ensureLoaded must run before the first
 * read or write so that these start from the file. The watcher thread never touches the maps: it
 * only notices that the file's identity changed and posts the actual look to the main queue.
 */
#include "helpers/cloud/linux/FileKeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "helpers/servicefiles/ServiceFiles.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "native/Paths.h"

namespace LServices {

namespace {
// A file is accepted only with exactly this format string and version, and writeShared stamps both
// on every write.
constexpr const char* kFormat = "nibblo-cloud-store";
constexpr int kVersion = 1;

// An exclusive lock on "<file>.lock" for as long as it lives, so that two
// devices writing the shared file read, merge and write one after the
// other. Without the lock (the folder cannot be written) the write still
// happens, unguarded, as before.
class SharedFileLock {
public:
    // Opens or creates the lock file with owner-only permissions and blocks until the exclusive
    // flock is held, retrying when a signal interrupts the wait. If open fails, fd_ stays
    // negative, no lock is taken and the constructor still returns.
    explicit SharedFileLock(const std::string& path) {
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~SharedFileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    // Copying is deleted so that only one object ever closes the descriptor.
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

private:
    // A negative value means no lock is held and the destructor closes nothing.
    int fd_ = -1;
};

}  // namespace

// When stat fails every field stays at its default, so two looks at a missing file compare equal,
// while a file appearing or vanishing counts as a change. mtimeNs joins seconds and nanoseconds: 2
// s and 5 ns give 2000000005.
FileIdentity identityOf(const std::string& path) {
    FileIdentity id;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

std::unique_ptr<CloudKeyValueStore> createPlatformCloudStore() { return std::make_unique<FileKeyValueStore>(); }

// alive_ lives exactly as long as this object, so the weak_ptr copies held by posted lambdas
// expire once it is destroyed.
FileKeyValueStore::FileKeyValueStore(std::string path, std::chrono::milliseconds poll)
    : path_(path.empty() ? LNative::Paths::dataPath("cloud_store.json") : std::move(path)),
      alive_(std::make_shared<bool>(true)),
      poll_(poll) {}

// The watcher is stopped and joined before the members it reads are destroyed.
FileKeyValueStore::~FileKeyValueStore() { stopWatching(); }

// An unset variable, and any value other than the exact, case-sensitive strings off, 0 and false,
// leaves the store on.
bool FileKeyValueStore::isAvailable() {
    const char* v = std::getenv("LF_CLOUD_STORE");
    if (!v) return true;
    std::string s(v);
    return !(s == "off" || s == "0" || s == "false");
}

// lastReadRefused_ is cleared first and set only by a failed read or a malformed file; a missing
// file returns false without counting as refused. The document is checked as a whole (an object
// with matching format and version, and values an object whose every member is an object) before
// values and text are replaced.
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
            // A fresh map is filled and moved in, so keys the caller's map had but the file lacks
            // do not survive.
            for (auto it = vals->begin(); it != vals->end(); ++it) result[it.key()] = it.value();
            values = std::move(result);
            text = std::move(candidate);
            return true;
        }
    }
    // Reached for unparsable or misformatted text; the caller's map and text stay as they were.
    lastReadRefused_ = true;
    return false;
}

// Builds the whole document from values, dumps it compactly with invalid UTF-8 replaced instead of
// throwing, and rejects output over kMaxFileBytes before the disk is touched. text receives the
// exact bytes written, so a later read of the unchanged file compares equal to it.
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

// loaded_ is set before reading, so this runs once per object even when the file is absent or
// refused; values_, seen_ and lastSeen_ then stay empty, and any later non-empty file counts as
// changed.
void FileKeyValueStore::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    std::string text;
    if (readShared(values_, text)) {
        lastSeen_ = std::move(text);
        seen_ = values_;
    }
}

// Non-object values are dropped silently. The key goes into values_, so reads see it at once, and
// into dirty_, so the next synchronize writes it.
void FileKeyValueStore::setDictionary(const std::string& key, const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return;
    ensureLoaded();
    values_[key] = dictionary;
    dirty_[key] = dictionary;
}

std::optional<nlohmann::json> FileKeyValueStore::dictionaryForKey(const std::string& key) {
    ensureLoaded();
    // Answer what is stored now, not the copy of the last look.
    if (takeInExternalChanges()) announce();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// An absent or refused file counts as no change, so values_ keep the last good copy. seen_ takes
// the file's values before the dirty overlay, because synchronize compares dirty keys against what
// the file held.
bool FileKeyValueStore::takeInExternalChanges() {
    std::map<std::string, nlohmann::json> shared;
    std::string text;
    if (!readShared(shared, text) || text == lastSeen_) return false;
    lastSeen_ = std::move(text);
    seen_ = shared;
    // What this device set and has not written yet stays.
    for (const auto& [k, v] : dirty_) shared[k] = v;
    values_ = std::move(shared);
    return true;
}

// The lock is taken before reading, so another writer holding it cannot slip in between this read
// and the write. Example: this store saw A=0, then set A=1, while another device wrote A=2;
// changed is true, seen_ has 0 and the file 2, which differs from 1, so A leaves dirty_, values_
// takes A=2, the change is announced and the call returns false.
bool FileKeyValueStore::synchronize() {
    ++syncCount_;
    ensureLoaded();
    SharedFileLock lock(path_);
    std::map<std::string, nlohmann::json> shared;
    std::string text;
    if (!readShared(shared, text)) {
        // Absent or refused: nothing of another device to keep.
        shared.clear();
        text.clear();
    }
    // An empty text (no file, or a refused one) is never treated as another device's change.
    bool changed = !text.empty() && text != lastSeen_;
    bool conflict = false;
    if (changed) {
        // A key that another device changed since this store's last look is
        // not overwritten: its value is taken in for the caller to merge.
        for (auto it = dirty_.begin(); it != dirty_.end();) {
            auto now = shared.find(it->first);
            auto before = seen_.find(it->first);
            // A key that is new in the file since the last look also counts as written by another
            // device. A dirty value equal to the file's is kept and rewritten without a conflict.
            bool otherWrote = now != shared.end() && (before == seen_.end() || before->second != now->second);
            if (otherWrote && now->second != it->second) {
                conflict = true;
                it = dirty_.erase(it);
            } else {
                ++it;
            }
        }
    }
    bool ok = true;
    bool wrote = false;
    // With nothing dirty the file is not written, so a check that only reads leaves its bytes and
    // identity unchanged.
    if (!dirty_.empty()) {
        for (const auto& [k, v] : dirty_) shared[k] = v;
        std::string written;
        // On a failed write dirty_ is kept for the next synchronize and ok becomes false.
        ok = writeShared(shared, written);
        if (ok) {
            text = std::move(written);
            dirty_.clear();
            wrote = true;
        }
    }
    // When neither happened, lastSeen_ and seen_ keep their previous look.
    if (wrote || changed) {
        lastSeen_ = text;
        seen_ = shared;
        // What this device set and could not write stays.
        for (const auto& [k, v] : dirty_) shared[k] = v;
        values_ = std::move(shared);
    }
    // Announced only for another writer's change, not for this store's own write; the handler runs
    // later on the main queue.
    if (changed) announce();
    // False after a failed write or any dropped key; true also when nothing was dirty.
    return ok && !conflict;
}

// A handler with no watcher running starts one, but a zero or negative poll never starts a thread;
// an empty handler stops and joins the watcher. Replacing one handler with another keeps the
// thread already running.
void FileKeyValueStore::setExternalChangeHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
    if (handler_ && !watcher_.joinable() && poll_.count() > 0) {
        {
            std::lock_guard<std::mutex> g(watchMutex_);
            // Cleared under the mutex because an earlier stopWatching left it true.
            stopWatcher_ = false;
        }
        // The file as it is now is the starting point: a change made while
        // the thread is still starting is not missed.
        FileIdentity start = identityOf(path_);
        watcher_ = std::thread([this, start] { watch(start); });
    } else if (!handler_) {
        stopWatching();
    }
}

// Waits up to poll_ with the mutex released, or until stopped; any identity change posts one look,
// and several changes between two polls yield a single post. The weak_ptr makes the posted lambda
// do nothing once the store is gone.
void FileKeyValueStore::watch(FileIdentity last) {
    std::weak_ptr<bool> alive = alive_;
    std::unique_lock<std::mutex> g(watchMutex_);
    while (!stopWatcher_) {
        watchWake_.wait_for(g, poll_, [this] { return stopWatcher_; });
        if (stopWatcher_) break;
        FileIdentity now = identityOf(path_);
        if (now == last) continue;
        last = now;
        // The look itself happens on the main thread; a change this store
        // wrote itself, or took in already, is not announced again.
        LNative::MainQueue::post([this, alive] {
            // loaded_ makes sure a baseline exists; takeInExternalChanges is false when the text
            // equals lastSeen_, as after this store's own write, so the handler does not run.
            if (alive.lock() && loaded_ && takeInExternalChanges() && handler_) handler_();
        });
    }
}

// With no watcher running only the flag is set. Notifying after the mutex is released lets the
// woken thread take it, and join waits until its loop ends.
void FileKeyValueStore::stopWatching() {
    {
        std::lock_guard<std::mutex> g(watchMutex_);
        stopWatcher_ = true;
    }
    watchWake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

// The handler always runs later on the main queue, never inside the call that noticed the change,
// and not at all if the store has been destroyed by then.
void FileKeyValueStore::announce() {
    std::weak_ptr<bool> alive = alive_;
    LNative::MainQueue::post([this, alive] {
        if (alive.lock() && handler_) handler_();
    });
}

// A missing or refused file starts from empty, so the written file then holds only this key. When
// writing fails nothing is posted and false is returned.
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
