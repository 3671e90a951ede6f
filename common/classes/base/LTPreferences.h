#pragma once
// The game's preferences: the framework's store plus the first-run
// defaults and a saved counter increment.

#include "prefs/Preferences.h"

class LTPreferences : public Preferences {
public:
    // Audio state written on the first run: everything on.
    static constexpr int kFirstRunAudioState = 7;

    // A zero-filled object with count 1; init must follow.
    static LTPreferences* alloc();

    const char* className() const override { return "LTPreferences"; }
    // Preferences::init, then on the first run (no "PREFS_EXIST") the audio
    // state set to 7 and "PREFS_EXIST" set true, saved at once.
    LObject* init() override;

    // The integer under the key (0 when absent) plus one, saved at once.
    void incrementKey(const LString* key);
    // The same on any preferences object (null does nothing).
    static void incrementKeyIn(Preferences* prefs, const LString* key);
};
