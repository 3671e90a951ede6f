#pragma once
// The IMA ADPCM ("ima4") code itself, shared by the sound reader
// (media/Ima4.cpp) and the sound builder's encoder (tools/sndc), so that
// what the builder writes is decoded exactly as it predicted. Header only:
// the builder is a host tool and links no framework library.

#include <cstddef>
#include <cstdint>

// Bytes of one channel block and samples it gives.
constexpr size_t IMA4_BLOCK_BYTES = 34;
constexpr size_t IMA4_BLOCK_SAMPLES = 64;

// Step sizes by step index (0..88).
inline constexpr int IMA4_STEP_TABLE[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Change of the step index after each 4-bit code.
inline constexpr int IMA4_INDEX_TABLE[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The next predictor after a 4-bit code at a step index (0..88), held to
// the 16-bit range.
inline int ima4NextPredictor(int predictor, int index, int code) {
    const int step = IMA4_STEP_TABLE[index];
    int diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    if (code & 8) diff = -diff;
    predictor += diff;
    if (predictor > 32767) predictor = 32767;
    if (predictor < -32768) predictor = -32768;
    return predictor;
}
