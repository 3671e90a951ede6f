#pragma once
// The file-system calls beneath the object layer. They take and give only
// standard types, so that the object model (LData) and the native facades
// above it (FileManager, the service and sound files) share one
// implementation of reading, atomic writing and appending. The Linux
// implementation is in linux/Files.cpp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace LSys {

// Whether anything (file, folder, link target) exists at the path; false
// for an empty path.
bool exists(const std::string& path);

enum class ReadStatus {
    ok,
    missing,     // nothing at the path
    notRegular,  // a folder, device, socket...
    tooLarge,    // larger than the limit
    failed,      // could not be opened or read, or no memory for it
};

struct ReadResult {
    ReadStatus status = ReadStatus::failed;
    // Bytes read when ok (fewer than the size seen at opening when the
    // file shrank meanwhile).
    size_t length = 0;
};

// Reads the whole regular file into a block obtained from allocate(size),
// which returns null when it cannot provide one (the read then fails).
// Files larger than maxBytes are refused before anything is allocated.
ReadResult readWhole(const std::string& path, uint64_t maxBytes,
                     const std::function<uint8_t*(size_t size)>& allocate);

// A regular file kept open for reads at any offset (e.g. a sound read a
// stretch at a time as it plays). Reads from several threads at once are
// safe: none of them moves a shared file position.
class RandomAccessFile {
public:
    RandomAccessFile() = default;
    ~RandomAccessFile() { close(); }
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    // Opens the regular file at the path (closing any file open before);
    // ok, or why not.
    ReadStatus open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // The file's size when it was opened.
    uint64_t size() const { return size_; }
    // Reads n bytes at offset into dst; false unless all n could be read
    // (past the end of a file that shrank, or a read error).
    bool readAt(uint64_t offset, void* dst, size_t n) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// How far a write is taken before it returns.
enum class Flush {
    // The file and its folder are flushed to the disk: after a system crash
    // the path holds the old bytes or the new ones.
    toDisk,
    // Nothing is flushed (no waiting on the disk): readers see the old
    // bytes or the new ones, but after a system crash the file may be
    // empty or torn. For caches whose readers check what they read.
    no,
};

// Writes the bytes atomically: they go to a hidden temporary file
// ".<name>.tmp-XXXXXX" in the same folder, which is flushed to the disk and
// renamed over the target; then the folder is flushed (both flushes only
// with Flush::toDisk). A new file gets mode 0644, an existing one keeps its
// mode. False (and no temporary file left) on any failure.
bool writeAtomically(const std::string& path, const void* bytes, size_t length, Flush flush = Flush::toDisk);

// Appends the bytes at the end of the file, creating it with the mode when
// missing. False when the file cannot be opened or a write fails.
bool append(const std::string& path, const void* bytes, size_t length, unsigned mode);

// Test hook: called with the temporary file's path after its bytes are on
// the disk and before it is renamed over the target. Null removes it.
void setBeforeRenameHookForTesting(std::function<void(const std::string& tempPath)> hook);

}  // namespace LSys
