#pragma once
// Preference access of the banner code: every call goes to the live
// preferences and does nothing (reads 0) when there are none, so that the
// feed readers also run without an application.

#include <string>

#include "prefs/Preferences.h"

namespace Banners::prefs {

inline LString* key(const std::string& text) { return LString::createWithUtf8(text.c_str()); }

inline int getInt(const std::string& k) {
    Preferences* p = Preferences::myInstance;
    return p ? p->getIntForKey(key(k)) : 0;
}
inline void setInt(const std::string& k, int v, bool save) {
    if (Preferences* p = Preferences::myInstance) p->setIntForKey(v, key(k), save);
}
inline float getFloat(const std::string& k) {
    Preferences* p = Preferences::myInstance;
    return p ? p->getFloatForKey(key(k)) : 0.0f;
}
inline void setFloat(const std::string& k, float v, bool save) {
    if (Preferences* p = Preferences::myInstance) p->setFloatForKey(v, key(k), save);
}
inline std::string getString(const std::string& k) {
    Preferences* p = Preferences::myInstance;
    LString* s = p ? p->getStringForKey(key(k)) : nullptr;
    return s ? s->asUtf8() : std::string();
}
inline void setString(const std::string& k, const std::string& v, bool save) {
    if (Preferences* p = Preferences::myInstance) p->setStringForKey(key(v), key(k), save);
}
inline int currentAdSession() {
    Preferences* p = Preferences::myInstance;
    return p ? p->getCurrentAdSession() : 0;
}

}  // namespace Banners::prefs
