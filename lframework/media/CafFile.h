#pragma once
// Reader of Core Audio Format (CAF) sound files: the stream description
// ('desc'), the audio data ('data'), and decoding of the two encodings the
// framework's sounds use, IMA ADPCM ("ima4") and linear PCM ("lpcm"), into
// interleaved PCM ready for the mixer. Files are outside data: every size is
// checked against the bytes present and against fixed caps before anything
// is allocated, and a malformed file gives an error, never a partial sound.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sys/Files.h"

namespace caf {

// Four-character codes as big-endian integers.
constexpr uint32_t fourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}
constexpr uint32_t FORMAT_IMA4 = fourCC("ima4");
constexpr uint32_t FORMAT_LPCM = fourCC("lpcm");
// Linear PCM format flags.
constexpr uint32_t LPCM_FLAG_FLOAT = 1;
constexpr uint32_t LPCM_FLAG_LITTLE_ENDIAN = 2;

// Largest file read into memory, and largest decoded sound.
constexpr uint64_t MAX_FILE_BYTES = 64ull << 20;
constexpr uint64_t MAX_DECODED_BYTES = 256ull << 20;
// Highest sample rate accepted.
constexpr double MAX_SAMPLE_RATE = 384000.0;

enum class Error {
    None = 0,
    Unreadable,         // the file cannot be opened or read
    NotCaf,             // no "caff" header
    UnsupportedVersion, // file version other than 1
    Truncated,          // a chunk runs past the end of the bytes
    BadChunk,           // a negative or undersized chunk
    MissingDescription, // no 'desc' chunk before the audio data
    MissingData,        // no 'data' chunk
    BadDescription,     // rate, channels or packet sizes out of range
    UnsupportedFormat,  // an encoding other than ima4 and integer/float lpcm
    TooLarge,           // over MAX_FILE_BYTES or MAX_DECODED_BYTES
};
const char* errorText(Error e);

// The stream description as the file states it.
struct StreamDescription {
    double sampleRate;
    uint32_t formatId;
    uint32_t formatFlags;
    uint32_t bytesPerPacket;
    uint32_t framesPerPacket;
    uint32_t channelsPerFrame;
    uint32_t bitsPerChannel;
};

// Where the audio lies in the file and how much there is.
struct Info {
    StreamDescription desc;
    uint64_t dataOffset;     // first audio byte
    uint64_t dataByteCount;  // audio bytes
    uint64_t packetCount;    // whole packets in the audio bytes
};

// Interleaved PCM for the mixer: 16-bit signed native-endian samples, or
// 8-bit unsigned samples (offset 128) for 8-bit files.
struct Pcm {
    std::vector<uint8_t> bytes;
    int channels = 0;        // 1 or 2
    int bitsPerSample = 0;   // 8 or 16
    int sampleRate = 0;      // Hz, truncated
    uint64_t frames() const {
        const uint64_t frameBytes = uint64_t(channels) * uint64_t(bitsPerSample / 8);
        return frameBytes ? bytes.size() / frameBytes : 0;
    }
};

// Reads the chunk structure and checks the description. Supported
// encodings only: ima4 (34-byte blocks of 64 frames per channel, one or two
// channels) and lpcm (integer 8/16/24/32 or float 32/64 bits, one or two
// channels, one frame per packet).
Error parse(const uint8_t* bytes, size_t size, Info& out);
// The same over a source of size bytes read piecewise: read(offset, dst, n)
// gives n bytes at offset (within size), or false when it cannot. Only the
// header and the chunk headers are read, never the audio.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* dst, size_t n)>;
Error parse(const ReadAt& read, uint64_t size, Info& out);
// Parses and decodes the whole sound.
Error decode(const uint8_t* bytes, size_t size, Pcm& out);
// Reads the file (size checked before reading) and decodes it.
Error readFile(const std::string& path, Pcm& out);

// Decoding a parsed sound a stretch at a time (music is decoded as it
// plays): the PCM format decode gives, the PCM bytes of one packet, and
// count packets of the sound described by d, whose encoded bytes start at
// packets, decoded into out, which holds count * pcmBytesPerPacket(info)
// bytes.
int pcmBitsPerSample(const StreamDescription& d);
uint64_t pcmBytesPerPacket(const Info& info);
void decodePackets(const uint8_t* packets, const StreamDescription& d, uint64_t count, uint8_t* out);
// Reads the whole file (size checked before reading) without decoding it.
Error readBytes(const std::string& path, std::vector<uint8_t>& out);

// A sound file kept open and read a stretch of packets at a time, so that
// what is held in memory is one stretch, not the file.
class FileStream {
public:
    // Opens and parses the file; an error (and nothing open) when it cannot
    // be read or parsed.
    Error open(const std::string& path);
    void close();
    const Info& info() const { return info_; }
    // Reads packets [first, first + count) and decodes them into out
    // (count * pcmBytesPerPacket(info()) bytes); false when they lie past
    // the packets parsed or the file can no longer be read (it shrank).
    bool decode(uint64_t first, uint64_t count, uint8_t* out);

private:
    LSys::RandomAccessFile file_;
    Info info_{};
    std::vector<uint8_t> encoded_;  // the last stretch read
};

}  // namespace caf
