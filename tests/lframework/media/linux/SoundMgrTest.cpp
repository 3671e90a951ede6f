// The sound manager and its mixer rendered through the loopback device:
// what plays, what is dropped, the audio switches and their persistence.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "SoundFixture.h"
#include "media/linux/ALState.h"
#include "media/linux/AudioDevice.h"
#include "support/HangTimeout.h"
#include "support/TestDirs.h"

namespace lftest {
namespace {

using Mgr = SoundFixture;

// 16-bit output is dithered: silence is within a step or two of zero.
constexpr int SILENT = 2;

TEST_F(Mgr, SoundsLoadFromTheBundleAsBuffers) {
    start(7);
    ASSERT_NE(sound(POP), nullptr);
    EXPECT_NE(sound(POP)->getBuffer(), 0u);
    // IMA4 decodes to 16 bits: 0.1 s of mono = whole 64-frame packets.
    EXPECT_EQ(sound(POP)->getFormat(), 0x1101);
    EXPECT_EQ(sound(POP)->getDataSize(), (RENDER_RATE / 10 + 63) / 64 * 64 * 2ul);
    EXPECT_EQ(sound(POP)->getSampleRate(), RENDER_RATE);
    EXPECT_EQ(sound(MUSIC_A)->getFormat(), 0x1103);  // stereo 16
    EXPECT_EQ(sound(MUSIC_B)->getFormat(), 0x1101);  // mono 16
    EXPECT_EQ(sound(CLICK)->getFormat(), 0x1100);    // mono 8
    EXPECT_EQ(resources->getResource(BROKEN), nullptr);
}

TEST_F(Mgr, SoundsLoadOnTheLoaderThreadEvenWhileSuspended) {
    makeManagers(7);
    sounds->suspend();
    loadSounds(true);
    ASSERT_NE(sound(POP), nullptr);
    EXPECT_NE(sound(POP)->getBuffer(), 0u);
    EXPECT_NE(sound(MUSIC_A), nullptr);
    sounds->resume();
    sounds->play(POP, 0, 1.0f);
    EXPECT_GT(settledPeak(), 1000);
}

TEST_F(Mgr, EffectRendersUntilItEndsAndSwitchedOffEffectsStaySilent) {
    start(7);
    EXPECT_LE(settledPeak(), SILENT);
    sounds->play(POP, 0, 1.0f);
    EXPECT_EQ(mixer()->sourceState(1), SoundMgrImpl::SOURCE_PLAYING);
    EXPECT_EQ(mixer()->attachedBuffer(0), 0u);  // the music source stays free
    EXPECT_GT(settledPeak(), 1000);
    // The 0.1 s effect has ended after 0.2 s.
    render(RENDER_RATE / 5);
    EXPECT_EQ(mixer()->sourceState(1), SoundMgrImpl::SOURCE_STOPPED);
    EXPECT_LE(settledPeak(), SILENT);

    sounds->turnOff(AUDIO_STATE_EFFECTS);
    EXPECT_EQ(sounds->getState(), 3);
    sounds->play(POP, 0, 1.0f);
    sounds->play(CLICK, 0, 1.0f);
    EXPECT_EQ(playingCopies(POP) + playingCopies(CLICK), 0);
    EXPECT_LE(settledPeak(), SILENT);
}

TEST_F(Mgr, VolumeScalesTheRenderedEffect) {
    start(7);
    sounds->play(POP, 0, 1.0f);
    const int loud = settledPeak();
    sounds->stopAllSounds();
    sounds->play(POP, 0, 0.25f);
    EXPECT_FLOAT_EQ(mixer()->sourceVolume(1), 0.25f);
    const int quiet = settledPeak();
    EXPECT_GT(quiet, 0);
    EXPECT_NEAR(double(quiet) / loud, 0.25, 0.05);
    sounds->setVolume(POP, 1.0f);
    EXPECT_FLOAT_EQ(mixer()->sourceVolume(1), 1.0f);
    EXPECT_NEAR(double(settledPeak()) / loud, 1.0, 0.05);
}

TEST_F(Mgr, MusicLoopsAndAFurtherRequestDoesNotReplaceIt) {
    start(7);
    sounds->play(MUSIC_A, 0, 0.1f);  // music always plays at volume 1
    EXPECT_EQ(sounds->getCurrentMusic(), MUSIC_A);
    EXPECT_EQ(mixer()->attachedBuffer(0), sound(MUSIC_A)->getBuffer());
    EXPECT_TRUE(mixer()->sourceLooping(0));
    EXPECT_FLOAT_EQ(mixer()->sourceVolume(0), 1.0f);
    // Ten times the 0.05 s file: still playing and audible.
    render(RENDER_RATE / 2);
    EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);
    EXPECT_GT(settledPeak(), 1000);

    sounds->play(MUSIC_B, 0, 1.0f);
    EXPECT_EQ(sounds->getCurrentMusic(), MUSIC_B);
    EXPECT_EQ(mixer()->attachedBuffer(0), sound(MUSIC_A)->getBuffer());

    sounds->stopMusic();
    EXPECT_EQ(mixer()->attachedBuffer(0), 0u);
    EXPECT_LE(settledPeak(), SILENT);
    sounds->play(MUSIC_B, 0, 1.0f);
    EXPECT_EQ(mixer()->attachedBuffer(0), sound(MUSIC_B)->getBuffer());
    EXPECT_GT(settledPeak(), 1000);
}

// Music is decoded as it plays, into a few buffers queued on the music
// source and refilled once a frame: it outlasts its queue only through the
// frames, and a frame long enough to play the whole queue out leaves it
// going on, not ended. A paused or stopped music stays so.
TEST_F(Mgr, MusicIsDecodedAsItPlaysAndOutlastsALongFrame) {
    start(7);
    sounds->play(MUSIC_A, 0, 1.0f);
    ASSERT_TRUE(sound(MUSIC_A)->isStreamed());
    const int queueFrames = OALSound::STREAM_BUFFERS * OALSound::STREAM_BUFFER_FRAMES;
    for (int played = 0; played < 2 * queueFrames; played += RENDER_RATE / 10) {
        render(RENDER_RATE / 10);
        sounds->update();
    }
    EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);
    EXPECT_GT(settledPeak(), 1000);

    // One frame longer than the queue: the source ran dry and stopped.
    sounds->update();
    render(queueFrames + RENDER_RATE / 10);
    EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_STOPPED);
    EXPECT_LE(settledPeak(), SILENT);
    // The next frame refills it and it plays on.
    sounds->update();
    EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);
    EXPECT_GT(settledPeak(), 1000);
    EXPECT_EQ(mixer()->attachedBuffer(0), sound(MUSIC_A)->getBuffer());

    sounds->pause();
    render(queueFrames);
    sounds->update();
    EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PAUSED);
    sounds->unpause();
    EXPECT_GT(settledPeak(), 1000);
    sounds->stopMusic();
    sounds->update();
    EXPECT_NE(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);
    EXPECT_LE(settledPeak(), SILENT);
}

// Music is read from its file as it plays, not held in memory: the file,
// changed in place after the music was loaded (its second half silenced),
// plays as it now is, whole and looping, past the end of the stream's
// queue many times over.
TEST_F(Mgr, MusicIsReadFromItsFileAsItPlaysWholeAndLooping) {
    start(7);
    ASSERT_NE(sound(MUSIC_LONG), nullptr);
    ASSERT_TRUE(sound(MUSIC_LONG)->isStreamed());
    const std::string path = bundleFile("music_long.caf");
    std::string original;
    {
        std::ifstream in(path, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // 4 s of 16-bit mono at the end of the file: the last 2 s become silence.
    const size_t seconds2 = size_t(RENDER_RATE) * 2 * 2;
    ASSERT_GT(original.size(), 2 * seconds2);
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(std::streamoff(original.size() - seconds2));
        out.write(std::string(seconds2, '\0').data(), std::streamsize(seconds2));
        ASSERT_TRUE(out.good());
    }

    sounds->play(MUSIC_LONG, 0, 1.0f);
    ASSERT_TRUE(mixer()->sourceLooping(0));
    // 10 s in frames of 0.1 s: tone for 2 s, silence for 2 s, and again.
    const int step = RENDER_RATE / 10;
    std::string heard, expected;
    for (int i = 0; i < 100; ++i) {
        int peak = 0;
        for (int16_t v : render(step)) peak = std::max(peak, std::abs(int(v)));
        sounds->update();
        // Frames next to a change of half are left out (the mixer ramps).
        if (i % 20 == 0 || i % 20 == 19) continue;
        heard += peak > 1000 ? 't' : (peak <= SILENT ? '-' : '?');
        expected += (i / 20) % 2 == 0 ? 't' : '-';
    }
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);
    sounds->stopMusic();
    lftest::writeFile(path, original);
}

TEST_F(Mgr, ThirtySixthEffectIsDroppedAndCopiesAreStoppedByCount) {
    start(7);
    for (int i = 0; i < 36; ++i) sounds->play(POP, 0, 1.0f);
    EXPECT_EQ(playingCopies(POP), 35);
    EXPECT_EQ(mixer()->attachedBuffer(0), 0u);

    sounds->stop(POP, 0);
    EXPECT_EQ(playingCopies(POP), 35);
    sounds->stop(POP, 2);
    EXPECT_EQ(playingCopies(POP), 33);
    EXPECT_EQ(mixer()->attachedBuffer(1), 0u);  // stopped sources are emptied
    EXPECT_EQ(mixer()->attachedBuffer(2), 0u);
    // A new effect takes an emptied source.
    sounds->play(CLICK, 0, 1.0f);
    EXPECT_EQ(mixer()->attachedBuffer(1), sound(CLICK)->getBuffer());
    sounds->stop(POP, -1);
    EXPECT_EQ(playingCopies(POP), 0);
    EXPECT_EQ(playingCopies(CLICK), 1);
    sounds->stopAllEffects();
    EXPECT_EQ(playingCopies(CLICK), 0);
}

TEST_F(Mgr, StoppedSourceReplaysTheSoundItLastPlayed) {
    start(7);
    sounds->play(POP, 0, 1.0f);
    sounds->play(CLICK, 0, 1.0f);
    render(RENDER_RATE / 5);  // both ended, buffers still attached
    ASSERT_EQ(mixer()->sourceState(1), SoundMgrImpl::SOURCE_STOPPED);
    sounds->play(CLICK, 0, 0.5f);
    // Source 2 last played the click: it is reused, source 1 keeps the pop.
    EXPECT_EQ(mixer()->sourceState(2), SoundMgrImpl::SOURCE_PLAYING);
    EXPECT_EQ(mixer()->attachedBuffer(1), sound(POP)->getBuffer());
    EXPECT_EQ(mixer()->sourceState(1), SoundMgrImpl::SOURCE_STOPPED);
}

TEST_F(Mgr, LoopCountsLoopUntilStopped) {
    start(7);
    const struct {
        int loops;
        bool looping;
    } cases[] = {{3, true}, {0, false}, {-2, false}, {-1, true}, {1, true}};
    for (const auto& c : cases) {
        sounds->stopAllSounds();
        sounds->play(POP, c.loops, 1.0f);
        EXPECT_EQ(mixer()->sourceLooping(1), c.looping) << "loops " << c.loops;
    }
    // A looping effect is still audible long after its length.
    render(RENDER_RATE);
    EXPECT_EQ(mixer()->sourceState(1), SoundMgrImpl::SOURCE_PLAYING);
    EXPECT_GT(settledPeak(), 1000);
}

TEST_F(Mgr, PauseAndSuspendHoldEverySource) {
    start(7);
    sounds->play(MUSIC_A, 0, 1.0f);
    sounds->play(POP, -1, 1.0f);
    sounds->pause();
    EXPECT_TRUE(sounds->isPaused());
    EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PAUSED);
    EXPECT_EQ(mixer()->sourceState(1), SoundMgrImpl::SOURCE_PAUSED);
    EXPECT_LE(settledPeak(), SILENT);
    // Music switched on again while paused is not restarted.
    sounds->toggle(AUDIO_STATE_MUSIC);
    sounds->toggle(AUDIO_STATE_MUSIC);
    EXPECT_EQ(mixer()->attachedBuffer(0), 0u);
    sounds->unpause();
    EXPECT_EQ(mixer()->sourceState(1), SoundMgrImpl::SOURCE_PLAYING);
    EXPECT_GT(settledPeak(), 1000);

    sounds->suspend();
    EXPECT_TRUE(mixer()->isSuspended());
    sounds->play(CLICK, 0, 1.0f);  // dropped while suspended
    sounds->stopAllSounds();       // nothing while suspended
    sounds->resume();
    EXPECT_FALSE(mixer()->isSuspended());
    EXPECT_EQ(playingCopies(CLICK), 0);
    EXPECT_EQ(playingCopies(POP), 1);
}

bool otherAudio = false;
bool otherAudioPlaying() { return otherAudio; }

TEST_F(Mgr, OtherAudioKeepsMusicFromStartingAndStopsItOnResume) {
    start(7);
    SoundMgrImpl::setExternalAudioQuery(&otherAudioPlaying);
    otherAudio = true;
    sounds->play(MUSIC_A, 0, 1.0f);
    EXPECT_EQ(mixer()->attachedBuffer(0), 0u);
    sounds->play(POP, 0, 1.0f);  // effects still play
    EXPECT_EQ(playingCopies(POP), 1);

    otherAudio = false;
    sounds->play(MUSIC_A, 0, 1.0f);
    EXPECT_EQ(mixer()->attachedBuffer(0), sound(MUSIC_A)->getBuffer());
    sounds->suspend();
    otherAudio = true;
    sounds->resume();
    EXPECT_EQ(mixer()->attachedBuffer(0), 0u);
}

TEST_F(Mgr, UnknownIdsAndOtherResourcesAreIgnored) {
    start(7);
    for (int id : {int(BROKEN), int(BINARY), -1, 999}) {
        sounds->play(id, 0, 1.0f);
        sounds->stop(id, -1);
        sounds->setVolume(id, 0.5f);
    }
    EXPECT_EQ(sounds->getCurrentMusic(), -1);
    for (int i = 0; i < SoundMgrImpl::MAX_SOUND_SOURCES; ++i) EXPECT_EQ(mixer()->attachedBuffer(i), 0u);
    EXPECT_LE(settledPeak(), SILENT);
}

TEST_F(Mgr, FreeingAPlayingSoundEmptiesItsSources) {
    start(7);
    sounds->play(POP, -1, 1.0f);
    sounds->play(POP, -1, 1.0f);
    resources->freeResource(POP);
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_EQ(mixer()->attachedBuffer(1), 0u);
    EXPECT_EQ(mixer()->attachedBuffer(2), 0u);
    EXPECT_LE(settledPeak(), SILENT);
    sounds->play(POP, 0, 1.0f);  // no longer loaded
    EXPECT_EQ(mixer()->attachedBuffer(1), 0u);
}

// ---- switches ----

struct SwitchCase {
    const char* name;
    int initial;
    std::vector<AudioState> toggles;
    std::vector<int> words;  // the state word after each toggle
};

TEST_F(Mgr, SwitchesParkAndRestoreTheStateWord) {
    const SwitchCase cases[] = {
        {"all off and on", 7, {AUDIO_STATE_ALL, AUDIO_STATE_ALL}, {7 << 16, 7}},
        {"effects off, then all", 7, {AUDIO_STATE_EFFECTS, AUDIO_STATE_ALL, AUDIO_STATE_ALL}, {3, 3 << 16, 3}},
        {"last switch off", 5, {AUDIO_STATE_EFFECTS, AUDIO_STATE_ALL}, {0, 7}},
        {"music off and on", 7, {AUDIO_STATE_MUSIC, AUDIO_STATE_MUSIC}, {5, 7}},
        {"missing key", -1, {AUDIO_STATE_MUSIC}, {3}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.initial);
        EXPECT_EQ(sounds->getState(), c.initial < 0 ? 0 : c.initial);
        for (size_t i = 0; i < c.toggles.size(); ++i) {
            sounds->toggle(c.toggles[i]);
            EXPECT_EQ(sounds->getState(), c.words[i]) << "after toggle " << i;
            EXPECT_EQ(prefs->getIntForKey(PREFS_AUDIO_STATE_KEY), c.words[i]);
            EXPECT_EQ(movies->soundOff, !sounds->isEnabled(AUDIO_STATE_EFFECTS));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Mgr, SwitchingAllSoundStopsAndRestartsTheCurrentMusic) {
    start(7);
    sounds->play(MUSIC_A, 0, 1.0f);
    sounds->play(POP, -1, 1.0f);
    sounds->toggle(AUDIO_STATE_ALL);
    EXPECT_EQ(mixer()->attachedBuffer(0), 0u);
    EXPECT_EQ(playingCopies(POP), 0);
    EXPECT_TRUE(movies->soundOff);
    EXPECT_LE(settledPeak(), SILENT);
    // Music requested while everything is off is remembered, not played.
    sounds->play(MUSIC_B, 0, 1.0f);
    EXPECT_EQ(mixer()->attachedBuffer(0), 0u);
    sounds->toggle(AUDIO_STATE_ALL);
    EXPECT_EQ(mixer()->attachedBuffer(0), sound(MUSIC_B)->getBuffer());
    EXPECT_FALSE(movies->soundOff);
    EXPECT_GT(settledPeak(), 1000);
    // turnOn / turnOff only toggle when needed.
    sounds->turnOn(AUDIO_STATE_MUSIC);
    EXPECT_EQ(sounds->getState(), 7);
    sounds->turnOff(AUDIO_STATE_MUSIC);
    sounds->turnOff(AUDIO_STATE_MUSIC);
    EXPECT_EQ(sounds->getState(), 5);
    EXPECT_EQ(mixer()->attachedBuffer(0), 0u);
}

TEST_F(Mgr, StateWordSurvivesANewPreferencesInstance) {
    start(7);
    sounds->toggle(AUDIO_STATE_EFFECTS);
    sounds->toggle(AUDIO_STATE_ALL);
    // A later launch: the preferences and the sound manager are made again.
    LSafeRelease(sounds);
    sounds = nullptr;
    LSafeRelease(prefs);
    prefs = Preferences::alloc();
    ASSERT_TRUE(prefs->init());
    EXPECT_EQ(prefs->getIntForKey(PREFS_AUDIO_STATE_KEY), 3 << 16);
    sounds = new SoundMgr;
    ASSERT_TRUE(sounds->init());
    EXPECT_EQ(sounds->getState(), 3 << 16);
    EXPECT_TRUE(movies->soundOff);
    sounds->toggle(AUDIO_STATE_ALL);
    EXPECT_EQ(sounds->getState(), 3);
}

// ---- the device opened on a thread of its own ----

// Lets a held opening go on once count threads wait for it (on a thread of
// its own: the waiters are this test's threads).
std::thread releaseOpeningWhenWaiting(int count) {
    return std::thread([count] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangTimeoutMs);
        while (lf_audio::openingWaiters() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lf_audio::holdOpening(false);
    });
}

// What does not start a source returns at once while the device is still
// being opened (before it is open no source holds a buffer), and so do the
// sounds' loads, which leave their buffers to the opening; a suspend that
// came meanwhile holds once the device is open, and a sound freed before it
// is open is simply gone.
TEST_F(Mgr, UsesBeforeTheDeviceIsOpenDoNotWaitAndASuspendIsKept) {
    lf_audio::holdOpening(true);
    makeManagers(7);
    sounds->update();
    sounds->stopAllSounds();
    sounds->stop(POP, -1);
    sounds->stopMusic();
    sounds->pause();
    sounds->unpause();
    sounds->setVolume(POP, 0.5f);
    sounds->suspend();
    EXPECT_TRUE(mixer()->isSuspended());
    loadSounds(true);
    EXPECT_EQ(lf_audio::activeContext(), nullptr);
    ASSERT_NE(sound(POP), nullptr);
    ASSERT_NE(sound(MUSIC_A), nullptr);
    resources->freeResource(CLICK);
    LAutoReleasePool::instance()->performAutorelease();
    sounds->play(POP, 0, 1.0f);  // dropped while suspended, without waiting

    std::thread release = releaseOpeningWhenWaiting(1);
    EXPECT_FALSE(mixer()->isAudioUnavailable());  // waits for the device
    release.join();
    EXPECT_TRUE(mixer()->isSuspended());
    EXPECT_NE(sound(POP)->getBuffer(), 0u);
    EXPECT_EQ(playingCopies(POP), 0);
    sounds->resume();
    sounds->play(POP, 0, 1.0f);
    sounds->play(MUSIC_A, 0, 1.0f);
    sounds->play(CLICK, 0, 1.0f);  // freed
    EXPECT_EQ(playingCopies(POP), 1);
    EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);
    EXPECT_EQ(mixer()->attachedBuffer(2), 0u);
    EXPECT_GT(settledPeak(), 1000);
}

// Sounds loaded (here or on the loader thread) and played, and music
// started, right after the mixer is made, while its device is still being
// opened: the loads do not wait for it, the first play does, and what they
// play sounds as it would on a mixer that was open from the start.
TEST_F(Mgr, SoundsLoadAndPlayWhenTheirFirstUsesComeBeforeTheDeviceIsOpen) {
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "loaded on the loader thread" : "loaded on this thread");
        lf_audio::holdOpening(true);
        makeManagers(7);
        loadSounds(async);
        EXPECT_EQ(lf_audio::activeContext(), nullptr);
        ASSERT_NE(sound(POP), nullptr);
        std::thread release = releaseOpeningWhenWaiting(1);
        sounds->play(POP, 0, 1.0f);
        release.join();
        sounds->play(MUSIC_A, 0, 1.0f);
        EXPECT_EQ(playingCopies(POP), 1);
        EXPECT_EQ(mixer()->attachedBuffer(0), sound(MUSIC_A)->getBuffer());
        EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);
        EXPECT_GT(settledPeak(), 1000);
        // The effect ends; the music plays on through its refills.
        for (int i = 0; i < 10; ++i) {
            render(RENDER_RATE / 10);
            sounds->update();
        }
        EXPECT_EQ(playingCopies(POP), 0);
        EXPECT_EQ(mixer()->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);
        EXPECT_GT(settledPeak(), 1000);
        TearDown();
        SetUp();
    }
}

// A mixer released right after it was made waits for its device, closes
// it and leaves nothing behind: no device to render from, and the next
// mixer opens and plays.
TEST_F(Mgr, ShutdownRightAfterCreationIsClean) {
    enum Opening { UNDER_WAY, HELD_UNTIL_SHUTDOWN_WAITS, NO_DEVICE };
    for (Opening opening : {UNDER_WAY, HELD_UNTIL_SHUTDOWN_WAITS, NO_DEVICE}) {
        SCOPED_TRACE(int(opening));
        if (opening == NO_DEVICE) lf_audio::useLoopbackDevice(1);
        if (opening == HELD_UNTIL_SHUTDOWN_WAITS) lf_audio::holdOpening(true);
        SoundMgr* early = new SoundMgr;
        ASSERT_TRUE(early->init());
        std::thread release;
        if (opening == HELD_UNTIL_SHUTDOWN_WAITS) release = releaseOpeningWhenWaiting(1);
        early->release();
        if (release.joinable()) release.join();
        int16_t out[4];
        EXPECT_FALSE(lf_audio::renderLoopback(out, 2));
        lf_audio::useLoopbackDevice(RENDER_RATE);

        start(7);
        sounds->play(POP, 0, 1.0f);
        EXPECT_GT(settledPeak(), 1000);
        TearDown();
        SetUp();
    }
}

TEST(MixerWithoutDevice, EveryOperationIsHarmless) {
    // A render format the loopback device refuses: no mixer can be opened.
    lf_audio::useLoopbackDevice(1);
    SoundMgr* sounds = new SoundMgr;
    ASSERT_TRUE(sounds->init());
    SoundMgrImpl* mixer = sounds->getImpl();
    EXPECT_TRUE(mixer->isAudioUnavailable());
    sounds->play(0, 0, 1.0f);
    sounds->stopAllSounds();
    sounds->pause();
    sounds->unpause();
    sounds->suspend();
    sounds->resume();
    mixer->playSoundAtChannelLooped(0, 0, true, 1.0f);
    EXPECT_EQ(mixer->sourceState(0), SoundMgrImpl::SOURCE_NONE);
    int16_t out[4];
    EXPECT_FALSE(lf_audio::renderLoopback(out, 2));
    sounds->release();
    lf_audio::useLoopbackDevice(0);
}

}  // namespace
}  // namespace lftest
