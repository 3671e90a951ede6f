/*
 * Implements the Linux preferences file and the process-wide store over it. encodePreferences
 * writes the map in key order, ending with a trailer that holds the record count and a CRC of
 * every byte before it. decodePreferences checks the header, that CRC and the count, and rejects
 * any malformed or repeated record. PreferencesFile::load reads the file, moves a damaged one
 * aside, and refuses later saves when the file can be neither read nor moved; save writes a
 * temporary file under a lock file, syncs it, renames it over the original, and leaves or removes
 * a failure note for the next load. PreferencesStore owns one PreferencesFile, loads it on first
 * use under a recursive mutex, and writes only after a change.
 */
#include "prefs/linux/PreferencesFile.h"

#include "native/FileManager.h"
#include "native/Paths.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace LNative {
namespace {

const char kMagic[] = "NIBBLO-PREFERENCES 1\n";

// The note a failed save leaves for the next launch ("<file>.save-failed"):
// one line of text.
constexpr size_t kMaxFailureNote = 512;

// Guards both hook slots, which may be set on one thread while a save runs on another.
std::mutex g_hookMutex;
std::function<void(const std::string&)> g_beforeRename;
std::function<void(const std::string&)> g_afterRename;

// The hook is copied under the mutex and called after unlocking, so the hook itself may set a hook
// without deadlocking, and a concurrent setter cannot destroy the function while it runs.
void callHook(const std::function<void(const std::string&)>& slot, const std::string& path) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = slot;
    }
    if (hook) hook(path);
}

// Must stay the inverse of typeFromLetter. '?' never parses, so a value of an unknown type would
// make the whole file fail to decode.
char typeLetter(PrefType t) {
    switch (t) {
        case PrefType::Int: return 'i';
        case PrefType::Int64: return 'l';
        case PrefType::Float: return 'f';
        case PrefType::Double: return 'd';
        case PrefType::Bool: return 'b';
        case PrefType::String: return 's';
    }
    return '?';
}

bool typeFromLetter(char c, PrefType& t) {
    switch (c) {
        case 'i': t = PrefType::Int; return true;
        case 'l': t = PrefType::Int64; return true;
        case 'f': t = PrefType::Float; return true;
        case 'd': t = PrefType::Double; return true;
        case 'b': t = PrefType::Bool; return true;
        case 's': t = PrefType::String; return true;
        default: return false;
    }
}

// Fixed width, lowercase, most significant digit first: hex(255, 4) gives "00ff". Bits above the
// width are dropped.
std::string hex(uint64_t v, int digits) {
    static const char* d = "0123456789abcdef";
    std::string s(size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        s[size_t(i)] = d[v & 0xF];
        v >>= 4;
    }
    return s;
}

// Accepts only the form hex writes: exactly digits characters, all lowercase, so "00FF", or "ff"
// with digits 4, fails.
bool parseHex(const std::string& s, int digits, uint64_t& out) {
    if (s.size() != size_t(digits)) return false;
    uint64_t v = 0;
    for (char c : s) {
        int n;
        if (c >= '0' && c <= '9') n = c - '0';
        else if (c >= 'a' && c <= 'f') n = c - 'a' + 10;
        else return false;
        v = (v << 4) | uint64_t(n);
    }
    out = v;
    return true;
}

// Float values are narrowed to float before their bits are taken, so they keep only float
// precision. Writing bit patterns makes the round trip exact and independent of the locale.
std::string valueText(const PrefValue& v) {
    switch (v.type) {
        case PrefType::Int:
        case PrefType::Int64:
            return std::to_string(v.integer);
        case PrefType::Bool:
            return v.integer ? "1" : "0";
        case PrefType::Float: {
            float f = float(v.real);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return hex(bits, 8);
        }
        case PrefType::Double: {
            uint64_t bits;
            std::memcpy(&bits, &v.real, 8);
            return hex(bits, 16);
        }
        case PrefType::String:
            return v.text;
    }
    return {};
}

// out is reset first so the fields of the other types are zero. from_chars must consume the whole
// text, so "12x" or " 12" fails, and an Int outside the 32-bit range also fails, e.g. "3000000000"
// under 'i'.
bool parseValue(PrefType t, const std::string& s, PrefValue& out) {
    out = PrefValue();
    out.type = t;
    switch (t) {
        case PrefType::Int:
        case PrefType::Int64: {
            if (s.empty()) return false;
            int64_t n = 0;
            auto r = std::from_chars(s.data(), s.data() + s.size(), n);
            if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
            if (t == PrefType::Int && (n < INT32_MIN || n > INT32_MAX)) return false;
            out.integer = n;
            return true;
        }
        case PrefType::Bool:
            // Only the exact texts "0" and "1" are accepted.
            if (s != "0" && s != "1") return false;
            out.integer = s == "1";
            return true;
        case PrefType::Float: {
            uint64_t bits;
            if (!parseHex(s, 8, bits)) return false;
            uint32_t b32 = uint32_t(bits);
            float f;
            std::memcpy(&f, &b32, 4);
            out.real = f;
            return true;
        }
        case PrefType::Double: {
            uint64_t bits;
            if (!parseHex(s, 16, bits)) return false;
            std::memcpy(&out.real, &bits, 8);
            return true;
        }
        case PrefType::String:
            out.text = s;
            return true;
    }
    return false;
}

// Reads "<decimal>:" at pos and then that many bytes.
bool readCounted(const std::string& b, size_t& pos, size_t end, std::string& out) {
    // A colon at pos means there are no digits. More than 10 digits is refused before parsing, and
    // the count must fit in the bytes before end. At "3:abc 1:x" this reads "abc" and leaves pos
    // on the space.
    size_t colon = b.find(':', pos);
    if (colon == std::string::npos || colon >= end || colon == pos || colon - pos > 10) return false;
    uint64_t n = 0;
    auto r = std::from_chars(b.data() + pos, b.data() + colon, n);
    if (r.ec != std::errc() || r.ptr != b.data() + colon) return false;
    size_t start = colon + 1;
    if (n > end - start) return false;
    out.assign(b, start, size_t(n));
    pos = start + size_t(n);
    return true;
}

// crc32 takes a uInt length, so longer inputs are fed in chunks of at most 2^30 bytes; the result
// equals one CRC over all len bytes.
uint32_t crcOf(const std::string& b, size_t len) {
    uLong c = crc32(0L, Z_NULL, 0);
    size_t done = 0;
    while (done < len) {
        uInt chunk = uInt(std::min<size_t>(len - done, 1u << 30));
        c = crc32(c, reinterpret_cast<const Bytef*>(b.data() + done), chunk);
        done += chunk;
    }
    return uint32_t(c);
}

// write may accept fewer bytes than asked, so it loops. EINTR retries; any other error fails with
// errno left set for the caller.
bool writeAll(int fd, const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += size_t(n);
    }
    return true;
}

// "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Syncing the folder makes a rename in it durable. Failures are ignored because the file data is
// already synced.
void fsyncFolder(const std::string& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

}  // namespace

int64_t PrefValue::asInt64() const {
    switch (type) {
        case PrefType::Int:
        case PrefType::Int64:
        case PrefType::Bool:
            return integer;
        case PrefType::Float:
        case PrefType::Double: {
            // Saturating truncation: a NaN or an out-of-range value must not
            // be converted with undefined behaviour.
            if (!(real == real)) return 0;
            // 2^63, the first double above INT64_MAX; anything at or above it saturates.
            if (real >= 9.2233720368547758e18) return INT64_MAX;
            if (real <= -9.2233720368547758e18) return INT64_MIN;
            return int64_t(real);
        }
        case PrefType::String:
            return 0;
    }
    return 0;
}

double PrefValue::asDouble() const {
    switch (type) {
        case PrefType::Int:
        case PrefType::Int64:
        case PrefType::Bool:
            return double(integer);
        case PrefType::Float:
        case PrefType::Double:
            return real;
        case PrefType::String:
            return 0;
    }
    return 0;
}

bool PrefValue::operator==(const PrefValue& o) const {
    if (type != o.type) return false;
    switch (type) {
        case PrefType::Float:
        case PrefType::Double:
            // Floats compare by bits, so a NaN equals the same NaN and 0.0 differs from -0.0. This
            // lets set tell a real change from an identical store.
            return std::memcmp(&real, &o.real, sizeof real) == 0;
        case PrefType::String:
            return text == o.text;
        default:
            return integer == o.integer;
    }
}

// PrefMap is a std::map, so records come out sorted by key and equal maps encode to identical
// bytes. Key "n" with int 5 gives "i 1:n 1:5\n". The CRC covers the header and the records, not
// the trailer.
std::string encodePreferences(const PrefMap& values) {
    std::string out = kMagic;
    for (const auto& [key, value] : values) {
        std::string v = valueText(value);
        out += typeLetter(value.type);
        out += ' ';
        out += std::to_string(key.size());
        out += ':';
        out += key;
        out += ' ';
        out += std::to_string(v.size());
        out += ':';
        out += v;
        out += '\n';
    }
    uint32_t crc = crcOf(out, out.size());
    out += "END " + std::to_string(values.size()) + " " + hex(crc, 8) + "\n";
    return out;
}

bool decodePreferences(const std::string& b, PrefMap& out, std::string& reason) {
    out.clear();
    const size_t magicLen = sizeof(kMagic) - 1;
    if (b.size() < magicLen || b.compare(0, magicLen, kMagic) != 0) {
        reason = "not a preferences file";
        return false;
    }
    // The trailer is the last line: "END <count> <crc>\n".
    if (b.empty() || b.back() != '\n') {
        reason = "truncated";
        return false;
    }
    // Searching backwards finds the real trailer even when a key or string contains "\nEND ". The
    // magicLen check lets an empty map's trailer reuse the header's own newline.
    size_t trailerStart = b.rfind("\nEND ", b.size() - 1);
    if (trailerStart == std::string::npos || trailerStart + 1 < magicLen) {
        reason = "truncated";
        return false;
    }
    ++trailerStart;  // first byte of "END"
    // The text between "END " and the final newline, e.g. "3 0a1b2c3d".
    std::string trailer = b.substr(trailerStart + 4, b.size() - 1 - (trailerStart + 4));
    size_t sp = trailer.find(' ');
    if (sp == std::string::npos) {
        reason = "bad trailer";
        return false;
    }
    uint64_t count = 0;
    {
        auto r = std::from_chars(trailer.data(), trailer.data() + sp, count);
        // sp == 0 rejects an empty count.
        if (r.ec != std::errc() || r.ptr != trailer.data() + sp || sp == 0) {
            reason = "bad trailer";
            return false;
        }
    }
    uint64_t crc = 0;
    if (!parseHex(trailer.substr(sp + 1), 8, crc)) {
        reason = "bad trailer";
        return false;
    }
    // The CRC covers bytes [0, trailerStart), the same span encodePreferences checksummed before
    // it appended the trailer.
    if (crcOf(b, trailerStart) != uint32_t(crc)) {
        reason = "checksum mismatch";
        return false;
    }
    size_t pos = magicLen;
    const size_t end = trailerStart;
    // Records are parsed strictly in sequence, each ending with a newline, up to the trailer, so
    // stray bytes or a record running into the trailer fail.
    while (pos < end) {
        PrefType t;
        if (end - pos < 2 || !typeFromLetter(b[pos], t) || b[pos + 1] != ' ') {
            reason = "bad record";
            return false;
        }
        pos += 2;
        std::string key, text;
        if (!readCounted(b, pos, end, key) || pos >= end || b[pos] != ' ') {
            reason = "bad record";
            return false;
        }
        ++pos;
        if (!readCounted(b, pos, end, text) || pos >= end || b[pos] != '\n') {
            reason = "bad record";
            return false;
        }
        ++pos;
        PrefValue v;
        if (!parseValue(t, text, v)) {
            reason = "bad value";
            return false;
        }
        // A repeated key fails, since encodePreferences never writes one.
        if (!out.emplace(std::move(key), std::move(v)).second) {
            reason = "repeated key";
            return false;
        }
    }
    // A count that disagrees with the records read fails even when the CRC matches.
    if (out.size() != count) {
        reason = "record count mismatch";
        return false;
    }
    return true;
}

PreferencesFile::PreferencesFile(std::string path) : path_(std::move(path)) {}

void PreferencesFile::setBeforeRenameHook(std::function<void(const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_beforeRename = std::move(hook);
}

void PreferencesFile::setAfterRenameHook(std::function<void(const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_afterRename = std::move(hook);
}

// All state is reset first so a repeated load keeps nothing from the previous one; the failure
// note is read before the file itself.
PreferencesFile::LoadResult PreferencesFile::load() {
    values_.clear();
    problem_.clear();
    movedAside_.clear();
    previousSaveFailure_.clear();
    refuseSave_ = false;

    std::vector<uint8_t> note;
    // At most kMaxFailureNote bytes are read and trailing line ends are trimmed. A note left empty
    // reads "unknown reason", so even an empty note reports a failure.
    if (FileManager::readBytes(path_ + ".save-failed", note, kMaxFailureNote)) {
        previousSaveFailure_.assign(note.begin(), note.end());
        while (!previousSaveFailure_.empty() &&
               (previousSaveFailure_.back() == '\n' || previousSaveFailure_.back() == '\r'))
            previousSaveFailure_.pop_back();
        if (previousSaveFailure_.empty()) previousSaveFailure_ = "unknown reason";
    }

    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a missing file is a normal empty start. Any other open error refuses saving, so the
    // unread file is never overwritten.
    if (fd < 0) {
        if (errno == ENOENT) return LoadResult::Missing;
        problem_ = "cannot open " + path_ + ": " + std::strerror(errno);
        refuseSave_ = true;
        std::fprintf(stderr, "preferences: %s\n", problem_.c_str());
        return LoadResult::Unreadable;
    }
    struct stat st;
    // A file that is not regular, such as a folder, counts as unreadable.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::string bytes;
    bool tooLarge = false;
    if (ok) {
        // An oversized file is not read; it is treated below as damaged, with the reason "larger
        // than the size limit".
        if (int64_t(st.st_size) > kMaxPreferencesFileSize) {
            tooLarge = true;
        } else {
            bytes.resize(size_t(st.st_size));
            size_t got = 0;
            // read may return fewer bytes than asked; EINTR retries. End of file before st_size
            // bytes, as when the file shrank, makes it unreadable.
            while (got < bytes.size()) {
                ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += size_t(n);
            }
            if (got != bytes.size()) ok = false;
        }
    }
    ::close(fd);
    if (!ok) {
        problem_ = "cannot read " + path_;
        refuseSave_ = true;
        std::fprintf(stderr, "preferences: %s\n", problem_.c_str());
        return LoadResult::Unreadable;
    }

    // decodePreferences overwrites reason when it fails, so reason holds whichever cause applies.
    std::string reason = "larger than the size limit";
    if (!tooLarge && decodePreferences(bytes, values_, reason)) return LoadResult::Loaded;

    // Damaged: keep it for inspection under a new name and start empty.
    values_.clear();
    char stamp[32];
    std::time_t now = std::time(nullptr);
    struct tm tmv;
    gmtime_r(&now, &tmv);
    // A UTC stamp; while the name is taken, suffixes -1, -2 and so on are tried.
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tmv);
    std::string aside = path_ + ".corrupt-" + stamp;
    for (int n = 1; ::access(aside.c_str(), F_OK) == 0 && n < 1000; ++n)
        aside = path_ + ".corrupt-" + stamp + "-" + std::to_string(n);
    // When the damaged file cannot be moved, saving is refused so it is not overwritten.
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        problem_ = "damaged (" + reason + ") and could not be moved aside: " + std::strerror(errno);
        refuseSave_ = true;
        std::fprintf(stderr, "preferences: %s is %s\n", path_.c_str(), problem_.c_str());
        return LoadResult::Unreadable;
    }
    // The folder is synced so the rename survives a crash.
    fsyncFolder(folderOf(path_));
    movedAside_ = aside;
    problem_ = "damaged (" + reason + "), moved aside to " + aside;
    std::fprintf(stderr, "preferences: %s was %s; starting with empty preferences\n", path_.c_str(),
                 problem_.c_str());
    return LoadResult::MovedAside;
}

namespace {

// Holds an exclusive lock on "<file>.lock" while a save runs, so that two
// processes sharing the data folder write one after the other.
class SaveLock {
public:
    // flock is advisory. Only EINTR retries; any other failure leaves the lock not held with errno
    // set, which writeFile reports.
    explicit SaveLock(const std::string& path) {
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~SaveLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Temporary files left by a writer that died before its rename. Only called
// under the save lock, so none of them belongs to a live writer.
void removeLeftoverTemporaries(const std::string& folder, const std::string& fileName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = fileName + ".tmp";
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

// "a/b/prefs" gives "prefs".
std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool PreferencesFile::save() {
    // After a load that found the file unreadable or could not move it, nothing is written and no
    // note is left.
    if (refuseSave_) return false;
    std::string reason;
    const bool ok = writeFile(reason);
    // On success an earlier failure note is removed, so the next load reports nothing. On failure
    // the reason, cut to fit kMaxFailureNote along with its newline, becomes the note.
    const std::string note = path_ + ".save-failed";
    if (ok) {
        ::unlink(note.c_str());
    } else {
        // Best effort: the disk may be what failed.
        std::string line = reason.substr(0, kMaxFailureNote - 1) + "\n";
        int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)writeAll(fd, line);
            ::close(fd);
        }
    }
    return ok;
}

bool PreferencesFile::writeFile(std::string& reason) {
    const std::string folder = folderOf(path_);
    if (!FileManager::makeFolders(folder, 0700)) {
        reason = "cannot create the folder " + folder;
        return false;
    }
    // Everything from here to the rename happens under the lock, so a second process saving to the
    // same folder waits.
    SaveLock lock(path_);
    if (!lock.held()) {
        reason = std::string("cannot lock ") + path_ + ".lock: " + std::strerror(errno);
        return false;
    }
    // Runs under the lock, so any temporary still present belongs to a writer that died.
    removeLeftoverTemporaries(folder, nameOf(path_));
    const std::string bytes = encodePreferences(values_);
    // A name of its own per save: another process saving at the same time
    // never writes into this file.
    std::string tmp = path_ + ".tmp-XXXXXX";
    // mkostemp replaces the six X characters in tmp and creates the file exclusively.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot create a temporary file: " + std::string(std::strerror(errno));
        return false;
    }
    // errno is captured before close, which may change it. The data is synced before the rename,
    // so the file that replaces the old one is complete on disk.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        reason = "cannot write " + tmp + ": " + std::strerror(writeErrno);
        return false;
    }
    callHook(g_beforeRename, tmp);
    // rename replaces the file atomically: a reader sees either the old file or the new one,
    // whole.
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        reason = "cannot replace " + path_ + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    callHook(g_afterRename, path_);
    fsyncFolder(folder);
    return true;
}

std::string preferencesDataFolder() {
    return Paths::xdgBase("XDG_DATA_HOME", ".local/share") + "/" + Paths::appFolderName();
}

PreferencesStore& PreferencesStore::instance() {
    // Never destroyed, so the store stays usable during static destruction at exit.
    static PreferencesStore* store = new PreferencesStore();  // lives for the process
    return *store;
}

void PreferencesStore::ensureLoaded() {
    // The first call of any public method reads the file. dirty_ is cleared because the loaded
    // values match the disk.
    if (file_) return;
    file_ = std::make_unique<PreferencesFile>(preferencesDataFolder() + "/preferences");
    result_ = file_->load();
    dirty_ = false;
}

bool PreferencesStore::has(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    return file_->values().count(key) != 0;
}

bool PreferencesStore::get(const std::string& key, PrefValue& out) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    auto it = file_->values().find(key);
    if (it == file_->values().end()) return false;
    out = it->second;
    return true;
}

void PreferencesStore::set(const std::string& key, PrefValue value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    auto& values = file_->values();
    auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(key, std::move(value));
        dirty_ = true;
    } else if (!(it->second == value)) {
        it->second = std::move(value);
        dirty_ = true;
    }
}

void PreferencesStore::remove(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    if (file_->values().erase(key)) dirty_ = true;
}

void PreferencesStore::removeAll() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    // Clearing an already empty map does not mark it changed.
    if (!file_->values().empty()) dirty_ = true;
    file_->values().clear();
}

bool PreferencesStore::synchronize() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    // With nothing changed this reports success without touching the disk, even when the load
    // refused saving.
    if (!dirty_) return true;
    // On failure dirty_ stays set, so the next synchronize tries again.
    if (!file_->save()) {
        std::fprintf(stderr, "preferences: could not write %s\n", file_->path().c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

PreferencesFile::LoadResult PreferencesStore::loadResult() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    return result_;
}

std::string PreferencesStore::problem() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    return file_->problem();
}

std::string PreferencesStore::previousSaveFailure() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    return file_->previousSaveFailure();
}

std::string PreferencesStore::filePath() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    return file_->path();
}

// Changes not yet written are dropped.
void PreferencesStore::reset() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    file_.reset();
    dirty_ = false;
}

}  // namespace LNative
