#pragma once
// Choice of the output device on this system and rendering from a loopback
// device. By default the mixer opens the default output device. With a
// loopback device nothing is played to the hardware: sources advance only
// when samples are rendered with renderLoopback, so a run is deterministic
// (tests, headless runs).

#include <cstdint>

namespace lf_audio {

// The next mixer opens a loopback device rendering stereo 16-bit at
// sampleRate Hz; 0 goes back to the default output device.
void useLoopbackDevice(int sampleRate);
// The sample rate set by useLoopbackDevice (0: default device).
int loopbackSampleRate();
// Renders frames stereo frames (2 * frames samples) from the open mixer's
// loopback device, once a device being opened is open. False when the mixer
// has no loopback device.
bool renderLoopback(int16_t* out, int frames);

// For tests of the mixer's first uses: while held, a mixer's opening thread
// waits before it opens the device.
void holdOpening(bool hold);
// The threads now waiting for a device being opened (sound loads, the
// loopback renderer, a mixer that needs its device).
int openingWaiters();

}  // namespace lf_audio
