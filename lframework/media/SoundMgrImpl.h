#pragma once
// The mixer behind the sound manager: a fixed table of sound sources over
// the platform's audio library. Source 0 is kept for music, sources 1 to 35
// for effects. Sounds are the OALSound resources of the current resource
// manager. When no audio device can be opened the mixer is unavailable and
// every operation on sources does nothing. All operations run on the main
// thread.
//
// Opening the device and making the sources takes tens of milliseconds, so
// init starts it on a thread of its own and returns at once. The main
// thread takes the result over when it next needs the mixer: operations
// that start a source (play) and the observations wait for the opening;
// the others check it without waiting, since before the device is open no
// source holds a buffer and so there is nothing to stop, pause, refill or
// turn down (a suspend or resume meanwhile is kept and applied when the
// device is taken over). Sounds loaded meanwhile keep their samples, and
// the opening thread makes their buffers before the device counts as open.

#include <atomic>
#include <memory>
#include <thread>

#include "ios/LObject.h"

class OALSound;

class SoundMgrImpl : public LObject {
public:
    static const int MAX_SOUND_SOURCES = 36;

    // One source: its platform name, the buffer attached (0: none; a
    // streamed sound: its first queue buffer), the streamed sound it plays
    // (not retained: a sound going away detaches itself) and the volume it
    // was last started with.
    struct SourceRecord {
        unsigned source;
        unsigned buffer;
        OALSound* stream;
        float volume;
    };

    // States a source reports.
    enum SourceState : int { SOURCE_NONE = 0, SOURCE_INITIAL, SOURCE_PLAYING, SOURCE_PAUSED, SOURCE_STOPPED };

    const char* className() const override { return "SoundMgrImpl"; }
    // Allocates the table and starts opening the device and making the
    // sources (see above); a device that cannot be opened leaves the mixer
    // unavailable. Sounds load through the mixer from now on.
    LObject* init() override;
    // Waits for an opening still under way, then closes the device.
    void dealloc() override;

    // Opens the device (loopback when loopbackRate > 0) and makes its
    // context current; false when either fails. On the opening thread.
    bool initOpenAL(int loopbackRate);
    void initSources();

    void play(int id, int loops, float volume);
    void playSoundInChannelRange(int id, int first, int last, float volume);
    void playSoundAtChannelLooped(int id, int index, bool looping, float volume);
    void playChannel(int index);
    void stop(int id, int count);
    void stopChannel(int index);
    void stopMusic();
    void stopAllSounds();
    void stopAllEffects();
    void suspend();
    void resume();
    void pause();
    void unpause();
    void setVolume(int id, float volume);
    // Once a frame: the streamed music's played buffers are refilled, and a
    // stream that ran dry during a long frame plays on.
    void update();

    // Whether another program plays audio. This system has no such query;
    // it answers false unless a query was installed.
    static bool isExternalAudioPlaying();
    // Installs the query (null: the default answer, false).
    static void setExternalAudioQuery(bool (*query)());
    // A sound's buffer is going away: the open mixer stops and empties every
    // source that holds it (main thread).
    static void detachBuffer(unsigned buffer);

    // ---- observation (these wait for the opening) ----
    bool isAudioUnavailable() const;
    bool isSuspended() const { return suspended_; }
    // Out-of-range indices give SOURCE_NONE, 0, 0 and false.
    SourceState sourceState(int index) const;
    unsigned attachedBuffer(int index) const;
    float sourceVolume(int index) const;
    bool sourceLooping(int index) const;

private:
    bool validIndex(int index) const { return sources_ && index >= 0 && index < MAX_SOUND_SOURCES; }
    // The loaded sound of id (null when absent or of another class).
    static OALSound* soundFor(int id);
    // The resource type of id when the mixer can play or stop sounds now
    // (not suspended, a device, a resource manager), else -1; with wait, a
    // device being opened is waited for.
    int activeEntryType(int id, bool wait);
    // Attaches buffer, looping and gain, then plays the source.
    void startSource(int index, unsigned buffer, bool looping, float volume);

    // The opening thread's work: initOpenAL and initSources, then the result
    // is published to the sounds (and, on failure, the sound loader put back
    // as it was before init).
    void openMixer(int loopbackRate);
    // Whether the device is open, after taking over a finished opening; with
    // wait, an opening still under way is waited for first. Main thread.
    bool deviceOpen(bool wait);
    // The opening's result on the main thread: a device that could not be
    // opened makes the mixer unavailable; a suspend that came meanwhile is
    // applied to the new context.
    void takeOver();

    void* context_;  // platform context and device
    void* device_;
    // The opening thread, joined when its result is taken over; done is set
    // by it as its last step.
    std::thread opener_;
    std::atomic<bool> openerDone_{false};
    bool hadSoundLoader_ = false;
    std::unique_ptr<SourceRecord[]> sources_;
    float sourceX_, sourceY_;
    bool unavailable_;
    bool suspended_;
};
