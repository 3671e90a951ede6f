#pragma once
// Writers of the sound files the game and a listener use: CAF with 16-bit
// linear PCM (effects) or IMA ADPCM "ima4" (music), and RIFF WAVE for
// listening. Samples are quantised to 16 bits with rounding and clamping;
// nothing random is added, so the same signal always gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "Signal.h"

namespace sndc {

enum class CafEncoding { Pcm16, Ima4 };

// Interleaved 16-bit samples of the signal (rounded, clamped).
std::vector<int16_t> quantise(const Signal& s);

// IMA ADPCM blocks of 64 frames per channel, 34 bytes each, channel blocks
// of one packet in channel order. The frame count must be a whole number of
// packets (callers pad). The encoder keeps the decoder's state exactly:
// each block header carries the predictor with its low 7 bits cleared, the
// way decoders read it, so no error accumulates across blocks.
std::vector<uint8_t> encodeIma4(const std::vector<int16_t>& interleaved, int channels);

// A whole CAF file. For Ima4 the frame count is padded with silence to a
// multiple of 64 (callers that loop make it a multiple already).
std::vector<uint8_t> cafBytes(const Signal& s, CafEncoding encoding);
// A 16-bit PCM RIFF WAVE file.
std::vector<uint8_t> wavBytes(const Signal& s);

// Writes bytes to path through a temporary file renamed into place, so a
// failed build never leaves a half-written file that looks up to date.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace sndc
