// CAF reader and IMA4 decoder: known blocks, sines encoded by the test's own
// encoder, linear PCM layouts, and malformed files refused cleanly.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "CafBuilder.h"
#include "media/CafFile.h"
#include "media/Ima4.h"
#include "support/TestDirs.h"

namespace {


caf::Error decodeString(const std::string& file, caf::Pcm& pcm) {
    return caf::decode(reinterpret_cast<const uint8_t*>(file.data()), file.size(), pcm);
}

const int16_t* samplesOf(const caf::Pcm& pcm) { return reinterpret_cast<const int16_t*>(pcm.bytes.data()); }

TEST(Ima4Test, KnownBlockDecodesStepByStep) {
    // Predictor 0, index 0; codes 7 (low nibble first), then 0xF (negative).
    uint8_t block[34] = {};
    block[2] = 0x77;  // samples 0 and 1: code 7
    block[3] = 0x07;  // sample 2: code 7, sample 3: code 0
    block[4] = 0x0F;  // sample 4: code 15, sample 5: code 0
    int16_t out[64];
    decompressIMAPacket(block, out, 1);
    // index 0 (step 7): 0 + 7 + 3 + 1 = 11; index 8 (step 16): 2+16+8+4 = 30;
    // index 16 (step 34): 4+34+17+8 = 63; index 24 (step 73): code 0 adds
    // 73>>3 = 9; index 23 (step 66): code 15 subtracts 8+66+33+16 = 123;
    // index 31 (step 143): code 0 adds 17.
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[1], 41);
    EXPECT_EQ(out[2], 104);
    EXPECT_EQ(out[3], 113);
    EXPECT_EQ(out[4], -10);
    EXPECT_EQ(out[5], 7);
}

TEST(Ima4Test, HeaderGivesPredictorTopBitsAndIndex) {
    // All codes 0: the first sample is the predictor plus step >> 3.
    struct Case {
        uint8_t hi, lo;
        int first;
    } cases[] = {
        {0x80, 0x00, -32768},             // predictor -32768, index 0 (step 7)
        {0xFF, 0x80, -128},               // predictor -128, index 0
        {0x12, 0xB4, 0x1280 + (1060 >> 3)},  // low 7 bits cleared; index 52 (step 1060)
        {0x7F, 0xFF, 32767},              // index 127 used as 88 (step 32767), clamped
    };
    for (const Case& c : cases) {
        uint8_t block[34] = {};
        block[0] = c.hi;
        block[1] = c.lo;
        int16_t out[64];
        decompressIMAPacket(block, out, 1);
        EXPECT_EQ(out[0], c.first) << int(c.hi) << " " << int(c.lo);
    }
}

TEST(Ima4Test, StereoBlocksInterleaveLeftThenRight) {
    uint8_t blocks[68] = {};
    blocks[2] = 0x07;              // left first sample: +11
    blocks[34 + 2] = 0x0F;         // right first sample: -11
    int16_t out[128];
    std::memset(out, 0x55, sizeof out);
    decompressIMA(2, true, blocks, out);
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[1], -11);
    // An odd block count decodes whole pairs only and writes nothing more.
    int16_t guard[3 * 64];
    for (auto& v : guard) v = 1234;
    uint8_t three[3 * 34] = {};
    decompressIMA(3, true, three, guard);
    EXPECT_EQ(guard[127], 0);
    EXPECT_EQ(guard[128], 1234);
}

struct SineCase {
    const char* name;
    int channels;
    size_t frames;
};

TEST(CafFileTest, Ima4SineRoundTripsWithinAdpcmError) {
    const SineCase cases[] = {{"mono", 1, 64 * 40}, {"stereo", 2, 64 * 32}, {"mono partial packet", 1, 64 * 5 + 17}};
    for (const SineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = lftest::sine(c.frames, c.channels, 440.0, 22050.0, 12000.0);
        std::vector<int16_t> expected;
        const auto packets = lftest::encodeIma4(input, c.channels, &expected);
        const std::string file = lftest::cafFile(lftest::imaDesc(c.channels, 22050.0), packets, false, true);
        caf::Pcm pcm;
        ASSERT_EQ(decodeString(file, pcm), caf::Error::None);
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.bitsPerSample, 16);
        EXPECT_EQ(pcm.sampleRate, 22050);
        const size_t packetCount = (c.frames + 63) / 64;
        ASSERT_EQ(pcm.frames(), packetCount * 64);
        const int16_t* s = samplesOf(pcm);
        // Exactly what the encoder's own reconstruction holds...
        for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(s[i], expected[i]) << "sample " << i;
        // ...and close to the sine: the error stays within ADPCM bounds.
        double errSq = 0, sigSq = 0;
        int maxErr = 0;
        // Measured after the first block, where the step size has adapted.
        for (size_t i = 64 * size_t(c.channels); i < input.size(); ++i) {
            const int e = std::abs(int(s[i]) - int(input[i]));
            maxErr = std::max(maxErr, e);
            errSq += double(e) * e;
            sigSq += double(input[i]) * input[i];
        }
        EXPECT_LT(maxErr, 1500);
        EXPECT_GT(10.0 * std::log10(sigSq / errSq), 25.0) << "SNR too low, max error " << maxErr;
    }
}

TEST(CafFileTest, LinearPcmLayoutsDecodeToMixerSamples) {
    const std::vector<int16_t> ref = {0, 1000, -1000, 32767, -32768, 258};
    caf::Pcm pcm;

    // Big-endian 16-bit, data size unknown (runs to the end).
    ASSERT_EQ(decodeString(lftest::cafFile(lftest::lpcmDesc(1, 16, 8000, false), lftest::bigEndian16(ref), true), pcm),
              caf::Error::None);
    ASSERT_EQ(pcm.bytes.size(), ref.size() * 2);
    EXPECT_EQ(0, std::memcmp(samplesOf(pcm), ref.data(), pcm.bytes.size()));
    EXPECT_EQ(pcm.sampleRate, 8000);

    // Little-endian 16-bit stereo.
    ASSERT_EQ(decodeString(lftest::cafFile(lftest::lpcmDesc(2, 16, 44100.7, true), lftest::littleEndian16(ref)), pcm),
              caf::Error::None);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.frames(), 3u);
    EXPECT_EQ(pcm.sampleRate, 44100);  // truncated
    EXPECT_EQ(0, std::memcmp(samplesOf(pcm), ref.data(), pcm.bytes.size()));

    // Signed 8-bit becomes unsigned for the mixer.
    ASSERT_EQ(decodeString(lftest::cafFile(lftest::lpcmDesc(1, 8, 8000, false), {0x00, 0x7F, 0x80, 0xFF}), pcm),
              caf::Error::None);
    EXPECT_EQ(pcm.bitsPerSample, 8);
    EXPECT_EQ(pcm.bytes, (std::vector<uint8_t>{128, 255, 0, 127}));

    // 24-bit big-endian keeps its top 16 bits.
    ASSERT_EQ(decodeString(lftest::cafFile(lftest::lpcmDesc(1, 24, 8000, false), {0x12, 0x34, 0x56, 0xFF, 0xFF, 0x00}),
                           pcm),
              caf::Error::None);
    ASSERT_EQ(pcm.frames(), 2u);
    EXPECT_EQ(samplesOf(pcm)[0], 0x1234);
    EXPECT_EQ(samplesOf(pcm)[1], -1);

    // 32-bit float little-endian, clipped to the 16-bit range.
    const float floats[] = {0.5f, -1.0f, 2.0f, NAN};
    std::vector<uint8_t> fb(sizeof floats);
    std::memcpy(fb.data(), floats, sizeof floats);
    ASSERT_EQ(decodeString(lftest::cafFile(lftest::lpcmDesc(1, 32, 8000, true, true), fb), pcm), caf::Error::None);
    ASSERT_EQ(pcm.frames(), 4u);
    EXPECT_EQ(samplesOf(pcm)[0], 16384);
    EXPECT_EQ(samplesOf(pcm)[1], -32767);
    EXPECT_EQ(samplesOf(pcm)[2], 32767);
    EXPECT_EQ(samplesOf(pcm)[3], 0);
}

// Music is decoded a stretch at a time as it plays: stretches of any length
// laid end to end give what decoding the whole file gives, in every layout.
TEST(CafFileTest, StretchesDecodeAsTheWholeDoes) {
    const std::vector<int16_t> mono = lftest::sine(64 * 9, 1, 440, 8000, 12000);
    const std::vector<int16_t> stereo = lftest::sine(64 * 9, 2, 330, 8000, 12000);
    std::vector<uint8_t> eight;
    for (int16_t v : mono) eight.push_back(uint8_t(v >> 8));
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"ima4 mono", lftest::cafFile(lftest::imaDesc(1, 8000), lftest::encodeIma4(mono, 1))},
        {"ima4 stereo", lftest::cafFile(lftest::imaDesc(2, 8000), lftest::encodeIma4(stereo, 2))},
        {"lpcm 16 stereo", lftest::cafFile(lftest::lpcmDesc(2, 16, 8000, false), lftest::bigEndian16(stereo))},
        {"lpcm 8 mono", lftest::cafFile(lftest::lpcmDesc(1, 8, 8000, false), eight)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.file.data());
        caf::Pcm whole;
        ASSERT_EQ(caf::decode(bytes, c.file.size(), whole), caf::Error::None);
        caf::Info info;
        ASSERT_EQ(caf::parse(bytes, c.file.size(), info), caf::Error::None);
        const uint64_t packetBytes = caf::pcmBytesPerPacket(info);
        EXPECT_EQ(caf::pcmBitsPerSample(info.desc), whole.bitsPerSample);
        ASSERT_EQ(info.packetCount * packetBytes, whole.bytes.size());
        for (uint64_t stretch : {uint64_t(1), uint64_t(2), uint64_t(4), info.packetCount}) {
            std::vector<uint8_t> pieces(whole.bytes.size(), 0xAB);
            for (uint64_t first = 0; first < info.packetCount; first += stretch) {
                const uint64_t count = std::min(stretch, info.packetCount - first);
                caf::decodePackets(bytes + info.dataOffset + first * info.desc.bytesPerPacket, info.desc, count,
                                   pieces.data() + first * packetBytes);
            }
            EXPECT_EQ(pieces, whole.bytes) << "stretches of " << stretch << " packets";
        }
    }
}

// A file kept open and read a stretch at a time gives what decoding it
// whole in memory gives, in every layout and with a data chunk of unknown
// size; what it can no longer read (the file shrank) is refused, not
// decoded from stale or missing bytes.
TEST(CafFileTest, AFileStreamReadsStretchesAsTheWholeDecodes) {
    const std::string dir = lftest::makeTempDir("cafstream");
    const std::vector<int16_t> mono = lftest::sine(64 * 9, 1, 440, 8000, 12000);
    const std::vector<int16_t> stereo = lftest::sine(64 * 9, 2, 330, 8000, 12000);
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"ima4 stereo", lftest::cafFile(lftest::imaDesc(2, 8000), lftest::encodeIma4(stereo, 2))},
        {"ima4 mono, size unknown, info chunk",
         lftest::cafFile(lftest::imaDesc(1, 8000), lftest::encodeIma4(mono, 1), true, true)},
        {"lpcm 16 little-endian mono",
         lftest::cafFile(lftest::lpcmDesc(1, 16, 8000, true), lftest::littleEndian16(mono))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/sound.caf";
        lftest::writeFile(path, c.file);
        caf::Pcm whole;
        ASSERT_EQ(decodeString(c.file, whole), caf::Error::None);
        caf::Info parsed;
        ASSERT_EQ(caf::parse(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), parsed), caf::Error::None);

        caf::FileStream stream;
        ASSERT_EQ(stream.open(path), caf::Error::None);
        const caf::Info& info = stream.info();
        EXPECT_EQ(info.dataOffset, parsed.dataOffset);
        EXPECT_EQ(info.packetCount, parsed.packetCount);
        const uint64_t packetBytes = caf::pcmBytesPerPacket(info);
        for (uint64_t stretch : {uint64_t(1), uint64_t(4), info.packetCount}) {
            std::vector<uint8_t> pieces(whole.bytes.size(), 0xAB);
            for (uint64_t first = 0; first < info.packetCount; first += stretch) {
                const uint64_t count = std::min(stretch, info.packetCount - first);
                ASSERT_TRUE(stream.decode(first, count, pieces.data() + first * packetBytes));
            }
            EXPECT_EQ(pieces, whole.bytes) << "stretches of " << stretch << " packets";
        }
        std::vector<uint8_t> out(size_t((info.packetCount + 1) * packetBytes));
        EXPECT_FALSE(stream.decode(info.packetCount, 1, out.data())) << "past the last packet";
        EXPECT_FALSE(stream.decode(1, info.packetCount, out.data())) << "running past the last packet";

        // The file shrinks to its first two packets while open.
        ASSERT_EQ(::truncate(path.c_str(), off_t(info.dataOffset + 2 * info.desc.bytesPerPacket)), 0);
        EXPECT_TRUE(stream.decode(0, 2, out.data()));
        EXPECT_FALSE(stream.decode(1, 2, out.data()));
        EXPECT_FALSE(stream.decode(info.packetCount - 1, 1, out.data()));
    }
    caf::FileStream stream;
    EXPECT_EQ(stream.open(dir + "/missing.caf"), caf::Error::Unreadable);
    EXPECT_EQ(stream.open(dir), caf::Error::Unreadable);  // a folder
    lftest::writeFile(dir + "/broken.caf", "this is not a sound");
    EXPECT_NE(stream.open(dir + "/broken.caf"), caf::Error::None);
    std::vector<uint8_t> out(256);
    EXPECT_FALSE(stream.decode(0, 1, out.data())) << "nothing open after a failed open";
}

TEST(CafFileTest, MalformedFilesAreRefused) {
    const auto packets = lftest::encodeIma4(lftest::sine(128, 1, 440, 22050, 8000), 1);
    const std::string good = lftest::cafFile(lftest::imaDesc(1, 22050), packets);
    auto patched = [&](size_t at, std::string bytes) {
        std::string f = good;
        f.replace(at, bytes.size(), bytes);
        return f;
    };
    // Offsets: header 0-7, desc chunk header 8-19, desc body 20-51
    // (rate 20, format 28, flags 32, bytes/packet 36, frames/packet 40,
    // channels 44, bits 48), data chunk header 52-63, edit count 64.
    const std::string huge("\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    const std::string minus2("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 8);
    struct Case {
        const char* name;
        std::string file;
        caf::Error expected;
    } cases[] = {
        {"empty", "", caf::Error::NotCaf},
        {"wrong magic", patched(0, "RIFF"), caf::Error::NotCaf},
        {"version 2", patched(4, std::string("\x00\x02", 2)), caf::Error::UnsupportedVersion},
        {"desc size beyond end", patched(12, huge), caf::Error::Truncated},
        {"negative desc size", patched(12, minus2), caf::Error::BadChunk},
        {"short desc", patched(12, std::string("\0\0\0\0\0\0\0\x10", 8)), caf::Error::BadChunk},
        {"data size beyond end", patched(56, huge), caf::Error::Truncated},
        {"data without edit count", patched(56, std::string("\0\0\0\0\0\0\0\x02", 8)), caf::Error::BadChunk},
        {"no desc before data", patched(8, "free"), caf::Error::MissingDescription},
        {"no data", good.substr(0, 52), caf::Error::MissingData},
        {"unknown encoding", patched(28, "aac "), caf::Error::UnsupportedFormat},
        {"six channels", patched(36, std::string("\0\0\0\xCC\0\0\0\x40\0\0\0\x06", 12)), caf::Error::UnsupportedFormat},
        {"zero channels", patched(44, std::string("\0\0\0\0", 4)), caf::Error::BadDescription},
        {"ima4 packet size", patched(36, std::string("\0\0\0\x22\0\0\0\x20", 8)), caf::Error::BadDescription},
        {"zero rate", patched(20, std::string(8, '\0')), caf::Error::BadDescription},
        {"NaN rate", patched(20, std::string("\x7F\xF8\0\0\0\0\0\0", 8)), caf::Error::BadDescription},
        {"chunk header cut", good + "ab", caf::Error::None},  // data chunk comes first and is complete
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caf::Pcm pcm;
        pcm.channels = 9;
        EXPECT_EQ(decodeString(c.file, pcm), c.expected) << caf::errorText(decodeString(c.file, pcm));
        if (c.expected != caf::Error::None) {
            EXPECT_TRUE(pcm.bytes.empty());
            EXPECT_EQ(pcm.channels, 0);
        }
    }
}

TEST(CafFileTest, EveryTruncationIsRefusedOrShorter) {
    const auto packets = lftest::encodeIma4(lftest::sine(64 * 3, 2, 440, 22050, 8000), 2);
    for (bool unknown : {false, true}) {
        const std::string full = lftest::cafFile(lftest::imaDesc(2, 22050), packets, unknown, true);
        for (size_t n = 0; n < full.size(); ++n) {
            caf::Pcm pcm;
            const caf::Error e = decodeString(full.substr(0, n), pcm);
            if (e == caf::Error::None) {
                // Only a data chunk running to the end may be cut: whole
                // packets that remain decode, nothing more.
                ASSERT_TRUE(unknown) << n;
                const size_t dataStart = full.size() - packets.size();
                ASSERT_EQ(pcm.frames(), n >= dataStart ? (n - dataStart) / 68 * 64 : 0) << n;
            } else {
                ASSERT_TRUE(pcm.bytes.empty());
            }
        }
    }
}

TEST(CafFileTest, MutatedFilesNeverOverrun) {
    // Random byte changes in a small file: every result is an error or a
    // sound whose size matches its description.
    const auto packets = lftest::encodeIma4(lftest::sine(64 * 2, 1, 440, 22050, 8000), 1);
    const std::string base = lftest::cafFile(lftest::imaDesc(1, 22050), packets, false, true);
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string f = base;
        const int edits = 1 + int(rng() % 4);
        for (int k = 0; k < edits; ++k) f[rng() % f.size()] = char(rng() & 0xFF);
        caf::Pcm pcm;
        if (decodeString(f, pcm) == caf::Error::None) {
            ASSERT_TRUE(pcm.channels == 1 || pcm.channels == 2);
            ASSERT_TRUE(pcm.bitsPerSample == 8 || pcm.bitsPerSample == 16);
            ASSERT_LE(pcm.bytes.size(), caf::MAX_DECODED_BYTES);
        }
    }
}

TEST(CafFileTest, FilesAreReadWithTheirSizeBounded) {
    const std::string dir = lftest::makeTempDir("caf");
    const auto packets = lftest::encodeIma4(lftest::sine(64, 1, 440, 22050, 8000), 1);
    lftest::writeFile(dir + "/ok.caf", lftest::cafFile(lftest::imaDesc(1, 22050), packets));
    caf::Pcm pcm;
    EXPECT_EQ(caf::readFile(dir + "/ok.caf", pcm), caf::Error::None);
    EXPECT_EQ(pcm.frames(), 64u);
    EXPECT_EQ(caf::readFile(dir + "/missing.caf", pcm), caf::Error::Unreadable);
    EXPECT_EQ(caf::readFile(dir, pcm), caf::Error::Unreadable);  // a folder

    // A sparse file over the cap is refused before anything is read.
    const std::string big = dir + "/big.caf";
    int fd = ::open(big.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(caf::MAX_FILE_BYTES + 1)), 0);
    ::close(fd);
    EXPECT_EQ(caf::readFile(big, pcm), caf::Error::TooLarge);
    EXPECT_TRUE(pcm.bytes.empty());
}

}  // namespace
