// The two music loops played by the sound manager through an OpenAL
// loopback device: two passes of each loop render with no silence and no
// jump at the loop point, and the second pass repeats the first exactly;
// effects played the same way stand out over the music.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "media/MovieMgr.h"
#include "media/OALSound.h"
#include "media/SoundMgr.h"
#include "Signal.h"
#include "media/linux/AudioDevice.h"
#include "native/MainQueue.h"

namespace {

constexpr int RATE = 44100;

LString* keep(const char* s) {
    LString* str = LString::createWithUtf8(s);
    str->retain();  // the table lives for the process
    return str;
}

const ResEntry kEntries[5] = {
    {keep("plk_theme_loop_final.caf"), RES_TYPE_SOUND_2, 0, nullptr},
    {keep("plk_gameplay_loop_final.caf"), RES_TYPE_SOUND_2, 0, nullptr},
    {keep("bubble_break.caf"), RES_TYPE_SOUND, 0, nullptr},
    {keep("menu_button_tap01.caf"), RES_TYPE_SOUND, 0, nullptr},
    {keep("candy_eat_1.caf"), RES_TYPE_SOUND, 0, nullptr},
};
const ResRecord kTable[5] = {{&kEntries[0], 1}, {&kEntries[1], 1}, {&kEntries[2], 1}, {&kEntries[3], 1},
                             {&kEntries[4], 1}};
enum : int { THEME = 0, GAMEPLAY = 1, POP = 2, TAP = 3, EAT = 4 };

class MusicLoopback : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ::setenv("LF_BUNDLE_DIR", LF_SOUND_BUNDLE_DIR, 1);
        lf_audio::useLoopbackDevice(RATE);
        SoundMgrImpl::setExternalAudioQuery(nullptr);
        prefs = Preferences::alloc();
        ASSERT_TRUE(prefs->init());
        prefs->setIntForKey(7, PREFS_AUDIO_STATE_KEY, true);
        movies = new MovieMgr;
        ASSERT_TRUE(movies->init());
        sounds = new SoundMgr;
        ASSERT_TRUE(sounds->init());
        ASSERT_FALSE(sounds->getImpl()->isAudioUnavailable());
        resources = new ResourceMgr;
        ASSERT_TRUE(resources->init());
        resources->setResList(kTable);
        resources->initLoading();
        for (int id : {GetParam(), int(POP), int(TAP), int(EAT)}) resources->addResourceToLoadQueue(id);
        resources->loadImmediately(true);
        LAutoReleasePool::instance()->performAutorelease();
    }
    void TearDown() override {
        LSafeRelease(resources);
        LSafeRelease(sounds);
        LSafeRelease(movies);
        LSafeRelease(prefs);
        LNative::MainQueue::clear();
        LAutoReleasePool::instance()->performAutorelease();
        lf_audio::useLoopbackDevice(0);
    }
    Preferences* prefs = nullptr;
    MovieMgr* movies = nullptr;
    SoundMgr* sounds = nullptr;
    ResourceMgr* resources = nullptr;
};

TEST_P(MusicLoopback, TwoPassesPlayOnWithoutSilenceOrJump) {
    OALSound* music = dynamic_cast<OALSound*>(resources->getResource(GetParam()));
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(music->getFormat(), 0x1103);  // stereo 16-bit after decoding
    const size_t loop = music->getDataSize() / 4;  // frames of one pass
    ASSERT_GT(loop, size_t(30 * RATE));

    sounds->play(GetParam(), 0, 1.0f);
    // Decoded as it plays: the buffer on the source holds a short stretch.
    ALint held = 0;
    alGetBufferi(music->getBuffer(), AL_SIZE, &held);
    EXPECT_GT(held, 0);
    EXPECT_LT(size_t(held), music->getDataSize() / 20);
    const size_t total = 2 * loop + RATE / 5;
    std::vector<int16_t> out(total * 2);
    // The music is decoded as it plays: the mixer is given a frame's turn
    // between stretches of output, as the game's frames do.
    for (size_t at = 0; at < total;) {
        const size_t n = std::min<size_t>(total - at, 8192);
        ASSERT_TRUE(lf_audio::renderLoopback(out.data() + at * 2, int(n)));
        at += n;
        sounds->update();
    }
    EXPECT_EQ(sounds->getImpl()->sourceState(0), SoundMgrImpl::SOURCE_PLAYING);

    // No silence: every 10 ms window after the mixer's first ramp holds
    // sound (above -50 dBFS), the windows around both loop points too.
    const size_t win = RATE / 100;
    double quietest = 1e9;
    size_t quietestAt = 0;
    for (size_t start = RATE / 20; start + win <= total; start += win / 2) {
        double sum = 0;
        for (size_t i = start * 2; i < (start + win) * 2; ++i) sum += double(out[i]) * out[i];
        const double db = 10 * std::log10(sum / double(2 * win) + 1e-9) - 20 * std::log10(32768.0);
        if (db < quietest) {
            quietest = db;
            quietestAt = start;
        }
    }
    EXPECT_GT(quietest, -50.0) << "quiet window at " << double(quietestAt) / RATE << " s";

    // No jump: around each loop point the largest step between frames is
    // no larger than the largest step anywhere else in the two passes.
    for (int ch = 0; ch < 2; ++ch) {
        auto step = [&](size_t i) { return std::abs(int(out[(i + 1) * 2 + ch]) - int(out[i * 2 + ch])); };
        int elsewhere = 0;
        for (size_t i = RATE / 20; i + 1 < total; ++i) {
            const bool nearSeam = (i + 20 >= loop && i <= loop + 20) || (i + 20 >= 2 * loop && i <= 2 * loop + 20);
            if (!nearSeam) elsewhere = std::max(elsewhere, step(i));
        }
        for (size_t seam : {loop, 2 * loop}) {
            int around = 0;
            for (size_t i = seam - 20; i <= seam + 20; ++i) around = std::max(around, step(i));
            EXPECT_LE(around, elsewhere) << "channel " << ch << " at frame " << seam;
        }
    }

    // The second pass is the first one again, sample for sample (up to the
    // mixer's dither): nothing was dropped or inserted at the loop point.
    int worst = 0;
    for (size_t i = size_t(RATE / 10) * 2; i < loop * 2; ++i)
        worst = std::max(worst, std::abs(int(out[i + loop * 2]) - int(out[i])));
    EXPECT_LE(worst, 4);
}

// What the player hears: the mixer's stereo output as a signal.
sndc::Signal renderSignal(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    for (size_t at = 0; at < frames;) {
        const size_t n = std::min<size_t>(frames - at, 8192);
        EXPECT_TRUE(lf_audio::renderLoopback(out.data() + at * 2, int(n)));
        at += n;
        if (SoundMgr* sounds = SoundMgr::current()) sounds->update();  // streamed music decodes on
    }
    sndc::Signal s;
    s.rate = RATE;
    s.channels.assign(2, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) s.channels[size_t(c)][i] = float(out[i * 2 + size_t(c)] / 32768.0);
    return s;
}

TEST_P(MusicLoopback, EffectsStandOutOverTheMusic) {
    // The music's typical loudness: the median of its 100 ms windows over
    // ten seconds, as the mixer plays it.
    sounds->play(GetParam(), 0, 1.0f);
    renderSignal(RATE / 10);  // past the mixer's start ramp
    const sndc::Signal music = renderSignal(size_t(10 * RATE));
    std::vector<double> windows;
    for (size_t at = 0; at + RATE / 10 <= music.frames(); at += RATE / 20) {
        sndc::Signal w;
        w.rate = RATE;
        for (const auto& c : music.channels) w.channels.emplace_back(c.begin() + long(at), c.begin() + long(at + RATE / 10));
        windows.push_back(sndc::shortTermLoudnessDb(w));
    }
    std::sort(windows.begin(), windows.end());
    const double musicDb = windows[windows.size() / 2];
    sounds->stopMusic();
    renderSignal(RATE / 10);
    // Each effect on its own, as the game plays it (volume 1).
    for (int id : {int(POP), int(TAP), int(EAT)}) {
        sounds->play(id, 0, 1.0f);
        const double effectDb = sndc::shortTermLoudnessDb(renderSignal(RATE / 2));
        // Clearly above: at least 6 dB louder than the music typically is.
        EXPECT_GT(effectDb, musicDb + 6.0) << "effect " << id << " against music at " << musicDb << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, MusicLoopback, testing::Values(0, 1), [](const testing::TestParamInfo<int>& info) {
    return std::string(info.param == 0 ? "Theme" : "Gameplay");
});

}  // namespace
