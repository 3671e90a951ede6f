/*
 * Wraps POSIX calls, std::filesystem and the LSys helpers for checking that files exist, reading
 * whole files, writing atomically, listing a folder by name filter, removing paths and creating
 * folder chains. Each LString overload converts its argument to UTF-8 and forwards to the
 * std::string version, treating a null LString as absent. readBytes gives LSys::readWhole a
 * callback that sizes the output vector on demand, then trims the vector to the length actually
 * read.
 */
#include "native/FileManager.h"

#include "sys/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>

namespace LNative {

namespace {

// A null LString becomes an empty string, so a null prefix or suffix in getFiles matches every
// name.
std::string utf8(LString* s) { return s ? s->asUtf8() : std::string(); }

bool hasPrefix(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}
bool hasSuffix(const std::string& s, const std::string& x) {
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

}  // namespace

bool FileManager::isFileExists(const std::string& path) { return LSys::exists(path); }

bool FileManager::isFileExists(LString* path) { return path && isFileExists(path->asUtf8()); }

bool FileManager::readBytes(const std::string& path, std::vector<uint8_t>& out, uint64_t maxBytes) {
    out.clear();
    // readWhole asks this callback for a buffer of a given size; a failed resize returns nullptr
    // instead of letting the exception cross into readWhole.
    LSys::ReadResult r = LSys::readWhole(path, maxBytes, [&out](size_t size) -> uint8_t* {
        try {
            out.resize(size);
        } catch (const std::exception&) {
            return nullptr;
        }
        // A zero-length vector may have no storage; any non-null pointer
        // will do as nothing is written through it.
        return size ? out.data() : reinterpret_cast<uint8_t*>(&out);
    });
    // On any failed status the vector is cleared, so callers never see part of a file.
    if (r.status != LSys::ReadStatus::ok) {
        out.clear();
        return false;
    }
    // Keeps exactly the r.length bytes readWhole reports, whatever size the callback was asked
    // for.
    out.resize(r.length);
    return true;
}

void FileManager::read(LData* data, LString* path) {
    if (!data) return;
    // Emptied first, so a null path leaves data empty rather than holding its previous bytes.
    data->setBytesTakingOwnership(nullptr, 0);
    if (path) data->initWithContentsOfFile(path);
}

bool FileManager::writeBytes(const std::string& path, const void* bytes, size_t length) {
    return LSys::writeAtomically(path, bytes, length);
}

bool FileManager::write(LData* data, LString* path, bool backup) { return data && data->doWriteToFile(path, backup); }

// Only reports whether the file exists; no attribute is set.
bool FileManager::addSkipBackupAttribute(LString* path) { return isFileExists(path); }

std::vector<std::string> FileManager::listFiles(const std::string& folder, const std::string& prefix,
                                                const std::string& suffix) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    // readdir returns names in no set order, so the list is sorted before returning; with prefix
    // "save" and suffix ".json", "save1.json" is kept and "save1.json.bak" is not.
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
    // The error_code overload removes folders recursively and reports failures through ec, which
    // is then ignored, so a missing path is not an error.
    std::filesystem::remove_all(path, ec);
}

bool FileManager::removeRegularFile(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    // lstat does not follow links, so a symbolic link, a folder or a missing path returns false
    // and nothing is unlinked.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

void FileManager::remove(LString* path) {
    if (path) remove(path->asUtf8());
}

bool FileManager::makeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    struct stat st;
    // For an existing path the result is only whether it is a folder; an existing regular file
    // gives false.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Create each missing component in turn.
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash: for "/a/b/c" the parts are "/a", "/a/b",
        // then the whole path once find returns npos.
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty()) continue;
        // EEXIST is accepted, so components that already exist, or that appear concurrently, do
        // not stop the walk.
        if (::mkdir(part.c_str(), mode_t(mode)) != 0 && errno != EEXIST) return false;
    }
    // A last component that already existed as a file passes mkdir with EEXIST and is caught by
    // this check.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FileManager::setBeforeRenameHookForTesting(std::function<void(const std::string&)> hook) {
    LSys::setBeforeRenameHookForTesting(std::move(hook));
}

}  // namespace LNative
