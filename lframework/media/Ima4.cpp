// IMA ADPCM decoding (the code itself is in media/Ima4Codec.h).

#include "media/Ima4.h"

// A block is a 2-byte header followed by 32 bytes holding 64 4-bit codes, with the low nibble
// first.
void decompressIMAPacket(const uint8_t* block, int16_t* output, int stride) {
    // Header: upper 9 bits are the predictor's upper bits, low 7 the index.
    const int header = (int(block[0]) << 8) | int(block[1]);
    // Masking off the low 7 bits and reading the result as int16 sign-extends it. Header 0x0105
    // gives predictor 256 and index 5; header 0xFF85 gives -128 and 5.
    int predictor = int(int16_t(uint16_t(header & 0xFF80)));
    int index = header & 0x7F;
    for (size_t i = 0; i < IMA4_BLOCK_SAMPLES; ++i) {
        const uint8_t byte = block[2 + i / 2];
        const int code = (i & 1) ? (byte >> 4) : (byte & 0x0F);
        // The index is clamped before each table lookup because the header can give up to 127 and
        // each code moves it by -1 to +8.
        if (index < 0) index = 0;
        if (index > 88) index = 88;
        predictor = ima4NextPredictor(predictor, index, code);
        output[i * size_t(stride)] = int16_t(predictor);
        index += IMA4_INDEX_TABLE[code];
    }
}

void decompressIMA(uint64_t blockCount, bool twoChannels, const uint8_t* data, int16_t* output) {
    if (!twoChannels) {
        for (uint64_t b = 0; b < blockCount; ++b)
            decompressIMAPacket(data + b * IMA4_BLOCK_BYTES, output + b * IMA4_BLOCK_SAMPLES, 1);
        return;
    }
    // The left block fills even output positions and the right block fills odd ones.
    for (uint64_t pair = 0; 2 * pair + 1 < blockCount; ++pair) {
        const uint8_t* left = data + 2 * pair * IMA4_BLOCK_BYTES;
        int16_t* out = output + 2 * pair * IMA4_BLOCK_SAMPLES;
        decompressIMAPacket(left, out, 2);
        decompressIMAPacket(left + IMA4_BLOCK_BYTES, out + 1, 2);
    }
}
