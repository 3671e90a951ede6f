/*
 * Implements the queries declared in SystemInfo.h using uname, locale environment variables,
 * localtime_r and getifaddrs; each call stands alone and keeps no state.
 */
#include "native/linux/SystemInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>

namespace LNative::linux_impl {

std::string machineName() {
    struct utsname u;
    if (uname(&u) != 0) return "unknown";
    return u.machine;
}

std::string kernelRelease() {
    struct utsname u;
    if (uname(&u) != 0) return "";
    return u.release;
}

std::string languageFromLocaleValue(const char* value) {
    if (!value || !*value) return "en";
    std::string v(value);
    // rfind with position 0 is a prefix test, so "C.UTF-8" also gives "en".
    if (v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0) return "en";
    std::string lang;
    for (char c : v) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        // Only the leading letters are kept, lower-cased: "en-US" gives "en".
        if (c < 'a' || c > 'z') break;  // '_', '.', '@' or anything else ends it
        lang += c;
    }
    // A code of one letter or more than three, for example "x" or "german", or a value that starts
    // with a non-letter, gives "en".
    if (lang.size() < 2 || lang.size() > 3) return "en";
    return lang;
}

std::string languageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // The first non-empty variable decides even when it is unusable, so an LC_ALL of "C" gives
        // "en" without LANG being read.
        if (v && *v) return languageFromLocaleValue(v);
    }
    return "en";
}

std::string timeZoneOffset(std::time_t when) {
    struct tm local;
    if (!localtime_r(&when, &local)) return "+0000";
    // tm_gmtoff is seconds east of UTC: -19800 gives sign '-', 330 minutes and then "-0530"; the
    // modulo keeps the hours to two digits.
    long off = local.tm_gmtoff;
    char sign = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    long minutes = off / 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02ld%02ld", sign, (minutes / 60) % 100, minutes % 60);
    return buf;
}

int probeInterfaces() {
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    bool lan = false;
    bool mobile = false;
    for (struct ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || !it->ifa_name) continue;
        int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = it->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (std::strncmp(it->ifa_name, "wwan", 4) == 0)
            mobile = true;
        else
            lan = true;
    }
    freeifaddrs(list);
    // Any local or wireless interface wins over a mobile one.
    if (lan) return 1;
    if (mobile) return 2;
    return 0;
}

int networkStatus() {
    const char* forced = std::getenv("LF_NETWORK");
    if (forced && *forced) {
        if (!std::strcmp(forced, "down")) return 0;
        // "wifi" gives the same status as "up".
        if (!std::strcmp(forced, "up") || !std::strcmp(forced, "wifi")) return 1;
        if (!std::strcmp(forced, "cellular")) return 2;
        // Any other value: fall through to the real probe.
    }
    return probeInterfaces();
}

}  // namespace LNative::linux_impl
