// Application services on Linux: URLs through xdg-open, the store page as a
// web address, alerts inside the game window, XDG folders.

#include <atomic>
#include <string>
#include <string_view>

#include "buildconfig/LBuildIdentifiers.h"
#include "native/AlertPresenter.h"
#include "native/ApplicationFunctionality.h"
#include "native/Paths.h"
#include "native/linux/UrlLauncher.h"

#ifndef LF_VERSION_STRING
#define LF_VERSION_STRING "0"
#endif
// The build's build number; empty unless the build defines one.
#ifndef LF_BUILD_VERSION
#define LF_BUILD_VERSION ""
#endif

namespace LNative {
namespace {

std::atomic<bool> exitRequested{false};
std::atomic<int> exitStatus{0};

LString* make(const std::string& s) { return LString::createWithUtf8(s.data(), static_cast<int>(s.size())); }

// Every code point can be written as UTF-8: no surrogate halves and nothing
// past U+10FFFF (the UTF-8 form would otherwise end early and open a
// different address than the one asked for).
bool encodable(const LString* s) {
    for (char32_t c : s->asUtf32())
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    return true;
}

}  // namespace

void ApplicationFunctionality::showPopup(LString* title, LString* text) {
    AlertPresenter* p = new AlertPresenter;
    p->showPopupWithTitle(title, text, nullptr);
    p->autorelease();
}

void ApplicationFunctionality::exit() { exitRequested.store(true); }

void ApplicationFunctionality::exitWithStatus(int status) {
    exitStatus.store(status);
    exitRequested.store(true);
}

bool ApplicationFunctionality::isExitRequested() { return exitRequested.load(); }

int ApplicationFunctionality::requestedExitStatus() { return exitStatus.load(); }

void ApplicationFunctionality::clearRequestedExit() {
    exitRequested.store(false);
    exitStatus.store(0);
}

bool ApplicationFunctionality::openURL(LString* url) {
    if (!url) return false;
    static const std::u32string kStoreLink = U"lk:app:";
    const std::u32string& text = url->asUtf32();
    if (text.compare(0, kStoreLink.size(), kStoreLink) == 0) {
        LString* id = LString::createWithUtf32(text.c_str() + kStoreLink.size(),
                                               static_cast<int>(text.size() - kStoreLink.size()));
        openStore(id);
        return true;
    }
    // The social networks' own applications are never installed here, so
    // their addresses stay web addresses.
    if (!encodable(url)) return false;
    return linux_impl::launchWebUrl(url->asUtf8());
}

std::string ApplicationFunctionality::storePageUrl(const std::string& appId) {
    static const char* hexDigits = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : appId) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += hexDigits[c >> 4];
            encoded += hexDigits[c & 0xF];
        }
    }
    const std::string_view page = LBuildConfig::STORE_PAGE_URL;
    const size_t at = page.find("%@");
    std::string url(page.substr(0, at));
    url += encoded;
    if (at != std::string_view::npos) url += page.substr(at + 2);
    return url;
}

bool ApplicationFunctionality::openStore(LString* appId) {
    if (!appId || !encodable(appId)) return false;
    return openURL(make(storePageUrl(appId->asUtf8())));
}

std::string ApplicationFunctionality::composeVersion(const std::string& shortVersion, const std::string& build,
                                                     bool withBuild) {
    if (withBuild && !build.empty() && build != "Unversioned directory") return shortVersion + " (" + build + ")";
    return shortVersion;
}

LString* ApplicationFunctionality::getVersion(bool withBuild) {
    return make(composeVersion(LF_VERSION_STRING, LF_BUILD_VERSION, withBuild));
}

LArray<LString>* ApplicationFunctionality::getInstalledApps(LArray<LString>*) {
    return LArray<LString>::create();
}

void ApplicationFunctionality::sendInstalledAppsOL(LString*) {}

LString* ApplicationFunctionality::getInternalRoot() {
    // Computed once; a function-local static is initialised by exactly one
    // thread even when several ask at the same time.
    static const std::string root = Paths::cacheDir() + "/";
    return make(root);
}

LString* ApplicationFunctionality::getInternalPath(LString* name) {
    LString* root = getInternalRoot();
    if (!name) return root;
    return LString::concat(root, name);
}

void ApplicationFunctionality::registerForRemoteNotifications() {}

void ApplicationFunctionality::removeAllNotifications() {}

}  // namespace LNative
