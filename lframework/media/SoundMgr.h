#pragma once
// The application's sound manager: plays effects and music by resource id
// and keeps the player's audio switches. The switches live in one state
// word stored as the integer preference "AUDIO_STATE":
//   bit 0 (1)  sound on at all
//   bit 1 (2)  music on
//   bit 2 (4)  effects on
//   bits 16-31 while all sound is off: the low half as it was when it was
//              switched off (parked), restored when it is switched on again.
// A missing preference reads as 0 (everything off); the game writes its
// default at first launch. Resource ids are looked up in the current
// resource manager: entry types 2 and 4 are effects, 3 is music.

#include <cstdint>

#include "ios/LObject.h"
#include "media/SoundMgrImpl.h"

class LString;

// One switch of the state word.
enum AudioState : int {
    AUDIO_STATE_ALL = 1,
    AUDIO_STATE_MUSIC = 2,
    AUDIO_STATE_EFFECTS = 4,
};

// Preference key of the state word: "AUDIO_STATE".
extern LString* const PREFS_AUDIO_STATE_KEY;

class SoundMgr : public LObject {
public:
    const char* className() const override { return "SoundMgr"; }
    // Creates the mixer and reads the stored state. Becomes current().
    LObject* init() override;
    void dealloc() override;

    // The sound manager initialised last that is still alive, or null.
    static SoundMgr* current();

    // Effect (type 2 or 4): played when effects are on; loops > 0 or -1
    // loops until stopped. Music (type 3): becomes the current music even
    // when music is off; started (volume 1, looping) when music is on and
    // no music is playing yet. Other ids: nothing.
    virtual void play(int id, int loops, float volume);
    // Stops up to count playing copies of the sound (-1 all, 0 none); for
    // music, the music source.
    virtual void stop(int id, int count);
    // Lifecycle: the application resigns / regains active status.
    virtual void suspend();
    virtual void resume();
    // Pauses every playing source / restarts every paused one.
    virtual void pause();
    virtual void unpause();
    // Flips a switch, applies it and stores the state word.
    virtual void toggle(AudioState bit);
    virtual void turnOn(AudioState bit);
    virtual void turnOff(AudioState bit);
    // True when every bit of the argument is set in the state word.
    virtual bool isEnabled(int bit);
    virtual void stopAllSounds();
    virtual void stopAllEffects();
    virtual void stopMusic();
    virtual void setVolume(int id, float volume);
    // Once a frame: streamed music is decoded on as it plays.
    void update();
    // Reads the stored state word; only the movie manager's sound-off flag
    // follows it at once.
    virtual void loadState();
    // Applies one switch to what plays: effects off stops the effects,
    // music off stops the music, music on restarts the current music.
    virtual void updateForState(int bit);

    // ---- observation ----
    int getState() const { return state_; }
    int getCurrentMusic() const { return currentMusic_; }
    bool isPaused() const { return paused_; }
    SoundMgrImpl* getImpl() const { return impl_.get(); }

private:
    // The resource entry type of id (-1 when unknown or no manager).
    static int entryType(int id);
    static void setMovieSoundOff(bool off);

    utility::shared<SoundMgrImpl> impl_;
    int state_;
    int currentMusic_;
    bool paused_;
};
