#pragma once
// Atlas pictures: every quad's SVG template filled with its parameters,
// rendered with librsvg at the entry's pixel size, placed at its packed
// rectangle, and written premultiplied RGBA in the raw texture container.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Pack.h"

namespace assetc {

// Premultiplied RGBA texels, rows top first, and the format they are
// stored in.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    TexelFormat format = TexelFormat::Rgba8888;
};

// The SVG text of a quad: the template with ${name} replaced by the quad's
// parameters and by its size (${w}, ${h}). A placeholder without a value
// is an error naming the template's line and the quad's.
std::string fillTemplate(const std::string& templatePath, const std::string& text, const Quad& quad,
                         const std::string& artPath);

// Renders every quad of the atlas into a picture of W x H texels at the
// given rectangles. templatesUsed receives the template files read. An
// atlas stored without alpha needs every texel of every quad opaque: a
// quad with a texel that is not is an error naming its line.
Picture renderAtlas(const std::string& assetsDir, const ArtFile& art, const std::vector<Rect>& rects, int W, int H,
                    std::set<std::string>& templatesUsed);

// The texels as stored: RGBA bytes, or for RGB 565 one little-endian
// 16-bit word a texel (red 15-11, green 10-5, blue 4-0), reduced from 8
// bits a channel with a 4 x 4 ordered dither so that smooth gradients do
// not turn into bands (each channel's mean over a flat area keeps its
// value).
std::vector<uint8_t> storedTexels(const Picture& p);
// What a stored picture looks like as RGBA again (the RGB 565 texels
// widened), for the contact sheets.
Picture asStored(const Picture& p);

// The raw container: magic 0xBD 0x07, width, height (16-bit), format code
// (0 RGBA 8888, 1 RGB 565), unpacked and packed sizes (32-bit,
// little-endian), then one zlib stream of the stored texels.
std::string encodeRaw(const Picture& p);

// A PNG contact sheet: the atlas over a checkerboard with every quad
// outlined and labelled with its index and name.
void writeContactSheet(const std::string& path, const Picture& p, const ArtFile& art,
                       const std::vector<Rect>& rects);

}  // namespace assetc
