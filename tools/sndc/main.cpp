// sndc: renders one sound source into the file the game reads (CAF) or a
// WAVE file for listening.
//
//   sndc [--soundfont FILE] [--wav] [--report] [--plot PNG] [--raw] SOURCE OUTPUT
//
// SOURCE is a ".sfx" description or a ".score"; OUTPUT gets the CAF file
// (or, with --wav, a 16-bit WAVE file of the same sound). --report prints
// length, peak and loudness; --plot draws the waveform and spectrogram;
// --raw skips mastering (levels as rendered, for balancing a mix). The SoundFont defaults to $SNDC_SOUNDFONT, then
// to the one found when the tool was configured.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AudioFile.h"
#include "Build.h"
#include "Plot.h"

#ifndef SNDC_DEFAULT_SOUNDFONT
#define SNDC_DEFAULT_SOUNDFONT ""
#endif

namespace {

int usage() {
    std::fprintf(stderr, "usage: sndc [--soundfont FILE] [--wav] [--report] [--plot PNG] [--raw] SOURCE OUTPUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string soundFont;
    if (const char* env = std::getenv("SNDC_SOUNDFONT"); env && *env) soundFont = env;
    if (soundFont.empty()) soundFont = SNDC_DEFAULT_SOUNDFONT;
    bool wav = false, report = false, raw = false;
    std::string source, output, plot;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--soundfont" && i + 1 < argc) {
            soundFont = argv[++i];
        } else if (a == "--wav") {
            wav = true;
        } else if (a == "--plot" && i + 1 < argc) {
            plot = argv[++i];
        } else if (a == "--raw") {
            raw = true;
        } else if (a == "--report") {
            report = true;
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (source.empty()) {
            source = a;
        } else if (output.empty()) {
            output = a;
        } else {
            return usage();
        }
    }
    if (source.empty() || output.empty()) return usage();

    sndc::Sound sound;
    std::string error;
    if (!sndc::buildSound(source, soundFont, sound, error, !raw)) {
        std::fprintf(stderr, "sndc: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes =
        wav ? sndc::wavBytes(sound.signal) : sndc::cafBytes(sound.signal, sound.encoding());
    if (!sndc::writeFileAtomically(output, bytes, error)) {
        std::fprintf(stderr, "sndc: %s\n", error.c_str());
        return 1;
    }
    if (!plot.empty() && !sndc::plotPng(sound.signal, plot, error)) {
        std::fprintf(stderr, "sndc: %s\n", error.c_str());
        return 1;
    }
    if (report) {
        const sndc::Signal& s = sound.signal;
        std::printf("%s: %s, %d ch, %.3f s, peak %.2f dBFS, rms %.2f dBFS, short-term loudness %.2f dB, "
                    "integrated %.2f dB\n",
                    output.c_str(), sound.music ? "music (ima4)" : "effect (pcm16)", s.channelCount(),
                    double(s.frames()) / s.rate, sndc::toDb(sndc::peak(s)), sndc::toDb(sndc::rms(s)),
                    sndc::shortTermLoudnessDb(s), sndc::integratedLoudnessDb(s));
    }
    return 0;
}
