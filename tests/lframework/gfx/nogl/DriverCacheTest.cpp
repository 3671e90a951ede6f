// Where the GL driver keeps its shader cache, and whether that folder can
// take it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "gfx/linux/DriverCache.h"
#include "support/TestDirs.h"

namespace dc = LF::Linux::driver_cache;

// The cases call dc::folder with a lookup lambda and a home folder passed in, so no real
// environment variable is read or changed. Read together, the rows give the order:
// MESA_SHADER_CACHE_DIR over MESA_GLSL_CACHE_DIR, over XDG_CACHE_HOME, over home plus "/.cache".
// The winner always gets "mesa_shader_cache" appended. An empty value of the variable that wins,
// or an empty home with nothing set, gives the empty string.
TEST(DriverCache, TheFolderIsTheOneTheDriverReadsFromTheEnvironment) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* home;
        const char* want;
    };
    const Case cases[] = {
        {"nothing set: the password database's home", {}, "/home/p", "/home/p/.cache/mesa_shader_cache"},
        {"no home either", {}, "", ""},
        {"XDG_CACHE_HOME", {{"XDG_CACHE_HOME", "/c"}}, "/home/p", "/c/mesa_shader_cache"},
        {"a relative XDG_CACHE_HOME is taken as it is",
         {{"XDG_CACHE_HOME", "rel"}},
         "/home/p",
         "rel/mesa_shader_cache"},
        {"an empty XDG_CACHE_HOME: no cache", {{"XDG_CACHE_HOME", ""}}, "/home/p", ""},
        {"an empty MESA_SHADER_CACHE_DIR: no cache",
         {{"XDG_CACHE_HOME", "/c"}, {"MESA_SHADER_CACHE_DIR", ""}},
         "/home/p",
         ""},
        {"MESA_SHADER_CACHE_DIR over XDG_CACHE_HOME",
         {{"XDG_CACHE_HOME", "/c"}, {"MESA_SHADER_CACHE_DIR", "/m"}},
         "/home/p",
         "/m/mesa_shader_cache"},
        {"the deprecated MESA_GLSL_CACHE_DIR over XDG_CACHE_HOME",
         {{"XDG_CACHE_HOME", "/c"}, {"MESA_GLSL_CACHE_DIR", "/g"}},
         "/home/p",
         "/g/mesa_shader_cache"},
        {"MESA_SHADER_CACHE_DIR over MESA_GLSL_CACHE_DIR",
         {{"MESA_GLSL_CACHE_DIR", "/g"}, {"MESA_SHADER_CACHE_DIR", "/m"}},
         "/home/p",
         "/m/mesa_shader_cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stands in for std::getenv. It returns nullptr for a name missing from the case's map, or
        // a pointer into the map's string, which lives as long as c.
        const auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(dc::folder(getenv, c.home), c.want);
    }
}

TEST(DriverCache, AFolderThatCannotBeMadeOrHasTooLittleFreeSpaceCannotTakeTheCache) {
    // A fresh folder for this test. The plain file inside it is a path part that exists but is not
    // a folder.
    const std::string dir = lftest::makeTempDir("driver-cache");
    lftest::writeFile(dir + "/file", "not a folder");

    // The folder and the missing folders above it are looked at where the
    // first existing one is.
    EXPECT_EQ(dc::problem(dir + "/mesa_shader_cache"), "");
    // Neither "new" nor the relative path exists, yet nothing is reported: the check climbs to the
    // first ancestor that exists and judges that one.
    EXPECT_EQ(dc::problem(dir + "/new/mesa_shader_cache"), "");
    EXPECT_EQ(dc::problem("relative-that-is-missing/mesa_shader_cache"), "");
    // Climbing from a path under a regular file stops at that file and names it, not the deepest
    // missing part.
    EXPECT_EQ(dc::problem(dir + "/file/cache/mesa_shader_cache"), dir + "/file is not a folder");
    EXPECT_EQ(dc::problem(dir + "/file"), dir + "/file is not a folder");
    // The empty result dc::folder gives when there is no cache is reported rather than accepted.
    EXPECT_EQ(dc::problem(""), "no folder for it");

    // The same folder against the free space wanted: none, and more than
    // any file system has.
    EXPECT_EQ(dc::problem(dir + "/mesa_shader_cache", 0), "");
    // No file system has UINT64_MAX bytes free, so this must fail. The message must start with
    // dir, the folder whose space was measured, followed by " has ", and must contain " free". The
    // number itself depends on the disk and is not checked.
    const std::string full = dc::problem(dir + "/mesa_shader_cache", UINT64_MAX);
    EXPECT_EQ(full.rfind(dir + " has ", 0), 0u) << full;
    EXPECT_NE(full.find(" free"), std::string::npos) << full;
}
