/*
 * Writes first-run defaults once, during init, and raises stored integer counters, saving after
 * each raise.
 */
#include "classes/base/LTPreferences.h"

#include <climits>

#include "classes/base/PropKeys.h"
#include "media/SoundMgr.h"

LTPreferences* LTPreferences::alloc() { return new LTPreferences; }

LObject* LTPreferences::init() {
    if (!Preferences::init()) return nullptr;
    // The flag is set only after the audio default is written, so defaults are applied on the
    // first run and skipped on later ones.
    if (!getBooleanForKey(props[PROPS_PREFS_EXIST])) {
        setIntForKey(kFirstRunAudioState, PREFS_AUDIO_STATE_KEY, false);
        setBooleanForKey(true, props[PROPS_PREFS_EXIST], true);
    }
    return this;
}

void LTPreferences::incrementKey(const LString* key) { incrementKeyIn(this, key); }

void LTPreferences::incrementKeyIn(Preferences* prefs, const LString* key) {
    if (!prefs || !key) return;
    int v = prefs->getIntForKey(key);
    // A stored counter at the top of the range stays there.
    prefs->setIntForKey(v == INT_MAX ? v : v + 1, key, false);
    prefs->savePreferences();
}
