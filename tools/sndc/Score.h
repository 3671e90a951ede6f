#pragma once
// Text scores (".score") and their rendering through FluidSynth with a
// General MIDI SoundFont.
//
// Lines whose first word is a directive set up the piece; every other line
// is music for the track begun last. '#' starts a comment.
//   tempo BPM             beats per minute (default 120)
//   beats N               beats per bar (default 4)
//   bars N                length of the piece in bars (required); a track
//                         longer than this is an error
//   loop yes|no           a loop: the length is rounded to whole 64-frame
//                         packets and the rendered tail (release, reverb)
//                         is folded back onto the start (default no)
//   channels 1|2          mono or stereo output (default 2)
//   tail SECONDS          what is rendered after the end (default 2)
//   reverb ROOM DAMP WIDTH LEVEL   the synthesiser's reverb (0..1 each)
//   chorus LEVEL          the synthesiser's chorus level (0 = off)
//   define NAME tokens... a phrase that "$NAME" inserts
//   track NAME [program P] [bank B] [drums] [volume 0..127] [pan -1..1]
//         [reverb 0..1] [chorus 0..1] [velocity 1..127] [gate 0.05..1]
//         [transpose SEMITONES]
//
// Music tokens:
//   C5 F#4 Bb3            a note (C4 is middle C); a MIDI key number works too
//   kick snare hat ...    drum names (see drumKey) in a drums track
//   C4+E4+G4              a chord
//   r                     a rest
//   NOTE:DUR              with a duration in beats (1, 1/2, 3/4, 1.5);
//                         the duration carries over to following tokens
//   NOTE!                 accented (velocity + 20)
//   v90 / g0.5            velocity / gate (fraction of the duration that
//                         sounds) from here on
//   |                     a bar line: an error unless the track stands on a
//                         bar boundary (catches miscounted bars)
//   { ... }*N             the enclosed tokens N times
//   $NAME                 a defined phrase

#include <cstdint>
#include <string>
#include <vector>

#include "Signal.h"

namespace sndc {

struct ScoreNote {
    double beat = 0;    // start
    double length = 0;  // sounding length in beats (gate applied)
    int key = 60;
    int velocity = 90;
};

struct ScoreTrack {
    std::string name;
    int program = 0;
    int bank = 0;
    bool drums = false;
    int volume = 100;
    double pan = 0;
    double reverb = 0.25;
    double chorus = 0;
    int velocity = 90;
    double gate = 0.9;
    int transpose = 0;
    std::vector<ScoreNote> notes;
    double lengthBeats = 0;  // where the track's cursor ended
    int line = 0;
};

struct Score {
    double tempo = 120;
    int beatsPerBar = 4;
    int bars = 0;
    bool loop = false;
    int channels = 2;
    double tail = 2;
    double reverbRoom = 0.5, reverbDamp = 0.4, reverbWidth = 0.8, reverbLevel = 0.5;
    double chorusLevel = 0;
    std::vector<ScoreTrack> tracks;

    double totalBeats() const { return double(bars) * beatsPerBar; }
    // Frames of the piece without its tail (for loops: whole packets).
    size_t lengthFrames() const;
    // Frame at which a beat falls.
    size_t frameOfBeat(double beat) const;
};

// The General MIDI key of a drum name; -1 when unknown.
int drumKey(const std::string& name);

bool parseScore(const std::string& text, const std::string& name, Score& out, std::string& error);

// Renders the score with the SoundFont: stereo at SAMPLE_RATE, lengthFrames
// plus the tail; for a loop the tail is folded back onto the start and the
// result is exactly lengthFrames long. Output channels as the score says.
bool renderScore(const Score& score, const std::string& soundFont, Signal& out, std::string& error);

}  // namespace sndc
