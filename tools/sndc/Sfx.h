#pragma once
// The effects synthesiser and its text descriptions (".sfx").
//
// A description is a list of lines; '#' starts a comment. Top-level lines:
//   length SECONDS        total length of the effect (required)
//   seed N                seed of the noise generators (default 1)
// then one or more layers, each begun by "layer" and set up by the lines
// that follow it:
//   wave sine|triangle|square|saw|noise|pink   oscillator (default sine)
//   at SECONDS            start time of the layer (default 0)
//   gain G                level of the layer, linear (default 1)
//   pitch P P@T ...       pitch in Hz or note names (C4, F#5, Bb3) at times
//                         (seconds from the layer's start; the first point
//                         is at 0 unless given), glided exponentially
//   amp A A@T ... [exp]   amplitude points, linear glides, or glides in
//                         decibels with "exp"; after the last point the
//                         last value holds. Default: 1 throughout.
//   lowpass|highpass|bandpass F F@T ... [q Q]   a swept resonant filter;
//                         several filter lines run in series
//   vibrato RATE SEMITONES   pitch wobble
//   fm RATIO I I@T ...    phase modulation by a sine at RATIO x pitch with
//                         the index points given
//   unison N CENTS        N detuned copies spread over CENTS
//   harmonics A1 A2 ...   additive partials of a sine layer
//   repeat N INTERVAL [step SEMITONES] [decay FACTOR]   the layer sounds N
//                         times, INTERVAL seconds apart, each time pitched
//                         STEP higher and FACTOR as loud
//   drive D               soft saturation (tanh) of the layer by D
//
// Errors name the file and line; an unknown word is an error, so a typo
// never goes unnoticed.

#include <cstdint>
#include <string>
#include <vector>

#include "Signal.h"

namespace sndc {

// Points (time in seconds, value) of an envelope.
struct Envelope {
    std::vector<std::pair<double, double>> points;
    bool exponential = false;  // glide in the log domain
    bool empty() const { return points.empty(); }
    double at(double t) const;
};

enum class Wave { Sine, Triangle, Square, Saw, Noise, Pink };
enum class FilterKind { LowPass, HighPass, BandPass };

struct FilterStage {
    FilterKind kind = FilterKind::LowPass;
    Envelope cutoff;
    double q = 0.7071;
};

struct Layer {
    Wave wave = Wave::Sine;
    double start = 0;
    double gain = 1;
    Envelope pitch;  // Hz; empty: 440
    Envelope amp;    // empty: 1
    std::vector<FilterStage> filters;
    double vibratoRate = 0, vibratoDepth = 0;
    double fmRatio = 0;
    Envelope fmIndex;
    int unison = 1;
    double unisonCents = 0;
    std::vector<double> harmonics;
    int repeats = 1;
    double repeatInterval = 0, repeatStep = 0, repeatDecay = 1;
    double drive = 0;
    int line = 0;
};

struct SfxDescription {
    double length = 0;
    uint32_t seed = 1;
    std::vector<Layer> layers;
};

// Parses a description; on failure returns false with "name:line: what".
bool parseSfx(const std::string& text, const std::string& name, SfxDescription& out, std::string& error);
// Renders the layers, mono, at SAMPLE_RATE, exactly length seconds long.
Signal renderSfx(const SfxDescription& d);

// A note name (C4 = 261.63 Hz, A4 = 440 Hz; sharps '#', flats 'b') as a
// MIDI key; -1 when the text is not a note name.
int noteKey(const std::string& text);

}  // namespace sndc
