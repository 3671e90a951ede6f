// Preferences files come from the disk and may be damaged in any way: the
// reader must refuse them cleanly, and whatever it accepts must write back
// to the same bytes and read again to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "prefs/linux/PreferencesFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    LNative::PrefMap values;
    std::string reason;
    if (!LNative::decodePreferences(bytes, values, reason)) return 0;
    std::string again = LNative::encodePreferences(values);
    LNative::PrefMap reread;
    if (!LNative::decodePreferences(again, reread, reason)) std::abort();
    if (reread.size() != values.size()) std::abort();
    for (const auto& [key, value] : values) {
        auto it = reread.find(key);
        if (it == reread.end() || !(it->second == value)) std::abort();
    }
    return 0;
}
