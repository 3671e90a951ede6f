#pragma once
// The GL driver's own shader cache on disk, checked before the driver
// starts.
//
// Mesa keeps the shaders it compiles in a folder on disk (by default
// <cache base>/mesa_shader_cache). Its index there is made as a sparse file
// of about 1.3 MB and written through a memory mapping: on a file system
// that cannot give it the blocks it writes into, the process gets SIGBUS
// inside the driver's shader compile. Mesa reads its settings from the
// environment when it starts, so when the folder it would use cannot take
// the cache (it cannot be made, it cannot be written, or its file system is
// nearly full) the cache is turned off for the run with
// MESA_SHADER_CACHE_DISABLE=true before the driver loads. Shaders are then
// compiled at every launch, which only costs time.

#include <cstdint>
#include <functional>
#include <string>

namespace LF::Linux::driver_cache {

// Free space below which the driver's cache is turned off: the index alone
// (1.3 MB, filled page by page over this and later runs) must fit whole, and
// the cache files of a launch (about 0.3 MB for this game), the game's own
// cache files and whatever else writes to the same file system between this
// check and the driver's writes need room beside it. 16 MiB is ten times
// what the driver needs, and a file system with less free is full in
// practice.
constexpr uint64_t kMinFreeBytes = uint64_t(16) << 20;

// The folder Mesa (22.x) keeps its cache in, from the environment as Mesa
// reads it: $MESA_SHADER_CACHE_DIR, else the deprecated
// $MESA_GLSL_CACHE_DIR, else $XDG_CACHE_HOME, else .cache in the home folder
// of the password database (Mesa does not read $HOME), each with
// "/mesa_shader_cache" added. A variable that is set wins even when empty or
// relative, as in Mesa: a relative one is taken from the current folder, an
// empty one leaves the driver without a cache on disk and gives "" (so does
// no home). getenv answers a variable's value or null; passwdHome is the
// home folder of the password database (empty: none).
std::string folder(const std::function<const char*(const char*)>& getenv, const std::string& passwdHome);

// Why the folder cannot take the driver's cache, in a few words (e.g.
// "/x cannot be written: Read-only file system"); empty when it can. The
// folder need not exist: the nearest folder above it that does is checked.
std::string problem(const std::string& folder, uint64_t minFreeBytes = kMinFreeBytes);

// What prepare did.
enum class Outcome {
    userSetting,  // MESA_SHADER_CACHE_DISABLE or MESA_GLSL_CACHE_DISABLE was set: left alone
    kept,         // the folder can take the cache
    turnedOff,    // MESA_SHADER_CACHE_DISABLE=true set for this process
};

// Checks the driver's folder and turns the cache off when it cannot take
// it, saying so in one line on stderr. Only the first call in a process
// does anything (later ones answer its outcome). Call it on the main thread
// before any other thread starts and before the GL driver loads (SDL's
// video subsystem, a GL window): it may change the environment.
Outcome prepare();

}  // namespace LF::Linux::driver_cache
