#pragma once
// A sound world for tests: CAF files written into a private bundle folder,
// a resource table naming them, preferences, a movie manager and a sound
// manager whose mixer renders through an OpenAL loopback device, so sources
// advance only when the test renders samples.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "media/MovieMgr.h"
#include "media/OALSound.h"
#include "media/SoundMgr.h"

namespace lftest {

// Resource ids of the test table.
enum SoundId : int {
    POP = 0,        // effect (type 2): 0.1 s IMA4 mono tone
    MUSIC_A = 1,    // music (type 3): 0.05 s IMA4 stereo tone
    MUSIC_B = 2,    // music: 0.05 s 16-bit PCM tone
    CLICK = 3,      // effect (type 4): 8-bit PCM tone
    BROKEN = 4,     // effect whose file is not a sound
    BINARY = 5,     // a binary resource (type 5)
    MUSIC_LONG = 6, // music: 4 s of a 16-bit PCM tone, longer than the stream's queue
    SOUND_COUNT = 7,
};

constexpr int RENDER_RATE = 22050;

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes preferences holding the state word (or no key for -1), the
    // managers, and loads every sound on this thread; the mixer must open.
    void start(int audioState);
    // The managers alone: the mixer may still be opening its device.
    void makeManagers(int audioState);
    // Loads every resource of the table, on the loader thread when async
    // (waiting for its report).
    void loadSounds(bool async);
    // Renders frames stereo frames; the largest absolute sample.
    int renderPeak(int frames);
    // The mixer ramps gains and fades stopped sources out over a few
    // milliseconds: renders 20 ms, then gives the peak of the next 10 ms.
    int settledPeak();
    std::vector<int16_t> render(int frames);
    // Path of a sound file of the test bundle.
    static std::string bundleFile(const char* name);
    OALSound* sound(int id);
    SoundMgrImpl* mixer() { return sounds->getImpl(); }
    // How many effect sources (1..35) play the sound.
    int playingCopies(int id);

    Preferences* prefs = nullptr;
    ResourceMgr* resources = nullptr;
    MovieMgr* movies = nullptr;
    SoundMgr* sounds = nullptr;
};

}  // namespace lftest
