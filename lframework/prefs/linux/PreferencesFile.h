#pragma once
// The preferences' backing store on Linux: a typed key/value file in the
// data folder, read once and replaced atomically on every synchronise.
//
// File layout (bytes; every length is a decimal byte count):
//   "NIBBLO-PREFERENCES 1\n"
//   one line per value:  <type> <keyLength>:<key> <valueLength>:<value>\n
//       type: i int, l 64-bit int, f float, d double, b bool, s string
//       int, 64-bit int and bool values are decimal text; float and double
//       values are the IEEE bit patterns in hexadecimal (exact, any locale);
//       strings are their UTF-8 bytes
//   "END <count> <crc32 of everything before this line, 8 hex digits>\n"
// A file that does not follow this layout exactly is damaged: it is moved
// aside (renamed with a ".corrupt-<time>" suffix), reported, and the store
// starts empty.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace LNative {

enum class PrefType : uint8_t { Int = 0, Int64 = 1, Float = 2, Double = 3, Bool = 4, String = 5 };

struct PrefValue {
    PrefType type = PrefType::Int;
    int64_t integer = 0;  // Int, Int64, Bool
    double real = 0;      // Float, Double
    std::string text;     // String

    static PrefValue ofInt(int v) { return {PrefType::Int, v, 0, {}}; }
    static PrefValue ofInt64(int64_t v) { return {PrefType::Int64, v, 0, {}}; }
    static PrefValue ofFloat(float v) { return {PrefType::Float, 0, v, {}}; }
    static PrefValue ofDouble(double v) { return {PrefType::Double, 0, v, {}}; }
    static PrefValue ofBool(bool v) { return {PrefType::Bool, v ? 1 : 0, 0, {}}; }
    static PrefValue ofString(std::string v) { return {PrefType::String, 0, 0, std::move(v)}; }

    // Reads of another numeric type convert; a string reads as 0.
    int64_t asInt64() const;
    double asDouble() const;
    bool operator==(const PrefValue& o) const;
};

using PrefMap = std::map<std::string, PrefValue>;

// Encoding and decoding of the file layout above.
std::string encodePreferences(const PrefMap& values);
// False (and a reason) when the bytes are not a complete, valid file.
bool decodePreferences(const std::string& bytes, PrefMap& out, std::string& reason);

// The largest preferences file that is read at all.
constexpr int64_t kMaxPreferencesFileSize = 64ll * 1024 * 1024;

// One preferences file and its values in memory.
class PreferencesFile {
public:
    enum class LoadResult {
        Loaded,     // the file was read
        Missing,    // no file yet: empty
        MovedAside, // the file was damaged: renamed aside, empty
        Unreadable  // the file exists but could not be read: empty, and
                    // saving is refused so it is not replaced unseen
    };

    explicit PreferencesFile(std::string path);

    const std::string& path() const { return path_; }

    // Reads the file (replacing the values in memory).
    LoadResult load();
    // Writes every value: under an exclusive lock on "<file>.lock", a
    // temporary file of its own beside it, fsync, rename over the file,
    // fsync of the folder (created 0700 when missing). False on any failure;
    // the previous file is then left as it was, and a note of the failure
    // ("<file>.save-failed") is left for the next load to report. A
    // successful save removes the note.
    bool save();

    PrefMap& values() { return values_; }
    const PrefMap& values() const { return values_; }

    // What the last load found wrong, and where a damaged file was moved.
    const std::string& problem() const { return problem_; }
    const std::string& movedAsidePath() const { return movedAside_; }
    // Why the last save before this load failed; empty when it did not.
    const std::string& previousSaveFailure() const { return previousSaveFailure_; }

    // Called after the temporary file is written and synced and before it
    // is renamed over the file (crash tests).
    static void setBeforeRenameHook(std::function<void(const std::string& tempPath)> hook);
    // Called once the temporary file has replaced the file, before the
    // folder is flushed (crash tests).
    static void setAfterRenameHook(std::function<void(const std::string& path)> hook);

private:
    bool writeFile(std::string& reason);

    std::string path_;
    PrefMap values_;
    std::string problem_;
    std::string previousSaveFailure_;
    std::string movedAside_;
    bool refuseSave_ = false;
};

// The process-wide store the preferences use: "<data folder>/preferences"
// where the data folder is $XDG_DATA_HOME/nibblo (an empty or relative
// XDG_DATA_HOME counts as unset: ~/.local/share; LNative::Paths). Read on
// first use; every call locks.
class PreferencesStore {
public:
    static PreferencesStore& instance();

    bool has(const std::string& key);
    // Copies the key's value into out; false when the key is absent.
    bool get(const std::string& key, PrefValue& out);
    void set(const std::string& key, PrefValue value);
    void remove(const std::string& key);
    void removeAll();
    // Writes the file when something changed since the last write.
    bool synchronize();

    // The load result of the current file (reads it when not read yet).
    PreferencesFile::LoadResult loadResult();
    std::string problem();
    // Why the previous run's last save failed (empty when it did not).
    std::string previousSaveFailure();
    std::string filePath();

    // Forgets everything in memory; the next call reads the file again from
    // the data folder the environment names then (a new process, in tests).
    void reset();

private:
    PreferencesStore() = default;
    void ensureLoaded();

    std::recursive_mutex mutex_;
    std::unique_ptr<PreferencesFile> file_;
    PreferencesFile::LoadResult result_ = PreferencesFile::LoadResult::Missing;
    bool dirty_ = false;
};

// "$XDG_DATA_HOME/nibblo" (no trailing slash), with the unset rule above.
std::string preferencesDataFolder();

}  // namespace LNative
