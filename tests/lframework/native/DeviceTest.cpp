/*
 * Tests the Linux side of Device and ApplicationFunctionality, and the linux_impl helpers they
 * use. The facts come from uname, the build, environment variables and the timezone. EnvGuard
 * changes environment variables for one test and restores them when it goes out of scope. Where a
 * helper is exposed, the test checks the helper and the facade against the same table of cases.
 * The tests read every result through the facades.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>

#include "native/ApplicationFunctionality.h"
#include "native/Device.h"
#include "native/linux/SystemInfo.h"

using LNative::ApplicationFunctionality;
namespace impl = LNative::linux_impl;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // Only the first value seen for a name is saved, so setting one variable several times still
    // restores its value from before the test; a null value unsets the variable.
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // nullopt records that the variable was unset, so the destructor unsets it instead of
            // setting it to an empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // tzset makes the C library reread TZ after the restore, so a test that changed TZ leaves
        // no offset behind.
        tzset();
    }

private:
    // Each variable touched, mapped to its value before the first set, with nullopt meaning it was
    // unset.
    std::map<std::string, std::optional<std::string>> saved_;
};

// Drains the strings the facades hand out.
class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override { LAutoReleasePool::instance()->performAutorelease(); }
};
using AppServicesTest = DeviceTest;

TEST_F(DeviceTest, PlatformIdTableAndItsCache) {
    struct Case {
        const char* model;
        int id;
    } cases[] = {{"iPhone1,1", 1}, {"iPhone1,2", 2}, {"iPhone2,1", 3}, {"iPhone3,1", 4}, {"iPod1,1", 5},
                 {"iPod2,1", 6},   {"iPad1,1", 7},   {"iPad2,1", 0},   {"x86_64", 0},    {"", 0}};
    // Only the listed model strings map to nonzero ids; any other model, including an empty one,
    // gives 0.
    for (const Case& c : cases) EXPECT_EQ(Device::platformIdForModel(c.model), c.id) << c.model;

    int reads = 0;
    // The source counts its calls, so the test can see that getPlatformId reads the model once and
    // then keeps the id.
    Device::setModelSourceForTesting([&reads] {
        ++reads;
        return std::string("iPad1,1");
    });
    EXPECT_EQ(Device::getPlatformId(), 7);
    EXPECT_EQ(Device::getPlatformId(), 7);
    EXPECT_EQ(reads, 1);  // the second call used the cached id
    // An empty function goes back to the real model source, and the 0 shows that the id kept from
    // the fake source went with it.
    Device::setModelSourceForTesting({});
    EXPECT_EQ(Device::getPlatformId(), 0);  // this machine is not a listed handset
}

TEST_F(DeviceTest, FactsFromTheKernelAndTheBuild) {
    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(Device::getModel()->asUtf8(), u.machine);
    EXPECT_EQ(Device::getOSVersion()->asUtf8(), u.release);
    EXPECT_EQ(Device::getAppVersion()->asUtf8(), LF_VERSION_STRING);
    EXPECT_EQ(Device::getPlatform()->asUtf8(), "iphone");
    EXPECT_EQ(Device::getIdentifierForAdvertising()->length(), 0);
    EXPECT_EQ(Device::totalMemory(), 256);
    EXPECT_FALSE(Device::getBundleID()->asUtf8().empty());
    // Density is 64 at the default scale of 1 and doubles to 128 at scale 2.
    EXPECT_EQ(Device::getDensity(), 64.0f);
    Device::setScreenScale(2.0f);
    EXPECT_EQ(Device::getDensity(), 128.0f);
    Device::setScreenScale(0.0f);  // not a scale: back to 1
    EXPECT_EQ(Device::getDensity(), 64.0f);
}

TEST_F(DeviceTest, DensityIsTheScreenScaleTimesTheIdiomsDensity) {
    struct Case {
        const char* idiom;  // LF_DEVICE_IDIOM, null: unset
        float scale;
        float density;
    } cases[] = {
        {nullptr, 1.0f, 64.0f}, {nullptr, 2.0f, 128.0f}, {"phone", 2.0f, 128.0f},
        {"pad", 1.0f, 52.0f},   {"pad", 2.0f, 104.0f},   {"tablet", 1.0f, 64.0f},
    };
    EnvGuard env;
    for (const Case& c : cases) {
        // A null idiom unsets the variable, so the first rows run with LF_DEVICE_IDIOM absent.
        env.set("LF_DEVICE_IDIOM", c.idiom);
        Device::setScreenScale(c.scale);
        EXPECT_EQ(Device::getDensity(), c.density) << (c.idiom ? c.idiom : "unset") << " x" << c.scale;
        // Only the idiom "pad" counts as a tablet; "tablet" itself does not, and it gets the
        // default density.
        EXPECT_EQ(Device::isTablet(), c.idiom && std::string(c.idiom) == "pad");
    }
    // EnvGuard does not restore the scale, so it is set back to 1 here to keep it out of later
    // tests.
    Device::setScreenScale(1.0f);
}

TEST_F(DeviceTest, LanguageFromTheLocaleVariables) {
    struct Case {
        const char* value;
        const char* lang;
    } cases[] = {{"de_DE.UTF-8", "de"}, {"pt_BR", "pt"},  {"RU_ru.KOI8-R", "ru"}, {"sr_RS@latin", "sr"},
                 {"fil_PH", "fil"},     {"C", "en"},      {"C.UTF-8", "en"},      {"POSIX", "en"},
                 {"", "en"},            {"x", "en"},      {"12_34", "en"},        {"zh", "zh"}};
    // Per the table, the result is the leading language code in lowercase, cut at an underscore,
    // dot or at sign; C, POSIX, empty, one-letter and digit values fall back to "en".
    for (const Case& c : cases) EXPECT_EQ(impl::languageFromLocaleValue(c.value), c.lang) << c.value;

    EnvGuard env;
    // All three variables start unset, and each later set adds one of higher priority: LC_ALL over
    // LC_MESSAGES over LANG.
    env.set("LC_ALL", nullptr);
    env.set("LC_MESSAGES", nullptr);
    env.set("LANG", nullptr);
    EXPECT_EQ(Device::getLocale()->asUtf8(), "en");
    env.set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(Device::getLocale()->asUtf8(), "fr");
    env.set("LC_MESSAGES", "it_IT.UTF-8");
    EXPECT_EQ(Device::getLocale()->asUtf8(), "it");
    env.set("LC_ALL", "ja_JP.UTF-8");
    EXPECT_EQ(Device::getLocale()->asUtf8(), "ja");
    env.set("LC_ALL", "");  // empty counts as unset
    EXPECT_EQ(Device::getLocale()->asUtf8(), "it");
}

TEST_F(DeviceTest, TimeZoneOffsetAsSignHoursMinutes) {
    EnvGuard env;
    struct Case {
        const char* tz;
        const char* offset;
    } cases[] = {{"UTC0", "+0000"}, {"EST5", "-0500"}, {"IST-5:30", "+0530"}, {"NPT-5:45", "+0545"},
                 {"NST3:30", "-0330"}};
    for (const Case& c : cases) {
        env.set("TZ", c.tz);
        // tzset after each change, so the C library's time functions see the new TZ.
        tzset();
        // POSIX TZ counts hours west of UTC, so EST5 gives -0500 and IST-5:30 gives +0530; the
        // half- and quarter-hour zones check that the minutes are kept.
        EXPECT_EQ(impl::timeZoneOffset(std::time(nullptr)), c.offset) << c.tz;
        EXPECT_EQ(Device::getTimeZone()->asUtf8(), c.offset) << c.tz;
    }
}

TEST_F(DeviceTest, NetworkOverrideAndProbe) {
    EnvGuard env;
    struct Case {
        const char* value;
        int type;
    } cases[] = {{"down", 0}, {"up", 1}, {"wifi", 1}, {"cellular", 2}};
    for (const Case& c : cases) {
        env.set("LF_NETWORK", c.value);
        // LF_NETWORK overrides the probe: "down" gives 0, "up" and "wifi" give 1, "cellular" gives
        // 2, and connectedToNetwork is true for anything but 0.
        EXPECT_EQ(Device::getNetworkType(), c.type) << c.value;
        EXPECT_EQ(Device::connectedToNetwork(), c.type != 0) << c.value;
    }
    env.set("LF_NETWORK", nullptr);
    // Without a known override, the result equals the interface probe, whatever network this
    // machine has.
    EXPECT_EQ(Device::getNetworkType(), impl::probeInterfaces());
    env.set("LF_NETWORK", "bogus");  // not a known value: the probe decides
    EXPECT_EQ(Device::getNetworkType(), impl::probeInterfaces());
}

TEST_F(AppServicesTest, VersionWithAndWithoutBuild) {
    struct Case {
        const char* build;
        bool withBuild;
        const char* result;
    } cases[] = {{"57", true, "1.2 (57)"},
                 {"57", false, "1.2"},
                 {"", true, "1.2"},
                 {"Unversioned directory", true, "1.2"}};
    // The build is appended in parentheses only when asked for and when it is a real build; an
    // empty build and "Unversioned directory" leave the bare version.
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationFunctionality::composeVersion("1.2", c.build, c.withBuild), c.result) << c.build;
    // Without the build, the version is exactly the build's version string.
    EXPECT_EQ(ApplicationFunctionality::getVersion(false)->asUtf8(), LF_VERSION_STRING);
}

TEST_F(AppServicesTest, InternalFilesLiveInThePrivateCacheFolder) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // The test run must set XDG_CACHE_HOME, because the internal root is a folder inside it.
    ASSERT_NE(cache, nullptr);
    std::string root = ApplicationFunctionality::getInternalRoot()->asUtf8();
    EXPECT_EQ(root, std::string(cache) + "/nibblo/");
    struct stat st;
    ASSERT_EQ(stat(root.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The folder is created with mode 0700, private to the user.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ApplicationFunctionality::getInternalPath(LString::createWithUtf8("server_config.xml"))->asUtf8(),
              root + "server_config.xml");
    // With a null argument, the list of installed apps is empty.
    EXPECT_EQ(ApplicationFunctionality::getInstalledApps(nullptr)->count(), 0);
}

}  // namespace
