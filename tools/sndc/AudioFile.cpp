// CAF, IMA ADPCM and WAVE writing.

#include "AudioFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "media/Ima4Codec.h"

namespace sndc {

namespace {

// Samples and bytes in one channel's block; the block layout comes from the shared codec header.
constexpr size_t BLOCK_FRAMES = IMA4_BLOCK_SAMPLES;
constexpr size_t BLOCK_BYTES = IMA4_BLOCK_BYTES;

// Per-channel running decoder state that carries from each block into the next.
struct ImaState {
    int predictor = 0;
    int index = 0;
};

// Squared error of coding a block from a state (the codes are not kept).
double blockError(const int16_t* in, size_t stride, ImaState st) {
    // The state is taken by value, so trying an index here leaves the caller's state untouched.
    double sum = 0;
    // Rounds the predictor to a multiple of 128, as the block header can carry only that.
    int start = (st.predictor + 64) & ~0x7F;
    st.predictor = std::clamp(start, -32768, 32767 & ~0x7F);
    for (size_t i = 0; i < BLOCK_FRAMES; ++i) {
        const int target = in[i * stride];
        int best = 0, bestError = 1 << 30;
        for (int code = 0; code < 16; ++code) {
            const int e = std::abs(ima4NextPredictor(st.predictor, st.index, code) - target);
            if (e < bestError) {
                bestError = e;
                best = code;
            }
        }
        st.predictor = ima4NextPredictor(st.predictor, st.index, best);
        st.index = std::clamp(st.index + IMA4_INDEX_TABLE[best], 0, 88);
        // The sum of squared per-sample errors, so a few large misses cost more than many small
        // ones.
        sum += double(bestError) * bestError;
    }
    return sum;
}

// One channel block of 64 samples read stride apart.
void encodeBlock(const int16_t* in, size_t stride, ImaState& st, uint8_t* out) {
    // The decoder starts from the header's predictor with the low 7 bits
    // cleared: round the running predictor to the nearest such value.
    int start = (st.predictor + 64) & ~0x7F;
    // Rounding can reach 32768 (from 32767, 32767+64 rounds up); stepping back 128 gives 32640,
    // which the header can hold.
    if (start > 32767) start -= 128;
    st.predictor = std::clamp(start, -32768, 32767 & ~0x7F);
    // The top 9 bits hold the predictor and the low 7 bits the step index (0 to 88 fits). Example:
    // predictor 1000 rounds to (1064 & ~127) = 1024.
    const uint16_t header = uint16_t((uint16_t(int16_t(st.predictor)) & 0xFF80) | uint16_t(st.index & 0x7F));
    out[0] = uint8_t(header >> 8);
    out[1] = uint8_t(header & 0xFF);
    // Cleared because the codes are OR-ed in nibble by nibble below.
    std::memset(out + 2, 0, BLOCK_BYTES - 2);
    for (size_t i = 0; i < BLOCK_FRAMES; ++i) {
        const int target = in[i * stride];
        // The code whose decoded result comes closest (ties: the smaller
        // magnitude, which keeps the step size calm).
        int bestCode = 0, bestError = 1 << 30;
        for (int code = 0; code < 16; ++code) {
            const int e = std::abs(ima4NextPredictor(st.predictor, st.index, code) - target);
            if (e < bestError) {
                bestError = e;
                bestCode = code;
            }
        }
        st.predictor = ima4NextPredictor(st.predictor, st.index, bestCode);
        st.index = std::clamp(st.index + IMA4_INDEX_TABLE[bestCode], 0, 88);
        // Two codes per byte: even samples fill the low nibble and odd samples the high one.
        out[2 + i / 2] |= uint8_t((i & 1) ? (bestCode << 4) : bestCode);
    }
}

// Takes a 32-bit value but writes only its low 16 bits, high byte first.
void put16be(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void put32be(std::vector<uint8_t>& b, uint32_t v) {
    put16be(b, v >> 16);
    put16be(b, v & 0xFFFF);
}
void put64be(std::vector<uint8_t>& b, uint64_t v) {
    put32be(b, uint32_t(v >> 32));
    put32be(b, uint32_t(v));
}
void put16le(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32le(std::vector<uint8_t>& b, uint32_t v) {
    put16le(b, v & 0xFFFF);
    put16le(b, v >> 16);
}
void putTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<int16_t> quantise(const Signal& s) {
    const size_t n = s.frames();
    const size_t ch = s.channels.size();
    std::vector<int16_t> out(n * ch);
    for (size_t c = 0; c < ch; ++c)
        for (size_t i = 0; i < n; ++i) {
            const double v = std::round(double(s.channels[c][i]) * 32767.0);
            out[i * ch + c] = int16_t(std::clamp(v, -32768.0, 32767.0));
        }
    return out;
}

// Trailing frames short of a whole block are dropped; cafBytes pads to whole blocks first. Packet
// p holds one block per channel, so channel c's block starts at (p * ch + c) * BLOCK_BYTES.
std::vector<uint8_t> encodeIma4(const std::vector<int16_t>& interleaved, int channels) {
    const size_t ch = size_t(std::max(1, channels));
    const size_t frames = interleaved.size() / ch;
    const size_t packets = frames / BLOCK_FRAMES;
    std::vector<uint8_t> out(packets * ch * BLOCK_BYTES);
    std::vector<ImaState> state(ch);
    // Each block header carries its own step index. The first block has no
    // history to adapt from: start it from the sample it codes and the index
    // that codes it best, so a loop that begins loud begins right.
    for (size_t c = 0; c < ch && packets > 0; ++c) {
        const int16_t* first = interleaved.data() + c;
        state[c].predictor = first[0];
        double best = -1;
        // Each of the 89 step indices is tried on the first block, and the lowest squared error
        // wins; on ties the lower index stays, because the comparison is strict.
        for (int index = 0; index <= 88; ++index) {
            const double e = blockError(first, ch, {first[0], index});
            if (best < 0 || e < best) {
                best = e;
                state[c].index = index;
            }
        }
    }
    for (size_t p = 0; p < packets; ++p)
        for (size_t c = 0; c < ch; ++c)
            encodeBlock(interleaved.data() + p * BLOCK_FRAMES * ch + c, ch, state[c],
                        out.data() + (p * ch + c) * BLOCK_BYTES);
    return out;
}

std::vector<uint8_t> cafBytes(const Signal& s, CafEncoding encoding) {
    Signal padded = s;
    const uint32_t ch = uint32_t(s.channels.size());
    std::vector<uint8_t> audio;
    uint32_t formatFlags = 0, bytesPerPacket, framesPerPacket, bitsPerChannel;
    const char* format;
    if (encoding == CafEncoding::Ima4) {
        // Rounded up to whole blocks: with 64-frame blocks, 100 frames become 128.
        const size_t frames = (s.frames() + BLOCK_FRAMES - 1) / BLOCK_FRAMES * BLOCK_FRAMES;
        setLength(padded, frames);
        audio = encodeIma4(quantise(padded), int(ch));
        format = "ima4";
        // One packet carries one block per channel, so its size scales with the channel count;
        // bitsPerChannel is 0 because the samples are compressed.
        bytesPerPacket = uint32_t(BLOCK_BYTES) * ch;
        framesPerPacket = uint32_t(BLOCK_FRAMES);
        bitsPerChannel = 0;
    } else {
        // Big-endian integer samples: the format's canonical byte order.
        for (int16_t v : quantise(s)) put16be(audio, uint16_t(v));
        format = "lpcm";
        bytesPerPacket = 2 * ch;
        framesPerPacket = 1;
        bitsPerChannel = 16;
    }
    std::vector<uint8_t> b;
    putTag(b, "caff");
    put16be(b, 1);  // version
    put16be(b, 0);  // flags
    putTag(b, "desc");
    // The desc chunk body is 32 bytes: the rate, the format tag, and five 32-bit fields.
    put64be(b, 32);
    uint64_t rateBits;
    const double rate = s.rate;
    // The sample rate is stored as the bit pattern of a 64-bit float, written big-endian.
    std::memcpy(&rateBits, &rate, sizeof rateBits);
    put64be(b, rateBits);
    putTag(b, format);
    put32be(b, formatFlags);
    put32be(b, bytesPerPacket);
    put32be(b, framesPerPacket);
    put32be(b, ch);
    put32be(b, bitsPerChannel);
    putTag(b, "data");
    // The data chunk size counts the 4-byte edit count ahead of the audio.
    put64be(b, 4 + uint64_t(audio.size()));
    put32be(b, 0);  // edit count
    b.insert(b.end(), audio.begin(), audio.end());
    return b;
}

std::vector<uint8_t> wavBytes(const Signal& s) {
    const std::vector<int16_t> pcm = quantise(s);
    const uint32_t ch = uint32_t(s.channels.size());
    const uint32_t dataBytes = uint32_t(pcm.size() * 2);
    std::vector<uint8_t> b;
    putTag(b, "RIFF");
    // The RIFF size is the file size minus its first 8 bytes: a 36-byte header remainder plus the
    // samples.
    put32le(b, 36 + dataBytes);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32le(b, 16);
    put16le(b, 1);  // PCM
    put16le(b, ch);
    put32le(b, uint32_t(s.rate));
    // Bytes per second and block alignment assume 16-bit samples: stereo at 44100 Hz gives 176400
    // and 4.
    put32le(b, uint32_t(s.rate) * ch * 2);
    put16le(b, ch * 2);
    put16le(b, 16);
    putTag(b, "data");
    put32le(b, dataBytes);
    for (int16_t v : pcm) put16le(b, uint16_t(v));
    return b;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    // The process id in the temporary name keeps concurrent runs writing the same output from
    // sharing a temporary file.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = "cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    // An empty vector skips fwrite, so an empty file is still produced.
    const bool ok = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        error = "cannot write " + tmp;
        std::remove(tmp.c_str());
        return false;
    }
    // The target is replaced only after a complete write and close, so a failed run leaves any
    // earlier file in place.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + tmp + " to " + path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace sndc
