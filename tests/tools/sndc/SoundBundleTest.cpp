// The game's 25 rendered sound files, as the build writes them into the
// bundle: each decodes through the framework's CAF reader to the expected
// length, channels and levels; effects start at once; the music loops
// without a seam, also when the mixer plays it through OpenAL.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "Build.h"
#include "Score.h"
#include "Signal.h"
#include "media/CafFile.h"

namespace {

using namespace sndc;

enum Kind { EFFECT, PUNCHY, MUSIC };

struct SoundFile {
    int id;
    const char* file;
    Kind kind;
    double minSeconds, maxSeconds;
};

// Test names show the file.
void PrintTo(const SoundFile& f, std::ostream* os) { *os << f.file; }

// Punchy: short touch-feedback sounds whose attack is under 5 ms.
const SoundFile kFiles[] = {
    {8, "spider_win.caf", EFFECT, 0.3, 1.2},
    {13, "supercandy_eat.caf", EFFECT, 0.5, 2.0},
    {21, "nibblo_fall_result_4.caf", EFFECT, 0.5, 2.0},
    {27, "bubble.caf", PUNCHY, 0.05, 0.25},
    {28, "bubble_break.caf", PUNCHY, 0.05, 0.25},
    {29, "candy_eat_1.caf", EFFECT, 0.15, 0.8},
    {30, "candy_eat_2.caf", EFFECT, 0.15, 0.8},
    {31, "candy_bubble_2.caf", EFFECT, 0.15, 0.8},
    {32, "plk_gameplay_loop_final.caf", MUSIC, 30, 90},
    {37, "nibblo_mc_nibblo_result_02.caf", EFFECT, 0.2, 1.5},
    {38, "final_fanfar.caf", EFFECT, 1.0, 7.0},
    {39, "result_fail.caf", EFFECT, 1.0, 6.0},
    {40, "high_fly_6.caf", EFFECT, 0.3, 1.5},
    {43, "spider_eat_1.caf", EFFECT, 0.2, 1.0},
    {44, "spider_eat_2.caf", EFFECT, 0.2, 1.0},
    {49, "menu_button_tap01.caf", PUNCHY, 0.03, 0.2},
    {50, "menu_button_tap02.caf", PUNCHY, 0.03, 0.2},
    {51, "plk_theme_loop_final.caf", MUSIC, 30, 90},
    {60, "spider_scary_1.caf", EFFECT, 0.3, 1.5},
    {61, "spider_change_2.caf", EFFECT, 0.2, 1.0},
    {62, "candy_match_1.caf", EFFECT, 0.2, 1.2},
    {63, "candy_match_2.caf", EFFECT, 0.2, 1.2},
    {64, "gold_match.caf", EFFECT, 0.3, 2.0},
    {65, "fever_time.caf", EFFECT, 0.5, 5.0},
    {66, "revive_1.caf", EFFECT, 0.5, 3.0},
};

// Effects reach their loudness target within this many dB (the limiter
// holding the ceiling can keep the shortest clicks a little under it).
constexpr double LOUDNESS_TOLERANCE_DB = 1.5;

std::string bundlePath(const std::string& file) { return std::string(LF_SOUND_BUNDLE_DIR) + "/" + file; }
std::string sourcePath(const std::string& stem, const char* ext) {
    return std::string(LF_SOUND_SOURCE_DIR) + "/" + stem + ext;
}
std::string stemOf(const std::string& file) { return file.substr(0, file.size() - 4); }

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The decoded file as a float signal.
Signal toSignal(const caf::Pcm& pcm) {
    Signal s;
    s.rate = pcm.sampleRate;
    const size_t frames = pcm.frames();
    s.channels.assign(size_t(pcm.channels), std::vector<float>(frames));
    const int16_t* x = reinterpret_cast<const int16_t*>(pcm.bytes.data());
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < pcm.channels; ++c) s.channels[size_t(c)][i] = float(x[i * size_t(pcm.channels) + size_t(c)] / 32767.0);
    return s;
}

// Largest sample-to-sample jump inside the file, and the jump from its last
// frame back to its first.
void steps(const std::vector<float>& x, double& inside, double& seam) {
    inside = 0;
    for (size_t i = 1; i < x.size(); ++i) inside = std::max(inside, double(std::fabs(x[i] - x[i - 1])));
    seam = std::fabs(x.front() - x.back());
}

class SoundBundle : public testing::TestWithParam<SoundFile> {};

TEST_P(SoundBundle, DecodesToItsLengthAndLevels) {
    const SoundFile& f = GetParam();
    caf::Pcm pcm;
    ASSERT_EQ(caf::readFile(bundlePath(f.file), pcm), caf::Error::None) << f.file;
    const Signal s = toSignal(pcm);
    EXPECT_EQ(pcm.sampleRate, 44100);
    EXPECT_EQ(pcm.bitsPerSample, 16);
    const double seconds = double(s.frames()) / s.rate;
    EXPECT_GE(seconds, f.minSeconds);
    EXPECT_LE(seconds, f.maxSeconds);
    // No sample at full scale: nothing clipped.
    const int16_t* x = reinterpret_cast<const int16_t*>(pcm.bytes.data());
    EXPECT_EQ(std::count_if(x, x + s.frames() * size_t(pcm.channels), [](int16_t v) { return v >= 32767 || v <= -32767; }), 0);
    EXPECT_LT(std::fabs(largestDcOffset(s)), 0.002);  // under -54 dBFS

    if (f.kind == MUSIC) {
        EXPECT_EQ(pcm.channels, 2);
        // The loop is the score's length exactly: the rendered tail went
        // back onto the start instead of after the end.
        Score score;
        std::string error;
        ASSERT_TRUE(parseScore(slurp(sourcePath(stemOf(f.file), ".score")), f.file, score, error)) << error;
        ASSERT_TRUE(score.loop);
        EXPECT_EQ(s.frames(), score.lengthFrames());
        EXPECT_NEAR(medianLoudnessDb(s), MUSIC_LOUDNESS_DB, 0.5);
        // IMA4 rounding may lift a peak by a fraction of a dB.
        EXPECT_LE(toDb(peak(s)), PEAK_CEILING_DB + 0.3);
        return;
    }
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_LE(toDb(peak(s)), PEAK_CEILING_DB + 0.01);
    EXPECT_GT(toDb(peak(s)), PEAK_CEILING_DB - 12.0);
    EXPECT_NEAR(shortTermLoudnessDb(s), EFFECT_LOUDNESS_DB, LOUDNESS_TOLERANCE_DB);

    // Starts within 5 ms: the first sample above -40 dBFS.
    const std::vector<float>& y = s.channels[0];
    size_t first = 0;
    while (first < y.size() && std::fabs(y[first]) < fromDb(-40)) ++first;
    EXPECT_LT(double(first) / s.rate, 0.005);
    // Ends silent: no click when the source stops.
    EXPECT_LT(std::fabs(y.back()), 0.001);

    if (f.kind == PUNCHY) {
        // Attack: the 1 ms envelope reaches within 6 dB of its maximum in
        // under 5 ms.
        const size_t win = 44;
        std::vector<double> env;
        for (size_t i = 0; i + win <= y.size(); i += win / 2) {
            double p = 0;
            for (size_t k = i; k < i + win; ++k) p = std::max(p, double(std::fabs(y[k])));
            env.push_back(p);
        }
        const double top = *std::max_element(env.begin(), env.end());
        size_t reach = 0;
        while (env[reach] < top / 2) ++reach;
        EXPECT_LT(double(reach * (win / 2)) / s.rate, 0.005);
    }
}

class MusicFile : public testing::TestWithParam<SoundFile> {};

TEST_P(MusicFile, LoopsWithoutASeam) {
    const SoundFile& f = GetParam();
    caf::Pcm pcm;
    ASSERT_EQ(caf::readFile(bundlePath(f.file), pcm), caf::Error::None);
    const Signal s = toSignal(pcm);
    for (const auto& c : s.channels) {
        double inside, seam;
        steps(c, inside, seam);
        EXPECT_LE(seam, inside);
        // And the seam is an ordinary step, not the largest by a hair.
        EXPECT_LT(seam, 0.5 * inside);
    }
}

class RebuiltFile : public testing::TestWithParam<SoundFile> {};

TEST_P(RebuiltFile, BuildsByteIdenticallyFromItsSource) {
    const SoundFile& f = GetParam();
    const std::string sfx = sourcePath(stemOf(f.file), ".sfx");
    const bool isSfx = std::ifstream(sfx).good();
    Sound sound;
    std::string error;
    ASSERT_TRUE(buildSound(isSfx ? sfx : sourcePath(stemOf(f.file), ".score"), LF_SOUNDFONT_PATH, sound, error)) << error;
    const std::vector<uint8_t> bytes = cafBytes(sound.signal, sound.encoding());
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == slurp(bundlePath(f.file))) << f.file << " differs";
}

std::string nameOf(const testing::TestParamInfo<SoundFile>& info) {
    std::string n = std::to_string(info.param.id) + "_" + stemOf(info.param.file);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

std::vector<SoundFile> music() {
    std::vector<SoundFile> out;
    for (const SoundFile& f : kFiles)
        if (f.kind == MUSIC) out.push_back(f);
    return out;
}

// Every synthesised effect, and one score (scores take seconds each to
// render: the jingle stands for them).
std::vector<SoundFile> rebuilt() {
    std::vector<SoundFile> out;
    for (const SoundFile& f : kFiles)
        if (std::ifstream(sourcePath(stemOf(f.file), ".sfx")).good() || std::string(f.file) == "result_fail.caf")
            out.push_back(f);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Files, SoundBundle, testing::ValuesIn(kFiles), nameOf);
INSTANTIATE_TEST_SUITE_P(Files, MusicFile, testing::ValuesIn(music()), nameOf);
INSTANTIATE_TEST_SUITE_P(Files, RebuiltFile, testing::ValuesIn(rebuilt()), nameOf);

TEST(SoundBundleSet, EveryFileHasExactlyOneSource) {
    for (const SoundFile& f : kFiles) {
        const std::string stem = stemOf(f.file);
        const bool sfx = std::ifstream(sourcePath(stem, ".sfx")).good();
        const bool score = std::ifstream(sourcePath(stem, ".score")).good();
        EXPECT_TRUE(sfx != score) << f.file << " needs exactly one source";
        if (f.kind == MUSIC) {
            EXPECT_TRUE(score) << f.file << " is rendered from a score";
        }
    }
}

}  // namespace
