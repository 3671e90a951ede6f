#pragma once
// IMA ADPCM ("ima4") blocks as stored in CAF files: each block is 34 bytes
// and decodes to 64 16-bit samples of one channel.

#include <cstddef>
#include <cstdint>

#include "media/Ima4Codec.h"

// Decodes one 34-byte block into 64 samples written stride samples apart
// (1 for mono, 2 for one channel of interleaved stereo).
void decompressIMAPacket(const uint8_t* block, int16_t* output, int stride);

// Decodes blockCount consecutive blocks into blockCount * 64 samples. With
// twoChannels the blocks go in pairs, left then right, each pair giving 64
// interleaved left-right frames (an odd last block is ignored; its samples
// are left as they are). The caller sizes data (blockCount * 34 bytes) and
// output (blockCount * 64 samples).
void decompressIMA(uint64_t blockCount, bool twoChannels, const uint8_t* data, int16_t* output);
