// IMA ADPCM decoding with the standard step-size and index-adjust tables.

#include "media/Ima4.h"

namespace {

const int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

void decompressIMAPacket(const uint8_t* block, int16_t* output, int stride) {
    // Header: upper 9 bits are the predictor's upper bits, low 7 the index.
    const int header = (int(block[0]) << 8) | int(block[1]);
    int predictor = int(int16_t(uint16_t(header & 0xFF80)));
    int index = header & 0x7F;
    for (size_t i = 0; i < IMA4_BLOCK_SAMPLES; ++i) {
        const uint8_t byte = block[2 + i / 2];
        const int code = (i & 1) ? (byte >> 4) : (byte & 0x0F);
        if (index < 0) index = 0;
        if (index > 88) index = 88;
        const int step = kStepTable[index];
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        if (code & 8) diff = -diff;
        predictor += diff;
        if (predictor > 32767) predictor = 32767;
        if (predictor < -32768) predictor = -32768;
        output[i * size_t(stride)] = int16_t(predictor);
        index += kIndexTable[code];
    }
}

void decompressIMA(uint64_t blockCount, bool twoChannels, const uint8_t* data, int16_t* output) {
    if (!twoChannels) {
        for (uint64_t b = 0; b < blockCount; ++b)
            decompressIMAPacket(data + b * IMA4_BLOCK_BYTES, output + b * IMA4_BLOCK_SAMPLES, 1);
        return;
    }
    for (uint64_t pair = 0; 2 * pair + 1 < blockCount; ++pair) {
        const uint8_t* left = data + 2 * pair * IMA4_BLOCK_BYTES;
        int16_t* out = output + 2 * pair * IMA4_BLOCK_SAMPLES;
        decompressIMAPacket(left, out, 2);
        decompressIMAPacket(left + IMA4_BLOCK_BYTES, out + 1, 2);
    }
}
