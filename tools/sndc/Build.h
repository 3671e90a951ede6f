#pragma once
// From a source file to the finished sound: rendering (".sfx" through the
// synthesiser, ".score" through FluidSynth) and mastering.
//
// Effects (every ".sfx", and scores that do not loop) come out mono, 16-bit
// PCM: DC removed (20 Hz high-pass), leading silence trimmed, the end faded
// to zero, brought to EFFECT_LOUDNESS_DB of short-term loudness (the loudest
// 100 ms, K-weighted) with a look-ahead limiter holding every peak at or
// below PEAK_CEILING_DB.
// Music (scores with "loop yes") keeps its channels and is written as IMA4:
// the mean removed, brought to MUSIC_LOUDNESS_DB of typical loudness (the
// median 100 ms window), peaks held at or below PEAK_CEILING_DB by the same
// limiter run around the loop point. The music sits well under the effects
// on purpose: the mixer plays an effect as a mono source at the sound
// position (about 7 dB quieter than the file) and the music as a stereo
// source (about 0 to 1 dB quieter), and in what the player hears a pop must
// stand clearly above the music (about 10 dB over its typical loudness),
// not drown in it.

#include <string>

#include "AudioFile.h"
#include "Signal.h"

namespace sndc {

constexpr double EFFECT_LOUDNESS_DB = -10.0;
constexpr double MUSIC_LOUDNESS_DB = -27.0;
constexpr double PEAK_CEILING_DB = -1.0;
// Leading samples quieter than this are dropped from effects (up to half a
// millisecond before the first louder one).
constexpr double LEADING_SILENCE_DB = -50.0;

struct Sound {
    Signal signal;
    bool music = false;
    CafEncoding encoding() const { return music ? CafEncoding::Ima4 : CafEncoding::Pcm16; }
};

// The mastering steps on their own (used by the tests too).
void masterEffect(Signal& s);
void masterMusic(Signal& s);

// Reads, renders and masters a source (".sfx" or ".score", told by the
// extension). soundFont is needed for scores only. Without master the
// sound is left as rendered (for balancing the parts of a mix by ear).
bool buildSound(const std::string& sourcePath, const std::string& soundFont, Sound& out, std::string& error,
                bool master = true);

}  // namespace sndc
