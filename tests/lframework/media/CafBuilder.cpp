/*
 * Builds test inputs for the CAF reader: a sine signal, an IMA4 ADPCM encoder, a byte-level CAF
 * writer and 16-bit byte-order converters. encodeIma4 walks packets of 64 frames. For each channel
 * it writes a 2-byte header, then 32 bytes of 4-bit codes from encodeSample. encodeSample updates
 * a per-channel Channel the way a decoder would, so the predictor after each sample is the
 * decoder's output. The Channel state carries from one packet to the next. cafFile writes every
 * multi-byte field most significant byte first through put32 and put64.
 */
#include "CafBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lftest {

namespace {

const int kSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by a code's three magnitude bits: codes 0 to 3 lower the step index by one, and codes 4
// to 7 raise it by 2 to 8.
const int kAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Predictor is the last reconstructed sample. Index selects the entry in kSteps.
struct Channel {
    int predictor = 0;
    int index = 0;
};

// One 4-bit code for sample; updates the channel as a decoder would.
int encodeSample(Channel& c, int sample) {
    const int step = kSteps[c.index];
    int diff = sample - c.predictor;
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    int delta = step >> 3;
    if (diff >= step) {
        code |= 4;
        diff -= step;
        delta += step;
    }
    if (diff >= (step >> 1)) {
        code |= 2;
        diff -= step >> 1;
        delta += step >> 1;
    }
    if (diff >= (step >> 2)) {
        code |= 1;
        delta += step >> 2;
    }
    c.predictor += (code & 8) ? -delta : delta;
    // Clamping keeps the predictor in int16 range, as a decoder's output is. The index clamp keeps
    // kSteps reads within its 89 entries.
    c.predictor = std::clamp(c.predictor, -32768, 32767);
    c.index = std::clamp(c.index + kAdjust[code & 7], 0, 88);
    return code;
}

// Writes the most significant byte first.
void put32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void put64(std::string& s, uint64_t v) {
    put32(s, uint32_t(v >> 32));
    put32(s, uint32_t(v));
}

}  // namespace

// Channel 0 runs at hz and every other channel at 1.5·hz. Each value is rounded to the nearest
// integer.
std::vector<int16_t> sine(size_t frames, int channels, double hz, double rate, double amplitude) {
    std::vector<int16_t> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double f = hz * (c == 0 ? 1.0 : 1.5);
            out[i * size_t(channels) + size_t(c)] = int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * f * double(i) / rate)));
        }
    }
    return out;
}

std::vector<uint8_t> encodeIma4(const std::vector<int16_t>& samples, int channels,
                                std::vector<int16_t>* reconstruction) {
    // Integer division drops any samples left over after whole frames. Packets round up, so
    // 64*5+17 = 337 frames need 6 packets.
    const size_t frames = samples.size() / size_t(channels);
    const size_t packets = (frames + 63) / 64;
    std::vector<uint8_t> out;
    out.reserve(packets * 34 * size_t(channels));
    // Sized to whole packets, so padded frames get an entry too.
    if (reconstruction) reconstruction->assign(packets * 64 * size_t(channels), 0);
    // One zeroed Channel per channel, so every channel starts at predictor 0 and index 0.
    std::vector<Channel> state{size_t(channels)};
    for (size_t p = 0; p < packets; ++p) {
        for (int c = 0; c < channels; ++c) {
            Channel& ch = state[size_t(c)];
            // The header keeps the predictor's top 9 bits; encode from the
            // value a decoder starts with.
            const uint16_t header = uint16_t((uint16_t(int16_t(ch.predictor)) & 0xFF80) | ch.index);
            // The int16_t cast sign-extends, so a header of 0xFF80 gives a predictor of -128.
            ch.predictor = int16_t(header & 0xFF80);
            out.push_back(uint8_t(header >> 8));
            out.push_back(uint8_t(header & 0xFF));
            uint8_t byte = 0;
            for (int i = 0; i < 64; ++i) {
                const size_t frame = p * 64 + size_t(i);
                // Frames past the end encode as 0, padding the last packet with silence.
                const int sample = frame < frames ? samples[frame * size_t(channels) + size_t(c)] : 0;
                const int code = encodeSample(ch, sample);
                if (reconstruction) (*reconstruction)[frame * size_t(channels) + size_t(c)] = int16_t(ch.predictor);
                // An even i sets the low nibble and an odd i adds the high nibble and emits the
                // byte. The 64 codes thus fill 32 bytes, making 34 bytes per channel with the
                // header.
                if (i & 1) {
                    byte |= uint8_t(code << 4);
                    out.push_back(byte);
                } else {
                    byte = uint8_t(code);
                }
            }
        }
    }
    return out;
}

// One packet holds 64 frames at 34 bytes per channel. bitsPerChannel is 0 for this format.
CafDesc imaDesc(int channels, double rate) {
    CafDesc d;
    d.sampleRate = rate;
    d.formatId = "ima4";
    d.bytesPerPacket = 34u * uint32_t(channels);
    d.framesPerPacket = 64;
    d.channelsPerFrame = uint32_t(channels);
    d.bitsPerChannel = 0;
    return d;
}

// Flag bit 0 marks float samples and bit 1 marks little-endian order. Bytes per packet is bytes
// per sample times channels, so 24-bit stereo gives 3*2 = 6. formatId stays lpcm and
// framesPerPacket stays 1.
CafDesc lpcmDesc(int channels, int bits, double rate, bool littleEndian, bool isFloat) {
    CafDesc d;
    d.sampleRate = rate;
    d.formatFlags = (isFloat ? 1u : 0u) | (littleEndian ? 2u : 0u);
    d.bytesPerPacket = uint32_t((bits + 7) / 8 * channels);
    d.channelsPerFrame = uint32_t(channels);
    d.bitsPerChannel = uint32_t(bits);
    return d;
}

std::string cafFile(const CafDesc& desc, const std::vector<uint8_t>& audio, bool sizeUnknown, bool withInfoChunk) {
    std::string s = "caff";
    s += std::string("\x00\x01\x00\x00", 4);
    s += "desc";
    put64(s, 32);
    uint64_t rateBits;
    // The rate's raw bit pattern is copied and written most significant byte first.
    std::memcpy(&rateBits, &desc.sampleRate, 8);
    put64(s, rateBits);
    s += desc.formatId.substr(0, 4);
    put32(s, desc.formatFlags);
    put32(s, desc.bytesPerPacket);
    put32(s, desc.framesPerPacket);
    put32(s, desc.channelsPerFrame);
    put32(s, desc.bitsPerChannel);
    if (withInfoChunk) {
        s += "info";
        // The body is 13 bytes: a 4-byte entry count plus 9 bytes of text, which the reader only
        // has to skip.
        put64(s, 13);
        put32(s, 1);
        s += std::string("title\0tone\0\0", 9);
    }
    s += "data";
    // The size counts the 4-byte edit count as well as the audio. sizeUnknown writes all ones,
    // which marks a data chunk running to the end of the file.
    put64(s, sizeUnknown ? ~uint64_t(0) : uint64_t(audio.size()) + 4);
    put32(s, 0);  // edit count
    s.append(reinterpret_cast<const char*>(audio.data()), audio.size());
    return s;
}

// High byte first. littleEndian16 below writes the low byte first.
std::vector<uint8_t> bigEndian16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t v : samples) {
        out.push_back(uint8_t(uint16_t(v) >> 8));
        out.push_back(uint8_t(uint16_t(v) & 0xFF));
    }
    return out;
}

std::vector<uint8_t> littleEndian16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t v : samples) {
        out.push_back(uint8_t(uint16_t(v) & 0xFF));
        out.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return out;
}

}  // namespace lftest
