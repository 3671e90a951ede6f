#pragma once
// Files of the platform: existence, whole-file reads, atomic writes, folder
// listings and removal. Used from the main thread and from worker threads
// alike; no state is kept.
//
// Writes are atomic: the bytes go to a temporary file in the same folder,
// which is flushed to the disk and then renamed over the target, and the
// folder itself is flushed. A write interrupted at any point (even by a
// killed process) leaves either the previous file or the new one, never a
// mix. An interrupted write may leave its temporary file behind; those are
// hidden files named ".<name>.tmp-XXXXXX".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ios/LData.h"
#include "ios/LObject.h"
#include "ios/LString.h"

namespace LNative {

class FileManager {
public:
    // Whether a file or folder exists at the path (false for null).
    static bool isFileExists(LString* path);
    // Fills the buffer with the whole file (a new copy of the bytes); a file
    // that cannot be read, is not a regular file or is larger than the
    // buffer can hold gives length 0.
    static void read(LData* data, LString* path);
    // Writes the bytes atomically. With backup false the file is then
    // excluded from backup and the result is the write result and that
    // one; with backup true the result is the write result.
    static bool write(LData* data, LString* path, bool backup);
    // This system has no per-file backup attribute: backups are the user's
    // business, and the internal folders are caches. Gives true when the
    // file exists, false otherwise.
    static bool addSkipBackupAttribute(LString* path);
    // Names (not paths) of the folder's entries that begin with the prefix
    // and end with the suffix, sorted; an empty or null prefix or suffix is
    // no condition. "." and ".." are not listed. An unreadable folder gives
    // an empty array. Autoreleased.
    static LArray<LString>* getFiles(LString* folder, LString* prefix, LString* suffix);
    // Deletes the file, or the folder with its contents; errors are
    // ignored. A symbolic link is removed, not what it points to.
    static void remove(LString* path);

    // ---- the same on UTF-8 paths ----
    static bool isFileExists(const std::string& path);
    // Largest file readBytes accepts by default (the size an LData holds).
    static constexpr uint64_t kMaxReadBytes = 0x7fffffffu;
    // The whole regular file into out; false (out empty) when it cannot be
    // read or is larger than maxBytes.
    static bool readBytes(const std::string& path, std::vector<uint8_t>& out,
                          uint64_t maxBytes = kMaxReadBytes);
    // Atomic write as described above. A new file gets mode 0644, an
    // existing one keeps its mode.
    static bool writeBytes(const std::string& path, const void* bytes, size_t length);
    static std::vector<std::string> listFiles(const std::string& folder, const std::string& prefix,
                                              const std::string& suffix);
    static void remove(const std::string& path);
    // Deletes the path only when it is a regular file (not a folder, not a
    // symbolic link, nothing else); true when a file was deleted.
    static bool removeRegularFile(const std::string& path);
    // Creates the folder and missing parents with the given mode; true when
    // it exists afterwards.
    static bool makeFolders(const std::string& path, unsigned mode = 0700);

    // Test hook: called with the temporary file's path after its bytes are
    // on the disk and before it is renamed over the target. Null removes it.
    static void setBeforeRenameHookForTesting(std::function<void(const std::string& tempPath)> hook);
};

}  // namespace LNative
