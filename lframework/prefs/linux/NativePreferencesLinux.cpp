// The platform store of the preferences on Linux: the process-wide
// preferences file of the data folder.

#include <cmath>

#include "prefs/NativePreferences.h"
#include "prefs/linux/PreferencesFile.h"

using LNative::PreferencesStore;
using LNative::PrefType;
using LNative::PrefValue;

namespace {

// A null key would become the empty string, but put, fetch and _deleteKey return before calling
// this with null, so the store never receives that key.
std::string keyOf(const LString* key) { return key ? key->asUtf8() : std::string(); }

// The store marks itself changed only when the value differs from what it holds, and its
// synchronize writes nothing when nothing changed, so a sync after an unchanged set costs no disk
// write. A null key is dropped without a report.
void put(const LString* key, PrefValue v, bool sync) {
    if (!key) return;
    PreferencesStore& store = PreferencesStore::instance();
    store.set(keyOf(key), std::move(v));
    if (sync) store.synchronize();
}

// False both for a null key and for an absent key, so each getter below returns its zero value in
// either case.
bool fetch(const LString* key, PrefValue& out) {
    if (!key) return false;
    return PreferencesStore::instance().get(keyOf(key), out);
}

// Store keys read and written directly, without going through the Preferences cache.
const char kAdSession[] = "PREFS_ADS_SESSION_NUMBER";
const char kLaunches[] = "PREFS_LAUNCHES_COUNT";

// Read through asInt64, so a stored float or double is truncated and a string counts as 0; an
// absent key also gives 0, the same as a stored 0.
int storedInt(const char* key) {
    PrefValue v;
    if (!PreferencesStore::instance().get(key, v)) return 0;
    return static_cast<int>(v.asInt64());
}

}  // namespace

void NativePreferences::_setIntForKey(int value, const LString* key, bool sync) {
    put(key, PrefValue::ofInt(value), sync);
}
void NativePreferences::_setInt64ForKey(long long value, const LString* key, bool sync) {
    put(key, PrefValue::ofInt64(value), sync);
}
void NativePreferences::_setFloatForKey(float value, const LString* key, bool sync) {
    put(key, PrefValue::ofFloat(value), sync);
}
void NativePreferences::_setDoubleForKey(double value, const LString* key, bool sync) {
    put(key, PrefValue::ofDouble(value), sync);
}
void NativePreferences::_setBooleanForKey(bool value, const LString* key, bool sync) {
    put(key, PrefValue::ofBool(value), sync);
}
// A null string removes the key instead of storing an empty text, so a later _getStringForKey
// returns null again.
void NativePreferences::_setStringForKey(const LString* value, const LString* key, bool sync) {
    if (!value) {
        _deleteKey(key, sync);
        return;
    }
    put(key, PrefValue::ofString(value->asUtf8()), sync);
}

void NativePreferences::_deleteKey(const LString* key, bool sync) {
    if (!key) return;
    PreferencesStore& store = PreferencesStore::instance();
    store.remove(keyOf(key));
    if (sync) store.synchronize();
}

void NativePreferences::_deleteAllKeys(bool sync) {
    PreferencesStore& store = PreferencesStore::instance();
    store.removeAll();
    if (sync) store.synchronize();
}

int NativePreferences::_getIntForKey(const LString* key) {
    PrefValue v;
    // Any numeric type is accepted: a stored double 3.9 reads as 3 through asInt64's truncation.
    return fetch(key, v) ? static_cast<int>(v.asInt64()) : 0;
}

long long NativePreferences::_getInt64ForKey(const LString* key) {
    PrefValue v;
    return fetch(key, v) ? v.asInt64() : 0;
}

float NativePreferences::_getFloatForKey(const LString* key) {
    PrefValue v;
    return fetch(key, v) ? static_cast<float>(v.asDouble()) : 0.0f;
}

double NativePreferences::_getDoubleForKey(const LString* key) {
    PrefValue v;
    return fetch(key, v) ? v.asDouble() : 0.0;
}

bool NativePreferences::_getBooleanForKey(const LString* key) {
    PrefValue v;
    // True for any nonzero number of any numeric type, so a stored double 0.5 reads as true; a
    // string reads as false because asDouble gives 0 for it.
    return fetch(key, v) && v.asDouble() != 0;
}

LString* NativePreferences::_getStringForKey(const LString* key) {
    PrefValue v;
    // Unlike the numeric getters, a value of another type is not converted: it reads as null.
    if (!fetch(key, v) || v.type != PrefType::String) return nullptr;
    return LString::createWithUtf8(v.text.data(), static_cast<int>(v.text.size()));
}

// Both save paths do the same thing: write the file only if something changed since the last
// write, false when that write fails.
bool NativePreferences::_savePreferences() { return PreferencesStore::instance().synchronize(); }

bool NativePreferences::_savePreferencesSync() { return PreferencesStore::instance().synchronize(); }

LString* NativePreferences::_previousSaveFailure() {
    // The store reports no failure with an empty string, so that becomes null here.
    const std::string why = PreferencesStore::instance().previousSaveFailure();
    return why.empty() ? nullptr : LString::createWithUtf8(why.data(), static_cast<int>(why.size()));
}

// A stored 0 or an absent key means no session yet: the session is seeded from the launch count
// and stored without a sync, so it reaches the file at the next synchronize. With 5 launches and
// no session this returns 5 and stores 5; with 0 launches it stores 0, and the next call seeds
// again.
int NativePreferences::_getCurrentAdSession() {
    int session = storedInt(kAdSession);
    if (session == 0) {
        session = storedInt(kLaunches);
        PreferencesStore::instance().set(kAdSession, PrefValue::ofInt(session));
    }
    return session;
}

// Seeds first when needed, so with 5 launches and no session the stored session becomes 6. Nothing
// is synced here.
void NativePreferences::_incrementAdSessionNumber() {
    int next = _getCurrentAdSession() + 1;
    PreferencesStore::instance().set(kAdSession, PrefValue::ofInt(next));
}
