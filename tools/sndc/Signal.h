#pragma once
// Sample buffers and the processing every rendered sound goes through before
// it is written: DC removal, loudness measurement, a peak limiter, peak
// normalisation, loop folding and edge trimming. Samples are floats, full
// scale = 1.0, channels kept as separate arrays.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sndc {

constexpr int SAMPLE_RATE = 44100;

struct Signal {
    int rate = SAMPLE_RATE;
    std::vector<std::vector<float>> channels;  // one array per channel, all the same length

    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
    int channelCount() const { return int(channels.size()); }
};

// Decibels relative to full scale and back.
double toDb(double linear);
double fromDb(double db);

// Largest absolute sample over all channels.
double peak(const Signal& s);
// Root mean square over all samples of all channels.
double rms(const Signal& s);
// Mean of every channel, largest in absolute value.
double largestDcOffset(const Signal& s);

// Short-term loudness: the signal is K-weighted (a high-pass below about
// 100 Hz and a +4 dB shelf above about 1.5 kHz, the weighting broadcast
// loudness meters use), channels are summed in power, and the result is the
// loudest window of windowSeconds (sliding in 5 ms steps): the window's mean
// square in dB (a full-scale square wave of 1 kHz reads about +0.7 dB, a
// full-scale sine about -2.3 dB). Shorter signals are measured as one window
// of windowSeconds (the silence after them counts).
double shortTermLoudnessDb(const Signal& s, double windowSeconds = 0.1);
// Mean K-weighted power of the whole signal in dB (for long music).
double integratedLoudnessDb(const Signal& s);
// The typical loudness of a long signal: the median of its 100 ms windows
// (50 ms apart), each measured like shortTermLoudnessDb.
double medianLoudnessDb(const Signal& s);

// Second-order Butterworth high-pass at hz, run forward once.
void highPass(Signal& s, double hz);
// Subtracts each channel's mean (for loops, where a filter's start-up would
// leave a step at the loop point).
void subtractMean(Signal& s);
// Multiplies every sample.
void applyGain(Signal& s, double gain);
// The limiter of limitPeaks for a loop played over and over: the gain where
// the loop ends meets the gain where it starts.
void limitLoopPeaks(Signal& s, double ceiling);
// A look-ahead peak limiter: the gain drops ahead of any sample that would
// exceed ceiling (linear) and recovers over releaseSeconds. No sample of the
// result exceeds the ceiling.
void limitPeaks(Signal& s, double ceiling, double releaseSeconds = 0.05);

// Drops leading frames below threshold (linear) up to keepSeconds before the
// first frame that reaches it. Returns the number of frames dropped.
size_t trimLeadingSilence(Signal& s, double threshold, double keepSeconds);
// Drops trailing frames below threshold (linear), keeping keepSeconds after
// the last frame that reaches it.
void trimTrailingSilence(Signal& s, double threshold, double keepSeconds);
// Linear fade over the first (in) or last (out) seconds.
void fadeIn(Signal& s, double seconds);
void fadeOut(Signal& s, double seconds);
// Adds every frame past loopFrames onto the start (wrapping as often as the
// tail is long) and cuts the signal to loopFrames, so that playing the result
// in a loop sounds like the rendered piece followed by itself.
void foldLoopTail(Signal& s, size_t loopFrames);
// Mono mix (mean of the channels).
void toMono(Signal& s);
// Pads with silence or cuts to the frame count.
void setLength(Signal& s, size_t frames);

// A biquad section (transposed direct form II) with the RBJ cookbook
// designs.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    static Biquad highPass(double hz, double q, double rate);
    static Biquad lowPass(double hz, double q, double rate);
    static Biquad highShelf(double hz, double gainDb, double q, double rate);
    double run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

}  // namespace sndc
