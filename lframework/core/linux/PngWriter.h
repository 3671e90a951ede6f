#pragma once
// A small PNG encoder for screenshots: 8-bit RGBA, no interlacing, every row
// with filter 0, the image data deflated with zlib.

#include <cstdint>
#include <string>
#include <vector>

namespace LF::Linux {

// Encodes width x height RGBA pixels (top row first) into out. False when the
// size is not positive, too large, or compression fails.
bool encodePngRGBA(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out);

// Encodes and writes the picture to path through a temporary file that is
// renamed into place, so a failed write never leaves half a file.
bool writePngFile(const std::string& path, const uint8_t* rgba, int width, int height);

}  // namespace LF::Linux
