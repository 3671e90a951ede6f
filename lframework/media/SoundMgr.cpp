// The sound manager: audio switches, their persistence, and the routing of
// requests to the mixer.

#include "media/SoundMgr.h"

#include <atomic>

#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "ios/LString.h"
#include "media/MovieMgr.h"

namespace {
LString* makeKey(const char* text) {
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

// Set by init and cleared by dealloc only while it still points at the instance going away, so a
// manager made later stays current when an older one is freed.
std::atomic<SoundMgr*> currentSoundMgr{nullptr};
}  // namespace

LString* const PREFS_AUDIO_STATE_KEY = makeKey("AUDIO_STATE");

LObject* SoundMgr::init() {
    currentMusic_ = -1;
    paused_ = false;
    impl_.adopt(new SoundMgrImpl);
    // When the mixer cannot be set up, impl_ is dropped and init returns null before loadState
    // runs or the manager becomes current.
    if (!impl_->init()) {
        impl_ = nullptr;
        return nullptr;
    }
    loadState();
    currentSoundMgr.store(this);
    return this;
}

void SoundMgr::dealloc() {
    SoundMgr* self = this;
    currentSoundMgr.compare_exchange_strong(self, nullptr);
    impl_ = nullptr;
    LObject::dealloc();
}

SoundMgr* SoundMgr::current() { return currentSoundMgr.load(); }

int SoundMgr::entryType(int id) {
    ResourceMgr* rm = ResourceMgr::current();
    if (!rm) return -1;
    return rm->getResourceEntry(id, RESOLUTION_ANY).type;
}

void SoundMgr::setMovieSoundOff(bool off) {
    if (MovieMgr* movies = MovieMgr::current()) movies->soundOff = off;
}

void SoundMgr::play(int id, int loops, float volume) {
    const int type = entryType(id);
    // Effect types need the effects switch; the caller's volume goes through unchanged.
    if (type == RES_TYPE_SOUND || type == RES_TYPE_SOUND_3) {
        if (isEnabled(AUDIO_STATE_EFFECTS) && impl_) impl_->play(id, loops, volume);
    } else if (type == RES_TYPE_SOUND_2) {
        // Remembered even when music is off, so switching music on starts it.
        currentMusic_ = id;
        // Music is always started at volume 1, whatever volume was passed.
        if (isEnabled(AUDIO_STATE_MUSIC) && impl_) impl_->play(id, loops, 1.0f);
    }
}

void SoundMgr::stop(int id, int count) {
    if (impl_) impl_->stop(id, count);
}

void SoundMgr::suspend() {
    if (impl_) impl_->suspend();
}

void SoundMgr::resume() {
    if (impl_) impl_->resume();
}

void SoundMgr::pause() {
    paused_ = true;
    if (impl_) impl_->pause();
}

void SoundMgr::unpause() {
    paused_ = false;
    if (impl_) impl_->unpause();
}

void SoundMgr::toggle(AudioState bit) {
    uint32_t state = uint32_t(state_);
    // Worked example: state 7 (all, music, effects) switched off becomes 0x70000, whose low half
    // is 0; switched on, 0x70000 >> 16 gives 7 again. A parked word with neither music nor
    // effects, such as 0x10000 or the 0 of a missing preference, comes back as 7.
    if (bit == AUDIO_STATE_ALL) {
        if (isEnabled(AUDIO_STATE_ALL)) {
            // Everything off; the switches are parked in the high half.
            state_ = int(state << 16);
            stopAllSounds();
            setMovieSoundOff(true);
        } else {
            state >>= 16;
            if ((state & (AUDIO_STATE_MUSIC | AUDIO_STATE_EFFECTS)) == 0) state |= AUDIO_STATE_MUSIC | AUDIO_STATE_EFFECTS;
            state_ = int(state | AUDIO_STATE_ALL);
            updateForState(AUDIO_STATE_MUSIC);
            updateForState(AUDIO_STATE_EFFECTS);
        }
    } else if (bit == AUDIO_STATE_MUSIC || bit == AUDIO_STATE_EFFECTS) {
        // Example: from 7, music off gives 5 and sound stays on; then effects off gives 1, and 1 &
        // 0xFFFE is 0, so the word becomes 0. Bits above 15 fall outside the mask and do not
        // count.
        state ^= uint32_t(bit);
        // Sound stays on while any switch of the low half remains on.
        if (state & 0xFFFEu)
            state |= AUDIO_STATE_ALL;
        else
            state = 0;
        state_ = int(state);
    } else {
        return;
    }
    // For AUDIO_STATE_ALL this call matches neither case of updateForState, so that switch's work
    // is done in its branch above.
    updateForState(bit);
    // The word is stored only when a Preferences instance exists.
    if (Preferences* prefs = Preferences::myInstance) {
        prefs->setIntForKey(state_, PREFS_AUDIO_STATE_KEY, false);
        prefs->savePreferences();
    }
}

void SoundMgr::turnOn(AudioState bit) {
    if (!isEnabled(bit)) toggle(bit);
}

void SoundMgr::turnOff(AudioState bit) {
    if (isEnabled(bit)) toggle(bit);
}

// An argument of 0 always gives true; isEnabled(AUDIO_STATE_ALL) is false for a parked word such
// as 0x70000.
bool SoundMgr::isEnabled(int bit) { return (state_ & bit) == bit; }

void SoundMgr::stopAllSounds() {
    if (impl_) impl_->stopAllSounds();
}

void SoundMgr::stopAllEffects() {
    if (impl_) impl_->stopAllEffects();
}

void SoundMgr::stopMusic() {
    if (impl_) impl_->stopMusic();
}

void SoundMgr::setVolume(int id, float volume) {
    if (impl_) impl_->setVolume(id, volume);
}

void SoundMgr::update() {
    if (impl_) impl_->update();
}

void SoundMgr::loadState() {
    Preferences* prefs = Preferences::myInstance;
    // Nothing is stopped or started here; a missing Preferences instance gives 0, everything off.
    state_ = prefs ? prefs->getIntForKey(PREFS_AUDIO_STATE_KEY) : 0;
    setMovieSoundOff((state_ & AUDIO_STATE_EFFECTS) == 0);
}

void SoundMgr::updateForState(int bit) {
    if (bit == AUDIO_STATE_EFFECTS) {
        const bool on = isEnabled(AUDIO_STATE_EFFECTS);
        setMovieSoundOff(!on);
        if (!on) stopAllEffects();
    } else if (bit == AUDIO_STATE_MUSIC) {
        // Music restarts only when some music was requested earlier and the manager is not paused;
        // the mixer loops music whatever loops says.
        if (!isEnabled(AUDIO_STATE_MUSIC))
            stopMusic();
        else if (currentMusic_ != -1 && !paused_)
            play(currentMusic_, 0, 1.0f);
    }
}
