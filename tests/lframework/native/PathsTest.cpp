/*
 * Tests how the cache and data folders are chosen from the XDG variables and HOME, and that they
 * are created private. EnvOverride sets or unsets a variable for one scope and restores it on
 * destruction, so each case leaves the environment as it found it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "native/Paths.h"
#include "support/TestDirs.h"

using LNative::Paths;

namespace {

// Sets an environment variable for the scope and puts the old value back.
class EnvOverride {
public:
    // A null value unsets the variable. The old value is copied, because the pointer getenv
    // returns may not survive a later setenv.
    EnvOverride(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvOverride() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so name must outlive the object; the tests pass string literals.
    const char* name_;
    bool had_;
    std::string old_;
};

TEST(Paths, XdgValuesThatAreEmptyOrRelativeCountAsUnset) {
    const std::string home = lftest::makeTempDir("home");
    EnvOverride h("HOME", home.c_str());
    struct Case {
        const char* value;
        std::string want;
    } cases[] = {
        {nullptr, home + "/.cache"},
        {"", home + "/.cache"},
        {"relative/cache", home + "/.cache"},
        {"./cache", home + "/.cache"},
        {"/abs/cache", "/abs/cache"},
        {"/abs/cache//", "/abs/cache"},
    };
    // Empty and relative values fall back to HOME plus the given folder; an absolute value is used
    // with its trailing slashes cut.
    for (const Case& c : cases) {
        EnvOverride x("XDG_CACHE_HOME", c.value);
        EXPECT_EQ(Paths::xdgBase("XDG_CACHE_HOME", ".cache"), c.want) << (c.value ? c.value : "(unset)");
    }
}

TEST(Paths, FoldersAreCreatedPrivate) {
    const std::string home = lftest::makeTempDir("home");
    EnvOverride h("HOME", home.c_str());
    EnvOverride c("XDG_CACHE_HOME", "");
    EnvOverride d("XDG_DATA_HOME", "not/absolute");
    EXPECT_EQ(Paths::cacheDir(), home + "/.cache/nibblo");
    EXPECT_EQ(Paths::dataDir(), home + "/.local/share/nibblo");
    EXPECT_EQ(Paths::cachePath("x.bin"), home + "/.cache/nibblo/x.bin");
    // A leading slash on the name is dropped instead of making the path absolute.
    EXPECT_EQ(Paths::dataPath("/y"), home + "/.local/share/nibblo/y");
    for (const std::string& dir : {home + "/.cache/nibblo", home + "/.local/share/nibblo"}) {
        struct stat st;
        ASSERT_EQ(stat(dir.c_str(), &st), 0) << dir;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // Owner read, write and search only: 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
}

TEST(Paths, AbsoluteXdgValuesAreUsed) {
    // The test harness points both variables at private folders.
    const std::string root = lftest::tempRoot();
    EXPECT_EQ(Paths::cacheDir(), root + "/cache/nibblo");
    EXPECT_EQ(Paths::dataDir(), root + "/data/nibblo");
}

}  // namespace
