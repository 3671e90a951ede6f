#pragma once
// A picture of a sound for review by eye: the waveform (min/max per column,
// with the 10 ms RMS envelope) above a spectrogram on a logarithmic
// frequency axis (40 Hz to 16 kHz, 80 dB of range), written as a PNG.

#include <string>

#include "Signal.h"

namespace sndc {

bool plotPng(const Signal& s, const std::string& path, std::string& error);

}  // namespace sndc
