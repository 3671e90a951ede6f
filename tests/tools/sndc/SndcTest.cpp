// The sound builder's parts on their own: the file writers read back
// through the framework's CAF reader, the description and score parsers,
// and the mastering steps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "Build.h"
#include "Score.h"
#include "Sfx.h"
#include "Signal.h"
#include "media/CafFile.h"

namespace {

using namespace sndc;

constexpr double PI = 3.14159265358979323846;

// Channel c carries hz * (c + 1), so in stereo the second channel sounds an octave above the first
// and the two cannot be mistaken for each other.
Signal tone(size_t frames, int channels, double hz, double amplitude) {
    Signal s;
    s.channels.assign(size_t(channels), std::vector<float>(frames));
    for (int c = 0; c < channels; ++c)
        for (size_t i = 0; i < frames; ++i)
            s.channels[size_t(c)][i] = float(amplitude * std::sin(2 * PI * hz * (c + 1) * double(i) / s.rate));
    return s;
}

caf::Pcm decode(const std::vector<uint8_t>& bytes) {
    caf::Pcm pcm;
    // A decode failure is recorded as a test failure, but the pcm is still returned so the
    // caller's later checks also run.
    EXPECT_EQ(caf::decode(bytes.data(), bytes.size(), pcm), caf::Error::None);
    return pcm;
}

// Views the decoded bytes as 16-bit samples, matching the bitsPerSample that the tests check.
const int16_t* samples(const caf::Pcm& pcm) { return reinterpret_cast<const int16_t*>(pcm.bytes.data()); }

TEST(SndcFiles, CafFilesDecodeThroughTheFrameworkReader) {
    const struct {
        CafEncoding encoding;
        int channels;
        size_t frames;
        size_t expectFrames;  // IMA4 pads to whole 64-frame packets
        double maxError;      // in 16-bit steps
    } cases[] = {
        {CafEncoding::Pcm16, 1, 1000, 1000, 0},
        {CafEncoding::Pcm16, 2, 777, 777, 0},
        // A loud tone from its first sample: IMA4 follows it from the start.
        {CafEncoding::Ima4, 1, 64 * 40, 64 * 40, 600},
        {CafEncoding::Ima4, 2, 64 * 40 + 5, 64 * 41, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "channels " << c.channels << " frames " << c.frames);
        const Signal s = tone(c.frames, c.channels, 440.0, 0.7);
        const caf::Pcm pcm = decode(cafBytes(s, c.encoding));
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.sampleRate, 44100);
        EXPECT_EQ(pcm.bitsPerSample, 16);
        // For 64 * 40 + 5 = 2565 frames, IMA4 pads up to the next whole packet, 64 * 41 = 2624.
        ASSERT_EQ(pcm.frames(), c.expectFrames);
        const std::vector<int16_t> want = quantise(s);
        double worst = 0;
        // Compares the first want.size() decoded samples with the input quantised to 16 bits:
        // PCM16 must match exactly and IMA4 must stay within 600 steps.
        for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::fabs(double(samples(pcm)[i]) - want[i]));
        EXPECT_LE(worst, c.maxError);
    }
}

TEST(SndcFiles, Ima4ErrorDoesNotGrowAcrossBlocks) {
    // A minute of a loud chirp: an encoder whose state drifted from the
    // decoder's (block headers, step index) would show growing error.
    Signal s;
    // 2000 packets of 64 frames, 128000 frames in all, so any drift has many block boundaries to
    // build up over.
    const size_t frames = 64 * 2000;
    s.channels.assign(1, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / s.rate;
        // A phase of 100t + 400t² gives an instantaneous frequency of 100 + 800t Hz, sweeping
        // upward throughout.
        s.channels[0][i] = float(0.9 * std::sin(2 * PI * (100 * t + 400 * t * t)));
    }
    const caf::Pcm pcm = decode(cafBytes(s, CafEncoding::Ima4));
    ASSERT_EQ(pcm.frames(), frames);
    const std::vector<int16_t> want = quantise(s);
    double err = 0, sig = 0;
    for (size_t i = 0; i < frames; ++i) {
        // err sums squared differences from the quantised input and sig sums the squared input, so
        // sig / err is the signal-to-noise power ratio.
        const double d = double(samples(pcm)[i]) - want[i];
        err += d * d;
        sig += double(want[i]) * want[i];
    }
    // ADPCM at 4 bits keeps a chirp well above 25 dB signal to noise.
    EXPECT_GT(10 * std::log10(sig / err), 25.0);
}

TEST(SndcFiles, WaveFileHeaderMatchesItsData) {
    const Signal s = tone(300, 2, 300, 0.5);
    const std::vector<uint8_t> b = wavBytes(s);
    // A 44-byte header plus 300 frames * 2 channels * 2 bytes gives 1244 bytes.
    ASSERT_EQ(b.size(), 44u + 300 * 2 * 2);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
    // The RIFF size is stored little-endian in bytes 4 to 7 and counts everything after the first
    // 8 bytes.
    const uint32_t riff = b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t(b[7]) << 24);
    EXPECT_EQ(riff, b.size() - 8);
    EXPECT_EQ(b[22], 2);                        // channels
    // Bytes 24 and 25 hold the low half of the little-endian sample rate; 44100 fits in 16 bits,
    // so they equal 44100.
    EXPECT_EQ(b[24] | (b[25] << 8), 44100 & 0xFFFF);
}

struct ParseCase {
    const char* text;
    const char* error;  // expected part of the message; null: parses
};

TEST(SndcSfx, DescriptionsParseOrNameTheFaultyLine) {
    const ParseCase cases[] = {
        {"length 0.2\nlayer\n  pitch C4 G4@0.1 # comment\n  amp 0 1@0.01 0@0.2 exp\n", nullptr},
        {"length 0.2\nlayer\n  pitch F#5 Bb4@0.1\n", nullptr},
        {"layer\n  wave sine\n", "t.sfx:2: no 'length'"},
        {"length 0.2\n", "no 'layer'"},
        {"length 0.2\nwave sine\n", "t.sfx:2: 'wave' outside a layer"},
        {"length 0.2\nlayer\n  wave sinus\n", "t.sfx:3: wave must be"},
        {"length 0.2\nlayer\n  pitch 400 300\n", "t.sfx:3: point '300' needs a time"},
        {"length 0.2\nlayer\n  amp 1 0@0.2 0.5@0.1\n", "t.sfx:3: times must not go backwards"},
        {"length 0.2\nlayer\n  pitch H4\n", "t.sfx:3: bad value 'H4'"},
        {"length 0.2\nlayer\n  amp -1\n", "t.sfx:3: negative value"},
        {"length 0.2\nlayer\n  lowpass 500 q 0\n", "t.sfx:3: q needs a value"},
        {"length 0.2\nlayer\n  repeat 3 0.1 stride 2\n", "t.sfx:3: repeat takes"},
        {"length 0.2\nlayer\n  gain 1 2\n", "t.sfx:3: 'gain' takes one value"},
        {"length 0.2\nlayer\n  wobble 3\n", "t.sfx:3: unknown word 'wobble'"},
        {"length 99\nlayer\n", "t.sfx:1: 'length' needs a number"},
    };
    // A null error means the text must parse; otherwise parsing must fail with a message
    // containing the expected text, usually the file name and the faulty line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SfxDescription d;
        std::string error;
        const bool ok = parseSfx(c.text, "t.sfx", d, error);
        if (!c.error) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(SndcSfx, NoteNamesAndEnvelopes) {
    // Keys count semitones from C4 = 60: A4 is 9 above it, F#5 is 60 + 12 + 6 = 78, Bb3 is 48 + 10
    // = 58, and C-1 is 0.
    EXPECT_EQ(noteKey("C4"), 60);
    EXPECT_EQ(noteKey("A4"), 69);
    EXPECT_EQ(noteKey("F#5"), 78);
    EXPECT_EQ(noteKey("Bb3"), 58);
    EXPECT_EQ(noteKey("C-1"), 0);
    // A wrong letter, lower case, a missing octave, two octave digits, a bare number and a sharp
    // without an octave all give -1.
    for (const char* bad : {"H4", "c4", "C", "C44", "440", "C#"}) EXPECT_EQ(noteKey(bad), -1) << bad;

    Envelope lin{{{0.0, 0.0}, {0.1, 1.0}, {0.3, 0.0}}, false};
    // Before the first point and after the last, the envelope holds the end values. Time 0.05 is
    // halfway up the first segment and 0.2 halfway down the second, so both give 0.5.
    EXPECT_DOUBLE_EQ(lin.at(-1), 0.0);
    EXPECT_NEAR(lin.at(0.05), 0.5, 1e-12);
    EXPECT_NEAR(lin.at(0.2), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(lin.at(5), 0.0);
    // Going from 1 to 0.01 is 0 dB to -40 dB, so the midpoint is -20 dB, an amplitude of 0.1.
    Envelope ex{{{0.0, 1.0}, {1.0, 0.01}}, true};
    EXPECT_NEAR(ex.at(0.5), 0.1, 1e-9);  // halfway in decibels
}

TEST(SndcSfx, RenderFollowsPitchLengthAndStartTime) {
    SfxDescription d;
    std::string error;
    ASSERT_TRUE(parseSfx("length 0.5\nseed 3\nlayer\n  pitch A4\n  at 0.1\n  amp 0.5\n", "t.sfx", d, error)) << error;
    const Signal s = renderSfx(d);
    // 0.5 s at 44100 Hz is 22050 frames.
    ASSERT_EQ(s.frames(), size_t(0.5 * 44100));
    const std::vector<float>& x = s.channels[0];
    // "at 0.1" delays the layer by 0.1 * 44100 = 4410 frames, all of which must be exactly zero.
    for (size_t i = 0; i < 4410; ++i) ASSERT_EQ(x[i], 0.0f) << i;  // nothing before "at"
    // Count upward zero crossings over 0.3 s: 440 Hz gives 132.
    int crossings = 0;
    // Starting one frame past the silence keeps x[i - 1] inside the tone; the window ends at frame
    // 17640, 0.3 s later.
    for (size_t i = 4411; i < 4410 + 13230; ++i)
        if (x[i - 1] < 0 && x[i] >= 0) ++crossings;
    EXPECT_NEAR(crossings, 132, 1);
    float top = 0;
    for (float v : x) top = std::max(top, std::fabs(v));
    // "amp 0.5" sets the peak, checked within 0.01.
    EXPECT_NEAR(top, 0.5, 0.01);
}

TEST(SndcScore, ScoresParseOrNameTheFaultyLine) {
    const ParseCase cases[] = {
        {"bars 1\ntrack a program 0\n  C4:1/2 D4 E4:1 | \n", "t.score:3: bar line at beat 2"},
        {"bars 1\ntrack a\n  C4:4 D4\n", "t.score:3: track 'a' runs past the end"},
        {"bars 1\ntrack a\n  Q4:1\n", "t.score:3: unknown note 'Q4'"},
        {"bars 1\ntrack a\n  kick:1\n", "unknown note 'kick'"},  // drum names only in drum tracks
        {"bars 1\ntrack a drums\n  kick:1 snare+hat r:2 |\n", nullptr},
        {"bars 1\ntrack a\n  $nothing\n", "unknown phrase '$nothing'"},
        {"bars 1\ntrack a\n  { C4:1\n", "'{' without '}'"},
        {"bars 1\ntrack a\n  C4:1 }*2\n", "'}' without '{'"},
        {"bars 1\ntrack a\n  { C4:1 }*x\n", "a group ends with"},
        {"bars 1\ntrack a\n  C4:0\n", "bad duration"},
        {"bars 1\ntrack a wobble 3\n", "t.score:2: unknown track option 'wobble'"},
        {"bars 1\n  C4:1\n", "t.score:2: music before the first track"},
        {"tempo 120\ntrack a\n", "no 'bars'"},
        {"bars 1\nloop maybe\n", "t.score:2: loop is yes or no"},
        {"define a $b\ndefine b $a\nbars 1\ntrack t\n  $a\n", "nest too deep"},
    };
    // The same rule as the description cases: a null error means the score must parse, otherwise
    // the message must contain the expected text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Score s;
        std::string error;
        const bool ok = parseScore(c.text, "t.score", s, error);
        if (!c.error) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(SndcScore, NotesChordsRepeatsAndPhrasesLandOnTheirBeats) {
    Score s;
    std::string error;
    // Transpose 12 turns C4 into 72. $up expands to C4:1/2 D4, where D4 keeps the half-beat
    // duration, and *2 fills beats 0 to 2. E4+G4 puts keys 76 and 79 together at beat 2 for two
    // beats, and v100 raises the velocity from there on. The two-beat rest runs to beat 6, and C5
    // (84) keeps the two-beat duration and ends at beat 8.
    ASSERT_TRUE(parseScore("tempo 90\nbars 2\ndefine up C4:1/2 D4\n"
                           "track t velocity 80 gate 0.5 transpose 12\n"
                           "  { $up }*2 E4+G4!:2 v100 r:2 C5 |\n",
                           "t.score", s, error))
        << error;
    ASSERT_EQ(s.tracks.size(), 1u);
    const auto& n = s.tracks[0].notes;
    ASSERT_EQ(n.size(), 7u);
    const double beats[] = {0, 0.5, 1, 1.5, 2, 2, 6};
    const int keys[] = {72, 74, 72, 74, 76, 79, 84};
    const int velocities[] = {80, 80, 80, 80, 100, 100, 100};
    for (size_t i = 0; i < n.size(); ++i) {
        EXPECT_DOUBLE_EQ(n[i].beat, beats[i]) << i;
        EXPECT_EQ(n[i].key, keys[i]) << i;
        EXPECT_EQ(n[i].velocity, velocities[i]) << i;
    }
    EXPECT_DOUBLE_EQ(n[4].length, 1.0);  // two beats at gate 0.5
    // Two bars of four beats give 8.
    EXPECT_DOUBLE_EQ(s.tracks[0].lengthBeats, 8.0);
}

TEST(SndcScore, LoopLengthIsWholePacketsAndBeatsSpreadOverIt) {
    Score s;
    s.tempo = 104;
    s.bars = 16;
    s.loop = false;
    // Without looping, 16 bars of 4 beats at 104 beats per minute last 64 * 60 / 104 s, about
    // 36.92 s, or 1628308 frames when rounded.
    EXPECT_EQ(s.lengthFrames(), size_t(std::llround(64 * 60.0 / 104 * 44100)));
    s.loop = true;
    const size_t n = s.lengthFrames();
    // With looping the length is whole 64-frame packets, so it lies within 32 frames of the exact
    // length, and beat 64 maps exactly to the loop's end.
    EXPECT_EQ(n % 64, 0u);
    EXPECT_NEAR(double(n), 64 * 60.0 / 104 * 44100, 32);
    EXPECT_EQ(s.frameOfBeat(0), 0u);
    EXPECT_EQ(s.frameOfBeat(64), n);
}

TEST(SndcMaster, FoldedTailWrapsOntoTheStart) {
    Signal s;
    s.channels.assign(1, std::vector<float>{1, 2, 3, 4, 10, 20, 30, 40, 50, 100});
    foldLoopTail(s, 4);
    // With a loop of 4 frames, frames 4 to 7 add onto 0 to 3 and frames 8 and 9 onto 0 and 1, so
    // the first output is 1 + 10 + 50 = 61.
    EXPECT_EQ(s.channels[0], (std::vector<float>{1 + 10 + 50, 2 + 20 + 100, 3 + 30, 4 + 40}));
}

TEST(SndcMaster, EffectsLoseDcAndLeadingSilenceAndMeetTheirLevels) {
    const struct {
        const char* what;
        double amplitude, dc, leadSeconds;
    } cases[] = {
        {"quiet tone with a late start", 0.02, 0.0, 0.2},
        {"loud tone riding on an offset", 0.9, 0.3, 0.0},
        {"clipping noise", 3.0, 0.0, 0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Signal s;
        // lead frames of silence come before half a second (22050 frames) of tone.
        const size_t lead = size_t(c.leadSeconds * 44100), body = 22050;
        s.channels.assign(1, std::vector<float>(lead + body, 0.0f));
        uint32_t r = 12345;
        for (size_t i = 0; i < body; ++i) {
            // A fixed-seed linear congruential generator makes the noise the same on every run.
            r = r * 1664525u + 1013904223u;
            // The top 24 bits of r divided by 2^23 fall in [0, 2), shifted to [-1, 1). Noise is
            // added only in the clipping case, where the amplitude exceeds 1.
            const double noise = c.amplitude > 1 ? (double(r >> 8) / 8388608.0 - 1.0) : 0.0;
            // Fades linearly from full level towards zero across the body.
            const double fade = 1.0 - double(i) / body;
            s.channels[0][lead + i] =
                float(c.dc + fade * (c.amplitude * std::sin(2 * PI * 500 * double(i) / 44100) + c.amplitude * noise));
        }
        masterEffect(s);
        EXPECT_LE(peak(s), fromDb(PEAK_CEILING_DB) + 1e-6);
        EXPECT_NEAR(shortTermLoudnessDb(s), EFFECT_LOUDNESS_DB, 0.5);
        EXPECT_LT(std::fabs(largestDcOffset(s)), 0.002);
        // Sound within the first 5 ms.
        size_t first = 0;
        while (first < s.frames() && std::fabs(s.channels[0][first]) < fromDb(-40)) ++first;
        EXPECT_LT(first, size_t(0.005 * 44100));
        EXPECT_EQ(s.channels[0].back(), 0.0f);
    }
}

TEST(SndcMaster, MusicMeetsItsLoudnessWithoutOffsetOrOverload) {
    const struct {
        const char* what;
        double amplitude, offset, spike;
    } cases[] = {
        {"quiet with an offset", 0.01, 0.1, 0.0},
        {"loud with one towering spike", 0.3, 0.0, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Signal s = tone(44100, 2, 220, c.amplitude);
        for (auto& ch : s.channels)
            for (size_t i = 0; i < ch.size(); ++i) ch[i] += float(c.offset + (i == 1000 ? c.spike : 0.0));
        masterMusic(s);
        // A single spiking frame barely moves a median, so the tone still sets the measured level.
        EXPECT_NEAR(medianLoudnessDb(s), MUSIC_LOUDNESS_DB, 0.2);
        EXPECT_LE(toDb(peak(s)), PEAK_CEILING_DB + 1e-6);
        EXPECT_LT(std::fabs(largestDcOffset(s)), 1e-3);
    }
}

TEST(SndcMaster, LoopLimiterGainIsContinuousAcrossTheLoopPoint) {
    // A steady tone whose last frames hold a loud burst: the gain the limiter
    // drops to there must still be recovering at the loop's start, or the
    // loop point jumps.
    Signal s = tone(44100, 1, 441, 0.5);  // whole periods: the tone itself wraps smoothly
    // 441 Hz at 44100 Hz is 100 frames per period, so 44100 frames hold exactly 441 periods.
    auto& x = s.channels[0];
    // Multiplying the last 200 frames by 4 raises their peak from 0.5 to 2.0, far above the 0.6
    // limit.
    for (size_t i = x.size() - 200; i < x.size(); ++i) x[i] *= 4.0f;
    limitLoopPeaks(s, 0.6);
    EXPECT_LE(peak(s), 0.6 + 1e-6);
    double inside = 0;
    for (size_t i = 1; i < x.size(); ++i) inside = std::max(inside, double(std::fabs(x[i] - x[i - 1])));
    // The step from the last frame to the first may be no larger than the largest step inside the
    // signal, so the wrap is as smooth as the rest.
    EXPECT_LE(std::fabs(x.front() - x.back()), inside);
    // Right after the loop point the tone is still held down.
    float early = 0;
    for (size_t i = 0; i < 100; ++i) early = std::max(early, std::fabs(x[i]));
    // The tone alone peaks at 0.5; staying below 0.45 over the first 100 frames, one full period,
    // shows the gain is still reduced after the wrap.
    EXPECT_LT(early, 0.45f);
}

}  // namespace
