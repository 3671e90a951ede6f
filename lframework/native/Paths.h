#pragma once
// The program's own folders on this machine.

#include <string>

namespace LNative {

class Paths {
public:
    // Folder name of the program inside the per-user base folders.
    static const char* appFolderName();
    // Documents and other data that must survive: $XDG_DATA_HOME/<app>,
    // or ~/.local/share/<app>. Created (mode 0700) when missing.
    static std::string dataDir();
    // Internal storage and caches: $XDG_CACHE_HOME/<app>, or
    // ~/.cache/<app>. Created (mode 0700) when missing.
    static std::string cacheDir();
    // name joined to the folder with one '/'.
    static std::string dataPath(const std::string& name);
    static std::string cachePath(const std::string& name);
    // The per-user base folder named by an XDG variable; an unset, empty or
    // relative value falls back to $HOME/<fallback> (home from the password
    // database when HOME is unusable). Not created.
    static std::string xdgBase(const char* variable, const char* fallbackUnderHome);
};

}  // namespace LNative
