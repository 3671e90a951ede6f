#pragma once
// Test-side producers of CAF sound files: a synthesised sine, a small IMA4
// encoder (the inverse of the decoder under test, written independently of
// it) and a CAF writer.

#include <cstdint>
#include <string>
#include <vector>

namespace lftest {

// frames * channels interleaved samples of a sine; the right channel (when
// there is one) runs at 1.5 times the frequency.
std::vector<int16_t> sine(size_t frames, int channels, double hz, double rate, double amplitude);

// Encodes interleaved samples into IMA4 packets (34 bytes per channel and
// 64 frames; a short last packet is padded with silence). The predictor and
// step index carry over from one block of a channel to the next. With
// reconstruction, receives what a decoder must produce.
std::vector<uint8_t> encodeIma4(const std::vector<int16_t>& samples, int channels,
                                std::vector<int16_t>* reconstruction = nullptr);

struct CafDesc {
    double sampleRate = 44100.0;
    std::string formatId = "lpcm";
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 2;
    uint32_t framesPerPacket = 1;
    uint32_t channelsPerFrame = 1;
    uint32_t bitsPerChannel = 16;
};
CafDesc imaDesc(int channels, double rate);
CafDesc lpcmDesc(int channels, int bits, double rate, bool littleEndian, bool isFloat = false);

// A CAF file: header, a 'desc' chunk, an optional 'info' chunk to skip,
// then the 'data' chunk (declared size, or -1 running to the end).
std::string cafFile(const CafDesc& desc, const std::vector<uint8_t>& audio, bool sizeUnknown = false,
                    bool withInfoChunk = false);

// Big-endian 16-bit samples (the lpcm default byte order).
std::vector<uint8_t> bigEndian16(const std::vector<int16_t>& samples);
std::vector<uint8_t> littleEndian16(const std::vector<int16_t>& samples);

}  // namespace lftest
