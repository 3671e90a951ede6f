// Device facts on Linux: the kernel (uname), the environment's locale, the
// network interfaces and the build's own definitions.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "buildconfig/LBuildIdentifiers.h"
#include "native/Device.h"
#include "native/linux/SystemInfo.h"

#ifndef LF_VERSION_STRING
#define LF_VERSION_STRING "0"
#endif

namespace {

std::mutex g_mutex;
std::function<std::string()> g_modelSource;  // empty: uname
// -1 means not computed yet; setModelSourceForTesting sets it back to -1.
int g_platformId = -1;
// Atomic, so getDensity and setScreenScale need no mutex.
std::atomic<float> g_screenScale{1.0f};

LString* make(const std::string& s) { return LString::createWithUtf8(s.data(), static_cast<int>(s.size())); }

// Copies the source under the lock and calls it after the lock is released, so a slow source does
// not hold g_mutex.
std::string currentModel() {
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        source = g_modelSource;
    }
    // With no test source, the kernel's machine name from uname is used.
    return source ? source() : LNative::linux_impl::machineName();
}

}  // namespace

bool Device::connectedToNetwork() { return getNetworkType() != 0; }

int Device::getNetworkType() { return LNative::linux_impl::networkStatus(); }

LString* Device::getModel() { return make(currentModel()); }

int Device::platformIdForModel(const std::string& model) {
    static const struct {
        const char* model;
        int id;
    } table[] = {
        {"iPhone1,1", 1}, {"iPhone1,2", 2}, {"iPhone2,1", 3}, {"iPhone3,1", 4},
        {"iPod1,1", 5},   {"iPod2,1", 6},   {"iPad1,1", 7},
    };
    // Exact string match: "iPad1,1" gives 7, and a desktop name such as "x86_64" gives 0.
    for (const auto& row : table)
        if (model == row.model) return row.id;
    return 0;
}

int Device::getPlatformId() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_platformId >= 0) return g_platformId;
    }
    // Computed outside the lock. If two threads race, the first value stored is kept and both
    // return it.
    int id = platformIdForModel(currentModel());
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_platformId < 0) g_platformId = id;
    return g_platformId;
}

LString* Device::getOSVersion() { return make(LNative::linux_impl::kernelRelease()); }

LString* Device::getPlatform() {
    // The maker's banner server knows the game by this platform name.
    return make("iphone");
}

LString* Device::getLocale() { return make(LNative::linux_impl::languageFromEnvironment()); }

LString* Device::getAppVersion() { return make(LF_VERSION_STRING); }

LString* Device::getTimeZone() { return make(LNative::linux_impl::timeZoneOffset(std::time(nullptr))); }

bool Device::isTablet() {
    const char* idiom = std::getenv("LF_DEVICE_IDIOM");
    return idiom && std::strcmp(idiom, "pad") == 0;
}

float Device::getDensity() {
    float scale = g_screenScale.load();
    // The negated test also catches NaN. For example, scale 2 on a phone gives 2 × 64 = 128.
    if (!(scale > 0)) scale = 1;
    // Points per inch of the idiom: a tablet's are larger than a phone's.
    return scale * (isTablet() ? 52.0f : 64.0f);
}

// A fixed figure, not read from the system.
int Device::totalMemory() { return 256; }

LString* Device::getIdentifierForAdvertising() { return make(""); }

LString* Device::getBundleID() {
    static const std::string id = LBuildConfig::APP_ID;
    return make(id);
}

// Zero, negative and NaN scales are stored as 1.
void Device::setScreenScale(float scale) { g_screenScale.store(scale > 0 ? scale : 1.0f); }

void Device::setModelSourceForTesting(std::function<std::string()> source) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_modelSource = std::move(source);
    // Clearing the cached id makes the next getPlatformId look it up again through the new source.
    g_platformId = -1;
}
