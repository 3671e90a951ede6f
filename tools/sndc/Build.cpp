// Rendering and mastering of one source.

#include "Build.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Score.h"
#include "Sfx.h"

namespace sndc {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void masterEffect(Signal& s) {
    if (s.frames() == 0) return;
    highPass(s, 20.0);
    trimLeadingSilence(s, fromDb(LEADING_SILENCE_DB), 0.0005);
    fadeIn(s, 0.0005);
    // Release and reverb tails die away long before a score's rendered tail
    // ends: keep 20 ms past the last frame within 50 dB of the peak, and let
    // the last 20 ms fade so the cut is never heard.
    trimTrailingSilence(s, peak(s) * fromDb(-50.0), 0.02);
    fadeOut(s, std::min(0.02, 0.1 * double(s.frames()) / s.rate));
    const double ceiling = fromDb(PEAK_CEILING_DB);
    // Gain and limiting interact: a few rounds settle the loudness.
    for (int round = 0; round < 6; ++round) {
        const double loudness = shortTermLoudnessDb(s);
        if (loudness < -200) return;  // silence stays silence
        const double error = EFFECT_LOUDNESS_DB - loudness;
        if (round > 0 && std::fabs(error) < 0.05) break;
        applyGain(s, fromDb(error));
        limitPeaks(s, ceiling);
    }
}

void masterMusic(Signal& s) {
    if (s.frames() == 0) return;
    subtractMean(s);
    const double loudness = medianLoudnessDb(s);
    if (loudness < -200) return;
    applyGain(s, fromDb(MUSIC_LOUDNESS_DB - loudness));
    if (peak(s) > fromDb(PEAK_CEILING_DB)) limitLoopPeaks(s, fromDb(PEAK_CEILING_DB));
}

bool buildSound(const std::string& sourcePath, const std::string& soundFont, Sound& out, std::string& error,
                bool master) {
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) return error = "cannot read " + sourcePath, false;
    std::ostringstream text;
    text << in.rdbuf();
    const std::string name = baseName(sourcePath);
    out = Sound{};
    if (endsWith(sourcePath, ".sfx")) {
        SfxDescription d;
        if (!parseSfx(text.str(), name, d, error)) return false;
        out.signal = renderSfx(d);
    } else if (endsWith(sourcePath, ".score")) {
        Score score;
        if (!parseScore(text.str(), name, score, error)) return false;
        if (soundFont.empty()) return error = name + ": no SoundFont given for a score", false;
        if (!renderScore(score, soundFont, out.signal, error)) return error = name + ": " + error, false;
        out.music = score.loop;
        if (!out.music) toMono(out.signal);
    } else {
        return error = sourcePath + ": a source is a .sfx or a .score file", false;
    }
    if (!master) return true;
    if (out.music)
        masterMusic(out.signal);
    else
        masterEffect(out.signal);
    return true;
}

}  // namespace sndc
