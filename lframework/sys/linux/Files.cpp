/*
 * Wraps POSIX file calls for whole-file reads, positioned reads, appends and atomic replacement of
 * a file. openRegular is the shared opening step for readWhole and RandomAccessFile::open and
 * sorts failures into ReadStatus values. writeAtomically writes a hidden temporary in the target's
 * folder, optionally syncs it, then renames it over the target; a test hook, guarded by a mutex,
 * can run between the write and the rename. writeAll retries short and interrupted writes for both
 * writeAtomically and append.
 */
#include "sys/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace LSys {

namespace {

// Function-local statics are built on first use, so the mutex and the hook exist whenever
// writeAtomically or setBeforeRenameHookForTesting first reaches them.
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& beforeRenameHook() {
    static std::function<void(const std::string&)> f;
    return f;
}

// Loops until all n bytes are out: a short write advances p and shrinks n, EINTR retries, and any
// other error or a zero-byte write returns false. With n 0 it returns true without a call.
bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Syncing the folder itself makes a rename inside it durable; a folder that cannot be opened is
// skipped without an error.
void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// A folder or any other kind of entry counts too, as long as stat succeeds.
bool exists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

namespace {

// Opens a regular file for reading; its descriptor and size, or -1 with
// the reason in status.
int openRegular(const std::string& path, ReadStatus& status, uint64_t& size) {
    // failed is left as the answer for the fstat path below, which sets no status of its own.
    status = ReadStatus::failed;
    if (path.empty()) {
        status = ReadStatus::missing;
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        status = errno == ENOENT ? ReadStatus::missing : ReadStatus::failed;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < 0) {
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        status = ReadStatus::notRegular;
        return -1;
    }
    status = ReadStatus::ok;
    size = uint64_t(st.st_size);
    return fd;
}

}  // namespace

// The block comes from the caller's allocate, sized from fstat; this function never frees it. A
// null block answers failed. A file that grew after fstat is read only up to its first size.
ReadResult readWhole(const std::string& path, uint64_t maxBytes,
                     const std::function<uint8_t*(size_t size)>& allocate) {
    ReadResult result;
    uint64_t fileSize = 0;
    int fd = openRegular(path, result.status, fileSize);
    if (fd < 0) return result;
    // Reset after openRegular's ok, so every early return below reports failed unless it sets
    // something else.
    result.status = ReadStatus::failed;
    if (fileSize > maxBytes) {
        ::close(fd);
        result.status = ReadStatus::tooLarge;
        return result;
    }
    const size_t size = size_t(fileSize);
    uint8_t* block = allocate(size);
    if (!block) {
        ::close(fd);
        return result;
    }
    size_t got = 0;
    while (got < size) {
        ssize_t r = ::read(fd, block + got, size - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return result;
        }
        if (r == 0) break;  // the file shrank meanwhile
        got += size_t(r);
    }
    ::close(fd);
    // length can be below the file's size when the file shrank during the read.
    result.status = ReadStatus::ok;
    result.length = got;
    return result;
}

// Closing first means a failed open leaves the object closed, with fd_ at -1 and size_ at 0, not
// still on the old file.
ReadStatus RandomAccessFile::open(const std::string& path) {
    close();
    ReadStatus status;
    fd_ = openRegular(path, status, size_);
    return status;
}

void RandomAccessFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool RandomAccessFile::readAt(uint64_t offset, void* dst, size_t n) const {
    // Keeping offset + n within INT64_MAX keeps off_t(offset) non-negative throughout the loop and
    // stops the sum from wrapping.
    if (fd_ < 0 || offset > uint64_t(INT64_MAX) || n > uint64_t(INT64_MAX) - offset) return false;
    uint8_t* p = static_cast<uint8_t*>(dst);
    while (n > 0) {
        ssize_t r = ::pread(fd_, p, n, off_t(offset));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A read stopping short of n bytes answers false, though the bytes read so far are already
        // in dst.
        if (r == 0) return false;  // past the end
        p += r;
        offset += uint64_t(r);
        n -= size_t(r);
    }
    return true;
}

// Example: "/data/a.txt" gives dir "/data" and temporary "/data/.a.txt.tmp-XXXXXX"; "a.txt" gives
// dir "." and "./.a.txt.tmp-XXXXXX"; "/a" gives dir "/" and "/.a.tmp-XXXXXX".
bool writeAtomically(const std::string& path, const void* bytes, size_t length, Flush flush) {
    if (path.empty() || path.back() == '/' || (length > 0 && !bytes)) return false;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Keep the temporary name within the file-name limit.
    if (base.size() > 200) base.resize(200);
    std::string tmp = (dir == "/" ? "" : dir) + "/." + base + ".tmp-XXXXXX";

    mode_t mode = 0644;
    struct stat st;
    // An existing regular file's permission bits carry over to its replacement; fchmod applies
    // them without the umask.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;

    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && writeAll(fd, static_cast<const uint8_t*>(bytes), length);
    ok = ok && (flush == Flush::no || ::fsync(fd) == 0);
    // close runs even after an earlier failure, so the descriptor is always closed, and its own
    // failure fails the write.
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        // The hook is copied under the lock and called outside it, so a hook may itself call
        // setBeforeRenameHookForTesting without blocking on the mutex.
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard<std::mutex> lock(hookMutex());
            hook = beforeRenameHook();
        }
        if (hook) hook(tmp);
        ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    }
    // On any failure only the temporary is removed; the target keeps its old contents.
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Only Flush::toDisk also syncs the folder, so that the rename itself survives a crash.
    if (flush == Flush::toDisk) syncFolder(dir);
    return true;
}

bool append(const std::string& path, const void* bytes, size_t length, unsigned mode) {
    if (path.empty() || (length > 0 && !bytes)) return false;
    // mode applies only when the file is created, and the umask still trims it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, mode_t(mode));
    if (fd < 0) return false;
    // A write failing midway leaves the bytes written before it in the file.
    bool ok = writeAll(fd, static_cast<const uint8_t*>(bytes), length);
    if (::close(fd) != 0) ok = false;
    return ok;
}

// An empty function turns the hook off.
void setBeforeRenameHookForTesting(std::function<void(const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    beforeRenameHook() = std::move(hook);
}

}  // namespace LSys
