#pragma once
// The progress the unlock session starts from (tests/program/sessions/
// unlock.session, recorded by nibblo_record_session): a returning player
// who has earned exactly the price of the first locked box, with only the
// first box open, no record yet and no tutorial to show. Written as the
// preferences file of a data folder before the program starts; the price
// is the bundle's own, so the session and its check follow the
// configuration.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "prefs/linux/PreferencesFile.h"

namespace programtest {

// "box_unlock_coins_min" of the bundle's configuration, or -1.
inline int seededUnlockPrice(const std::string& bundleDir) {
    std::string text;
    if (FILE* f = std::fopen((bundleDir + "/maps/config.xml").c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    const std::string tag = "<box_unlock_coins_min>";
    const size_t at = text.find(tag);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + tag.size());
}

// Writes the preferences file into dataHome/nibblo (the folders are made
// when missing). False when it cannot.
inline bool writeSeededProgress(const std::string& dataHome, int coins) {
    const std::string folder = dataHome + "/nibblo";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    LNative::PrefMap values;
    values["PREFS_FORMAT_VERSION"] = LNative::PrefValue::ofInt(4);
    values["PREFS_TOTAL_COINS"] = LNative::PrefValue::ofInt(coins);
    values["PREFS_TOTAL_COLLECTED_COINS"] = LNative::PrefValue::ofInt(coins);
    const std::string bytes = LNative::encodePreferences(values);
    FILE* f = std::fopen((folder + "/preferences").c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace programtest
