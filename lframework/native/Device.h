#pragma once
// Facts about the device and the installed build, for the banner feed, the
// analytics and the network checks before network features.

#include <functional>
#include <string>

#include "ios/LString.h"

class Device {
public:
    // Network status not 0.
    static bool connectedToNetwork();
    // 0 not reachable, 1 a local or wireless network, 2 mobile broadband.
    static int getNetworkType();
    // The hardware's machine name (autoreleased).
    static LString* getModel();
    // The model's id in the table of known handsets, computed once: 0 for
    // any model the table does not list.
    static int getPlatformId();
    // The system version (autoreleased).
    static LString* getOSVersion();
    // The platform name the maker's servers know the game by.
    static LString* getPlatform();
    // The user's preferred language, lower case ("en" when none is set).
    static LString* getLocale();
    // The build's short version.
    static LString* getAppVersion();
    // The local offset from UTC: sign, two digits of hours, two of minutes.
    static LString* getTimeZone();
    // The screen's scale (reported by the shell) times the idiom's density:
    // 52 on a tablet, 64 on a phone.
    static float getDensity();
    // Whether the device counts as a tablet (LF_DEVICE_IDIOM is "pad").
    static bool isTablet();
    static int totalMemory();
    // The advertising identifier; empty on this system, which has none.
    static LString* getIdentifierForAdvertising();
    // The application's bundle identifier, read once.
    static LString* getBundleID();

    // The table behind getPlatformId.
    static int platformIdForModel(const std::string& model);
    // The window's drawable-to-logical scale; the shell reports it (1 until then).
    static void setScreenScale(float scale);
    // Replaces where the model name comes from and forgets the cached
    // platform id (tests). An empty function restores the real source.
    static void setModelSourceForTesting(std::function<std::string()> source);
};
