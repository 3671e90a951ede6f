// CAF chunk walking and decoding to PCM.

#include "media/CafFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "media/Ima4.h"
#include "sys/Files.h"

namespace caf {

namespace {

// CAF stores every header field with the most significant byte first. These readers assemble
// values that way on any host.
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint64_t be64(const uint8_t* p) { return (uint64_t(be32(p)) << 32) | be32(p + 4); }
// The eight bytes are put together as an integer and then copied bit for bit into a double. This
// reads a big-endian IEEE double correctly on a little-endian host.
double beDouble(const uint8_t* p) {
    uint64_t bits = be64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

constexpr uint32_t CHUNK_DESC = fourCC("desc");
constexpr uint32_t CHUNK_DATA = fourCC("data");
// File header: a 4-byte "caff" tag, then a 2-byte version; the remaining two bytes are not
// checked.
constexpr size_t FILE_HEADER = 8;
// Chunk header: a 4-byte type, then an 8-byte size that is read as signed.
constexpr size_t CHUNK_HEADER = 12;
constexpr size_t DESC_SIZE = 32;
// The data chunk starts with a 4-byte edit count, which comes before the audio bytes and is
// skipped.
constexpr size_t EDIT_COUNT = 4;

// Bytes of one frame of one channel in the file's integer or float layout.
uint32_t lpcmSampleBytes(const StreamDescription& d) { return (d.bitsPerChannel + 7) / 8; }

// Accepts only the packet shapes that decodePackets handles, so bytesPerPacket is known to be
// nonzero afterwards. For example, stereo ima4 needs exactly 68 bytes per packet, and stereo
// 24-bit lpcm needs one frame and 3 * 2 = 6 bytes per packet.
Error checkDescription(const StreamDescription& d) {
    // The isfinite test comes first so that NaN and infinity fail, and rates below 1 Hz fail too.
    if (!std::isfinite(d.sampleRate) || d.sampleRate < 1.0 || d.sampleRate > MAX_SAMPLE_RATE)
        return Error::BadDescription;
    if (d.channelsPerFrame == 0) return Error::BadDescription;
    if (d.formatId == FORMAT_IMA4) {
        if (d.channelsPerFrame > 2) return Error::UnsupportedFormat;
        if (d.framesPerPacket != IMA4_BLOCK_SAMPLES || d.bytesPerPacket != IMA4_BLOCK_BYTES * d.channelsPerFrame)
            return Error::BadDescription;
        return Error::None;
    }
    if (d.formatId == FORMAT_LPCM) {
        if (d.channelsPerFrame > 2) return Error::UnsupportedFormat;
        const bool isFloat = (d.formatFlags & LPCM_FLAG_FLOAT) != 0;
        const uint32_t bits = d.bitsPerChannel;
        if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return Error::UnsupportedFormat;
        if (d.framesPerPacket != 1 || d.bytesPerPacket != lpcmSampleBytes(d) * d.channelsPerFrame)
            return Error::BadDescription;
        return Error::None;
    }
    return Error::UnsupportedFormat;
}

// One lpcm sample as a 16-bit value (8-bit: as the unsigned byte).
int32_t readLpcmSample(const uint8_t* p, const StreamDescription& d) {
    const uint32_t n = lpcmSampleBytes(d);
    const bool little = (d.formatFlags & LPCM_FLAG_LITTLE_ENDIAN) != 0;
    uint64_t v = 0;
    // Bytes are gathered into v with the most significant first, so little-endian data is walked
    // from its last byte. For example, a little-endian 16-bit 0x34 0x12 gives 0x1234.
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t b = little ? p[n - 1 - i] : p[i];
        v = (v << 8) | b;
    }
    if (d.formatFlags & LPCM_FLAG_FLOAT) {
        double x;
        if (n == 4) {
            uint32_t u = uint32_t(v);
            float f;
            std::memcpy(&f, &u, sizeof f);
            x = f;
        } else {
            std::memcpy(&x, &v, sizeof x);
        }
        // NaN is the only value not equal to itself, so NaN samples become silence.
        if (!(x == x)) x = 0.0;  // NaN
        // Full scale 1.0 maps to 32767, so 0.5 gives round(16383.5) = 16384. Values beyond plus or
        // minus 1 saturate at the clamps.
        double s = std::round(x * 32767.0);
        if (s > 32767.0) s = 32767.0;
        if (s < -32768.0) s = -32768.0;
        return int32_t(s);
    }
    // Signed integer of n bytes: keep its top 16 bits.
    const uint32_t bits = n * 8;
    // Shifting left and then arithmetically right sign-extends the n-byte value. For example,
    // 24-bit 0xFFFFFE gives -2, and the shift below by 8 keeps its top 16 bits, -1.
    int64_t sv = int64_t(v << (64 - bits)) >> (64 - bits);
    // Moves signed 8-bit to unsigned: -128 gives 0 and 127 gives 255.
    if (bits == 8) return int32_t(sv) + 128;  // unsigned 8-bit for the mixer
    return int32_t(sv >> (bits - 16));
}

}  // namespace

const char* errorText(Error e) {
    switch (e) {
        case Error::None: return "no error";
        case Error::Unreadable: return "file cannot be read";
        case Error::NotCaf: return "not a CAF file";
        case Error::UnsupportedVersion: return "unsupported CAF version";
        case Error::Truncated: return "truncated chunk";
        case Error::BadChunk: return "malformed chunk";
        case Error::MissingDescription: return "no stream description";
        case Error::MissingData: return "no audio data";
        case Error::BadDescription: return "invalid stream description";
        case Error::UnsupportedFormat: return "unsupported encoding";
        case Error::TooLarge: return "sound too large";
    }
    // Reached only for a value outside the enumerators listed.
    return "unknown error";
}

Error parse(const uint8_t* bytes, size_t size, Info& out) {
    // A null buffer counts as not a CAF file, and out is cleared as on every other failure.
    if (!bytes) {
        out = Info{};
        return Error::NotCaf;
    }
    // The chunk walk reads within size only.
    const ReadAt read = [bytes](uint64_t offset, uint8_t* dst, size_t n) {
        std::memcpy(dst, bytes + offset, n);
        return true;
    };
    return parse(read, size, out);
}

// Walks the chunks from offset 8, reading only their headers and the first desc body. It stops at
// the first data chunk, so later chunks are never read. out is reset first, so a failure leaves an
// empty Info.
Error parse(const ReadAt& read, uint64_t size, Info& out) {
    out = Info{};
    uint8_t header[FILE_HEADER];
    if (size < FILE_HEADER || !read(0, header, FILE_HEADER)) return Error::NotCaf;
    if (be32(header) != fourCC("caff")) return Error::NotCaf;
    if (be16(header + 4) != 1) return Error::UnsupportedVersion;
    bool haveDesc = false;
    uint64_t pos = FILE_HEADER;
    const uint64_t total = size;
    // Each pass reads a 12-byte chunk header, settles the chunk's size, acts on desc or data, and
    // skips the body. A 32-byte desc at offset 8 moves pos from 8 to 20 and then to 52.
    while (pos < total) {
        if (total - pos < CHUNK_HEADER) return Error::Truncated;
        uint8_t chunk[CHUNK_HEADER];
        if (!read(pos, chunk, CHUNK_HEADER)) return Error::Truncated;
        const uint32_t type = be32(chunk);
        const int64_t declared = int64_t(be64(chunk + 4));
        pos += CHUNK_HEADER;
        const uint64_t remaining = total - pos;
        uint64_t chunkSize;
        // A size of -1 is allowed only for data.
        if (declared == -1 && type == CHUNK_DATA) {
            chunkSize = remaining;  // the audio data runs to the end of the file
        } else if (declared < 0) {
            return Error::BadChunk;
        } else {
            chunkSize = uint64_t(declared);
            // Checking against the bytes left keeps pos + chunkSize within total, so the loop
            // always advances without passing the end.
            if (chunkSize > remaining) return Error::Truncated;
        }
        if (type == CHUNK_DESC) {
            if (chunkSize < DESC_SIZE) return Error::BadChunk;
            // Only the first desc is used; later desc chunks need 32 bytes and are then skipped
            // over.
            if (!haveDesc) {
                uint8_t p[DESC_SIZE];
                if (!read(pos, p, DESC_SIZE)) return Error::Truncated;
                StreamDescription& d = out.desc;
                d.sampleRate = beDouble(p);
                d.formatId = be32(p + 8);
                d.formatFlags = be32(p + 12);
                d.bytesPerPacket = be32(p + 16);
                d.framesPerPacket = be32(p + 20);
                d.channelsPerFrame = be32(p + 24);
                d.bitsPerChannel = be32(p + 28);
                haveDesc = true;
            }
        } else if (type == CHUNK_DATA) {
            // The packet count of the data depends on the description, so the description must
            // come first.
            if (!haveDesc) return Error::MissingDescription;
            if (chunkSize < EDIT_COUNT) return Error::BadChunk;
            // Validating here, before the division below, ensures bytesPerPacket is nonzero.
            Error e = checkDescription(out.desc);
            if (e != Error::None) return e;
            out.dataOffset = pos + EDIT_COUNT;
            out.dataByteCount = chunkSize - EDIT_COUNT;
            // Counts whole packets only. For example, 1000 bytes of stereo ima4 (68 per packet)
            // give 14 packets, and the last 48 bytes are never decoded.
            out.packetCount = out.dataByteCount / out.desc.bytesPerPacket;
            return Error::None;
        }
        pos += chunkSize;
    }
    // Reached when the walk ends with no data chunk.
    return haveDesc ? Error::MissingData : Error::MissingDescription;
}

int pcmBitsPerSample(const StreamDescription& d) {
    // Only 8-bit integer lpcm stays 8-bit; ima4, float and 16/24/32-bit integer all decode to
    // 16-bit.
    const bool eight = d.formatId != FORMAT_IMA4 && !(d.formatFlags & LPCM_FLAG_FLOAT) && d.bitsPerChannel == 8;
    return eight ? 8 : 16;
}

uint64_t pcmBytesPerPacket(const Info& info) {
    const StreamDescription& d = info.desc;
    const uint64_t frames = d.formatId == FORMAT_IMA4 ? IMA4_BLOCK_SAMPLES : 1;
    // Stereo ima4 gives 64 * 2 * 2 = 256 PCM bytes per 68-byte packet, while 8-bit stereo lpcm
    // gives 2.
    return frames * d.channelsPerFrame * uint64_t(pcmBitsPerSample(d) / 8);
}

void decodePackets(const uint8_t* data, const StreamDescription& d, uint64_t count, uint8_t* out) {
    const uint64_t channels = d.channelsPerFrame;
    if (d.formatId == FORMAT_IMA4) {
        // One 34-byte block per channel and packet, 64 frames each.
        decompressIMA(count * channels, channels == 2, data, reinterpret_cast<int16_t*>(out));
        return;
    }
    const uint64_t samples = count * channels;
    const uint32_t step = lpcmSampleBytes(d);
    if (pcmBitsPerSample(d) == 8) {
        // Input advances by the file's sample width while output advances by 1 or 2 bytes. Stereo
        // 24-bit lpcm therefore reads 6 bytes per frame and writes 4.
        for (uint64_t i = 0; i < samples; ++i) out[i] = uint8_t(readLpcmSample(data + i * step, d));
    } else {
        int16_t* o = reinterpret_cast<int16_t*>(out);
        for (uint64_t i = 0; i < samples; ++i) o[i] = int16_t(readLpcmSample(data + i * step, d));
    }
}

Error decode(const uint8_t* bytes, size_t size, Pcm& out) {
    // out is cleared first and replaced only after the whole decode succeeds, so a failure never
    // yields a partial sound.
    out = Pcm{};
    Info info;
    Error e = parse(bytes, size, info);
    if (e != Error::None) return e;
    // Packets are checked against the data bytes already.
    const uint64_t outBytes = info.packetCount * pcmBytesPerPacket(info);
    // The cap is checked before anything is allocated.
    if (outBytes > MAX_DECODED_BYTES) return Error::TooLarge;
    Pcm pcm;
    pcm.channels = int(info.desc.channelsPerFrame);
    // The conversion to int drops any fraction, so 22050.5 becomes 22050.
    pcm.sampleRate = int(info.desc.sampleRate);
    pcm.bitsPerSample = pcmBitsPerSample(info.desc);
    pcm.bytes.resize(size_t(outBytes));
    decodePackets(bytes + info.dataOffset, info.desc, info.packetCount, pcm.bytes.data());
    out = std::move(pcm);
    return Error::None;
}

Error readBytes(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    // The callback sizes out to the reported length and returns null only when the resize throws.
    // An empty file still gets a non-null pointer.
    LSys::ReadResult r = LSys::readWhole(path, MAX_FILE_BYTES, [&out](size_t size) -> uint8_t* {
        try {
            out.resize(size);
        } catch (const std::exception&) {
            return nullptr;
        }
        return size ? out.data() : reinterpret_cast<uint8_t*>(&out);
    });
    if (r.status == LSys::ReadStatus::tooLarge) return Error::TooLarge;
    // A read that delivers a length other than the buffer's size counts as unreadable.
    if (r.status != LSys::ReadStatus::ok || r.length != out.size()) return Error::Unreadable;
    return Error::None;
}

Error readFile(const std::string& path, Pcm& out) {
    out = Pcm{};
    std::vector<uint8_t> bytes;
    Error e = readBytes(path, bytes);
    if (e != Error::None) return e;
    return decode(bytes.data(), bytes.size(), out);
}

Error FileStream::open(const std::string& path) {
    // Any file already open is closed first. On a parse error the stream closes again, so info()
    // is zeroed and nothing stays open.
    close();
    const LSys::ReadStatus opened = file_.open(path);
    if (opened != LSys::ReadStatus::ok) return Error::Unreadable;
    const LSys::RandomAccessFile& file = file_;
    const Error e = parse([&file](uint64_t offset, uint8_t* dst, size_t n) { return file.readAt(offset, dst, n); },
                          file_.size(), info_);
    if (e != Error::None) close();
    return e;
}

void FileStream::close() {
    file_.close();
    info_ = Info{};
    encoded_ = std::vector<uint8_t>();
}

bool FileStream::decode(uint64_t first, uint64_t count, uint8_t* out) {
    // Testing count against packetCount - first avoids overflow in first + count; first ==
    // packetCount with count 0 passes.
    if (!file_.isOpen() || first > info_.packetCount || count > info_.packetCount - first) return false;
    // count <= packetCount keeps this within dataByteCount.
    const uint64_t bytes = count * info_.desc.bytesPerPacket;
    try {
        // encoded_ is reused across calls and only grows when needed; a failed allocation returns
        // false.
        encoded_.resize(size_t(bytes));
    } catch (const std::exception&) {
        return false;
    }
    // For example, packets from 10 onward of stereo ima4 start at dataOffset + 680.
    if (!file_.readAt(info_.dataOffset + first * info_.desc.bytesPerPacket, encoded_.data(), size_t(bytes)))
        return false;
    decodePackets(encoded_.data(), info_.desc, count, out);
    return true;
}

}  // namespace caf
