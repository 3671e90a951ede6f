#pragma once
// The platform's typed settings store under the preferences: values by key
// that survive between runs, written out when synchronised. On Linux this is
// the preferences file in the data folder (linux/PreferencesFile.h).

#include "ios/LString.h"

class NativePreferences {
public:
    // Setters change the store; with sync true it is then written out.
    static void _setIntForKey(int value, const LString* key, bool sync);
    static void _setInt64ForKey(long long value, const LString* key, bool sync);
    static void _setFloatForKey(float value, const LString* key, bool sync);
    static void _setDoubleForKey(double value, const LString* key, bool sync);
    static void _setBooleanForKey(bool value, const LString* key, bool sync);
    // A null value removes the key.
    static void _setStringForKey(const LString* value, const LString* key, bool sync);
    static void _deleteKey(const LString* key, bool sync);
    static void _deleteAllKeys(bool sync);

    // Missing keys read as 0, 0.0 or false; numbers of another type are
    // converted; a string reads as 0.
    static int _getIntForKey(const LString* key);
    static long long _getInt64ForKey(const LString* key);
    static float _getFloatForKey(const LString* key);
    static double _getDoubleForKey(const LString* key);
    static bool _getBooleanForKey(const LString* key);
    // An autoreleased string, or null when the key holds no string.
    static LString* _getStringForKey(const LString* key);

    // Write the store out; false when it could not be written.
    static bool _savePreferences();
    static bool _savePreferencesSync();
    // Why the previous run's last write failed, or null when it did not
    // (autoreleased).
    static LString* _previousSaveFailure();

    // The ad session number, seeded from the launch count when 0.
    static int _getCurrentAdSession();
    static void _incrementAdSessionNumber();
};
