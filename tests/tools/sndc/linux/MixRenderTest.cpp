// What the player hears: the nibblo program plays a scripted stretch (the
// menu, box 1 and the four pops of its first game's tutorial) headless
// while OpenAL Soft's wave-file driver writes the mixer's output to a
// file. The same stretch is rendered twice from the same saved game, once
// with the music switched off and once with the effects switched off, so
// that each is measured on its own: every sound the effects render holds
// (the pops among them) has its loudest 100 ms at least 6 dB above the
// music's typical loudness (its median 100 ms window).

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Signal.h"
#include "prefs/linux/PreferencesFile.h"
#include "media/SoundMgr.h"
#include "support/ProgramProcess.h"
#include "support/TestDirs.h"

#ifdef LF_NIBBLO_PATH  // built where the game program is

namespace {

constexpr double kWindow = 0.1;       // seconds: short-term loudness
constexpr double kHop = 0.01;         // seconds between windows
constexpr double kSilenceDb = -60.0;  // windows below this hold no sound
constexpr double kStandOutDb = 6.0;

// The scripted stretch: box 1 from the menu (the tutorial shows on a first
// game, its bubbles held still), then the three bubbles it points at
// popped one by one (two candies, then the character's bubble), far
// enough apart to be heard one at a time.
const char* kScript =
    "62 tap 0.5 0.51\n"
    "240 tap 0.5 0.25\n"
    "330 tap 0.5 0.4\n"
    "420 tap 0.5 0.7\n";
constexpr int kFrames = 600;

// Starts nibblo in the folders under home, headless and offline, with the
// extra variables.
pid_t startNibblo(const std::string& home, const std::vector<std::string>& extra) {
    std::vector<std::string> env = lftest::programEnvironment(home);
    env.push_back("LF_RANDOM_SEED=20261215");
    env.push_back("LF_WINDOW_SIZE=320x480");
    env.insert(env.end(), extra.begin(), extra.end());
    return lftest::startProgram(LF_NIBBLO_PATH, env, home + "/stdout.txt");
}

int waitNibblo(pid_t pid) { return lftest::waitProgram(pid, 280); }

uint32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t le16(const std::string& b, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// The wave file the driver wrote: 16-bit or float samples, any channels.
bool readWave(const std::string& path, sndc::Signal& out) {
    const std::string b = lftest::readFile(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    int format = 0, channels = 0, bits = 0, rate = 0;
    size_t dataAt = 0, dataLength = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t length = le32(b, at + 4);
        if (b.compare(at, 4, "fmt ") == 0 && at + 24 <= b.size()) {
            format = le16(b, at + 8);
            channels = le16(b, at + 10);
            rate = int(le32(b, at + 12));
            bits = le16(b, at + 22);
            if (format == 0xFFFE && at + 34 <= b.size()) format = le16(b, at + 32);  // extensible: the sub-format
        } else if (b.compare(at, 4, "data") == 0) {
            dataAt = at + 8;
            // A file the driver did not finish has no length yet.
            dataLength = length == 0 || dataAt + length > b.size() ? b.size() - dataAt : length;
            break;
        }
        at += 8 + length + (length & 1);
    }
    const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
    if (!dataAt || channels <= 0 || rate <= 0 || !(pcm16 || float32)) return false;
    const size_t frameBytes = size_t(channels) * size_t(bits / 8);
    const size_t frames = dataLength / frameBytes;
    out.rate = rate;
    out.channels.assign(size_t(channels), std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < size_t(channels); ++c) {
            const size_t at = dataAt + i * frameBytes + c * size_t(bits / 8);
            if (pcm16) {
                int16_t v = 0;
                std::memcpy(&v, b.data() + at, 2);
                out.channels[c][i] = float(v) / 32768.0f;
            } else {
                std::memcpy(&out.channels[c][i], b.data() + at, 4);
            }
        }
    return true;
}

// Short-term loudness of the window starting at each hop.
std::vector<double> windowLoudness(const sndc::Signal& s) {
    std::vector<double> out;
    const size_t window = size_t(kWindow * s.rate), hop = size_t(kHop * s.rate);
    for (size_t at = 0; at + window <= s.frames(); at += hop) {
        sndc::Signal w;
        w.rate = s.rate;
        for (const auto& c : s.channels) w.channels.emplace_back(c.begin() + long(at), c.begin() + long(at + window));
        out.push_back(sndc::shortTermLoudnessDb(w));
    }
    return out;
}

// The loudest window of every sound in the render: a sound is a run of
// windows that hold sound, ended by a quarter of a second of silence.
std::vector<double> soundPeaks(const std::vector<double>& windows) {
    std::vector<double> peaks;
    const int gap = int(0.25 / kHop);
    int quiet = gap;
    for (double db : windows) {
        if (db > kSilenceDb) {
            if (quiet >= gap) peaks.push_back(db);
            peaks.back() = std::max(peaks.back(), db);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return peaks;
}

class MixRender : public ::testing::Test {
protected:
    // A saved game from a first launch that went as far as the menu, with
    // the audio switches set to state.
    std::string savedGame(const std::string& name, int state) {
        const std::string home = lftest::makeTempDir(name);
        std::filesystem::copy(first_ + "/data", home + "/data", std::filesystem::copy_options::recursive);
        LNative::PreferencesFile prefs(home + "/data/nibblo/preferences");
        EXPECT_EQ(prefs.load(), LNative::PreferencesFile::LoadResult::Loaded);
        prefs.values()["AUDIO_STATE"] = LNative::PrefValue::ofInt(state);
        EXPECT_TRUE(prefs.save());
        lftest::writeFile(home + "/alsoft.conf", "[wave]\nfile = " + home + "/render.wav\n");
        lftest::writeFile(home + "/script.txt", kScript);
        return home;
    }

    // The wave-file driver writes what the mixer plays; the game records
    // its session as it goes (test mode), which loads resources on the
    // main thread, so that the script's frames meet the same screens
    // however busy the machine is.
    static std::vector<std::string> renderEnvironment(const std::string& home) {
        return {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + home + "/alsoft.conf",
                "LF_INPUT_SCRIPT=" + home + "/script.txt", "LF_FRAMES=" + std::to_string(kFrames),
                "LF_TEST_RECORD=" + home + "/stretch.session"};
    }

    void SetUp() override {
        first_ = lftest::makeTempDir("mix-first");
        int status = waitNibblo(startNibblo(first_, {"ALSOFT_DRIVERS=null", "LF_QUIT_AT_MENU=1"}));
        ASSERT_EQ(status, 0) << lftest::readFile(first_ + "/stdout.txt");
    }

    std::string first_;
};

TEST_F(MixRender, PopsStandWellAboveTheMusicInTheMixersOutput) {
    const std::string effects = savedGame("mix-effects", AUDIO_STATE_ALL | AUDIO_STATE_EFFECTS);
    const std::string music = savedGame("mix-music", AUDIO_STATE_ALL | AUDIO_STATE_MUSIC);
    ASSERT_FALSE(HasFailure());
    // Both at once: the driver writes in real time.
    pid_t a = startNibblo(effects, renderEnvironment(effects));
    pid_t b = startNibblo(music, renderEnvironment(music));
    ASSERT_EQ(waitNibblo(a), 0) << lftest::readFile(effects + "/stdout.txt");
    ASSERT_EQ(waitNibblo(b), 0) << lftest::readFile(music + "/stdout.txt");
    // The game was played: box 1 started.
    EXPECT_NE(lftest::readFile(effects + "/stretch.session").find("SCREEN_2"), std::string::npos);

    sndc::Signal musicOut, effectsOut;
    ASSERT_TRUE(readWave(music + "/render.wav", musicOut));
    ASSERT_TRUE(readWave(effects + "/render.wav", effectsOut));
    // The music's typical loudness: the median of the windows that hold
    // sound (the menu's theme, then box 1's music).
    std::vector<double> musicWindows;
    for (double db : windowLoudness(musicOut))
        if (db > kSilenceDb) musicWindows.push_back(db);
    ASSERT_GT(musicWindows.size(), size_t(3.0 / kHop)) << "less than 3 s of music";
    std::nth_element(musicWindows.begin(), musicWindows.begin() + long(musicWindows.size() / 2), musicWindows.end());
    const double musicDb = musicWindows[musicWindows.size() / 2];

    // The effects: the menu's tap, then the three pops (with what their
    // contents did as they fell).
    const std::vector<double> peaks = soundPeaks(windowLoudness(effectsOut));
    ASSERT_GE(peaks.size(), size_t(4)) << "the pops were not heard";
    std::string list;
    for (double db : peaks) list += " " + std::to_string(db).substr(0, 6);
    std::printf("music %.1f dB (median 100 ms window); sounds' loudest 100 ms:%s dB\n", musicDb, list.c_str());
    for (double db : peaks) EXPECT_GE(db, musicDb + kStandOutDb) << "sounds:" << list << ", music " << musicDb;
}

}  // namespace

#endif  // LF_NIBBLO_PATH
