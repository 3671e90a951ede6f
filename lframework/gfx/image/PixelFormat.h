#pragma once
// Texel layouts of textures, shared by the picture decoders and the GL
// texture class.

#include <cstdint>

enum class Texture2DPixelFormat : int {
    RGBA8888 = 0,  // R, G, B, A bytes
    RGB565 = 1,    // 16-bit word: red 15-11, green 10-5, blue 4-0
    RGBA4444 = 2,  // 16-bit word: red 15-12, green 11-8, blue 7-4, alpha 3-0
    RGBA5551 = 3,  // 16-bit word: red 15-11, green 10-6, blue 5-1, alpha bit 0
    SINGLE8 = 4,   // one byte, never uploaded
    PVRTC2 = 5,    // PVRTC, 2 bits per texel
    PVRTC4 = 6,    // PVRTC, 4 bits per texel
    L8 = 7,        // luminance byte
    LA88 = 8,      // luminance byte, alpha byte
    DXT1 = 9,      // S3TC DXT1
    DXT3 = 10,     // S3TC DXT3
    DXT5 = 11,     // S3TC DXT5
};

namespace LImage {

// Bits per texel of a pixel format; 32 for a value outside 0-11.
int bitsPerTexel(Texture2DPixelFormat format);
inline int bitsPerTexel(int format) { return bitsPerTexel(static_cast<Texture2DPixelFormat>(format)); }

// Limits applied to every decoded picture before anything is allocated.
constexpr uint32_t kMaxDimension = 16384;
constexpr uint64_t kMaxPixelBytes = uint64_t(256) << 20;

}  // namespace LImage
