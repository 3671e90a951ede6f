#include "native/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>

namespace LNative {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& beforeRenameHook() {
    static std::function<void(const std::string&)> f;
    return f;
}

std::string utf8(LString* s) { return s ? s->asUtf8() : std::string(); }

bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool hasPrefix(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}
bool hasSuffix(const std::string& s, const std::string& x) {
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// Reads the whole regular file at path into a block obtained from
// allocate(size), which returns null when it cannot provide one. Returns
// the number of bytes read, or -1 on failure.
template <class Allocate>
int64_t readWhole(const std::string& path, uint64_t maxBytes, Allocate allocate) {
    if (path.empty()) return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return -1;
    }
    const size_t size = size_t(st.st_size);
    uint8_t* block = allocate(size);
    if (!block) {
        ::close(fd);
        return -1;
    }
    size_t got = 0;
    while (got < size) {
        ssize_t r = ::read(fd, block + got, size - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return -1;
        }
        if (r == 0) break;  // the file shrank meanwhile
        got += size_t(r);
    }
    ::close(fd);
    return int64_t(got);
}

}  // namespace

bool FileManager::isFileExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool FileManager::isFileExists(LString* path) { return path && isFileExists(path->asUtf8()); }

bool FileManager::readBytes(const std::string& path, std::vector<uint8_t>& out, uint64_t maxBytes) {
    out.clear();
    int64_t n = readWhole(path, maxBytes, [&out](size_t size) -> uint8_t* {
        try {
            out.resize(size);
        } catch (const std::exception&) {
            return nullptr;
        }
        // A zero-length vector may have no storage; any non-null pointer
        // will do as nothing is written through it.
        return size ? out.data() : reinterpret_cast<uint8_t*>(&out);
    });
    if (n < 0) {
        out.clear();
        return false;
    }
    out.resize(size_t(n));
    return true;
}

void FileManager::read(LData* data, LString* path) {
    if (!data) return;
    data->setBytesTakingOwnership(nullptr, 0);
    if (!path) return;
    uint8_t* block = nullptr;
    int64_t n = readWhole(path->asUtf8(), kMaxReadBytes, [&block](size_t size) -> uint8_t* {
        block = new (std::nothrow) uint8_t[size > 0 ? size : 1];
        return block;
    });
    if (n <= 0) {
        delete[] block;
        return;
    }
    data->setBytesTakingOwnership(block, int(n));
}

bool FileManager::writeBytes(const std::string& path, const void* bytes, size_t length) {
    if (path.empty() || path.back() == '/' || (length > 0 && !bytes)) return false;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Keep the temporary name within the file-name limit.
    if (base.size() > 200) base.resize(200);
    std::string tmp = (dir == "/" ? "" : dir) + "/." + base + ".tmp-XXXXXX";

    mode_t mode = 0644;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;

    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && writeAll(fd, static_cast<const uint8_t*>(bytes), length);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard<std::mutex> lock(hookMutex());
            hook = beforeRenameHook();
        }
        if (hook) hook(tmp);
        ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(dir);
    return true;
}

bool FileManager::write(LData* data, LString* path, bool backup) {
    if (!data || !path) return false;
    bool written = writeBytes(path->asUtf8(), data->bytes(), size_t(std::max(data->length(), 0)));
    if (backup) return written;
    bool excluded = addSkipBackupAttribute(path);
    return written && excluded;
}

bool FileManager::addSkipBackupAttribute(LString* path) { return isFileExists(path); }

std::vector<std::string> FileManager::listFiles(const std::string& folder, const std::string& prefix,
                                                const std::string& suffix) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (hasPrefix(n, prefix) && hasSuffix(n, suffix)) names.push_back(std::move(n));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

LArray<LString>* FileManager::getFiles(LString* folder, LString* prefix, LString* suffix) {
    LArray<LString>* result = LArray<LString>::create();
    if (!result || !folder) return result;
    for (const std::string& n : listFiles(folder->asUtf8(), utf8(prefix), utf8(suffix))) {
        LString* s = LString::createWithUtf8(n.c_str(), int(n.size()));
        if (s) result->addObject(s);
    }
    return result;
}

void FileManager::remove(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

bool FileManager::removeRegularFile(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

void FileManager::remove(LString* path) {
    if (path) remove(path->asUtf8());
}

bool FileManager::makeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Create each missing component in turn.
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty()) continue;
        if (::mkdir(part.c_str(), mode_t(mode)) != 0 && errno != EEXIST) return false;
    }
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FileManager::setBeforeRenameHookForTesting(std::function<void(const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    beforeRenameHook() = std::move(hook);
}

}  // namespace LNative
