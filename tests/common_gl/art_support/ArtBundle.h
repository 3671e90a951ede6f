#pragma once
// Reading the game's art back from the bundle for tests and for the review
// pictures: an atlas entry decoded from its raw container with its quad
// rectangles from the catalogue, the list of element trees, and small
// picture helpers.

#include <cstdint>
#include <string>
#include <vector>

#include "resources/ResTable.h"
#include "gfx/image/PictureDecoder.h"

namespace lfart {

struct Rect {
    int x, y, w, h;
};

// Points LF_BUNDLE_DIR (read by the resource manager) at the bundle this
// build made, unless it is set already.
void useBuiltBundle();
// The bundle folder the art is read from.
std::string bundleDir();

// "<set name> (<file>)" of an entry, for messages.
std::string entryName(int resource, int entry);

class Atlas {
public:
    // Decodes entry `entry` of atlas resource `resource` from the bundle
    // (LF_BUNDLE_DIR); false with the reason when it cannot.
    bool load(int resource, int entry, std::string* error);
    const ImageInfo* info() const { return info_; }
    int width() const { return picture_.imageWidth; }
    int height() const { return picture_.imageHeight; }
    // The quad's rectangle in texels (rounded outwards to whole texels).
    Rect quad(int index) const;
    int channel(int x, int y, int c) const { return picture_.pixels[(size_t(y) * picture_.width + x) * 4 + c]; }
    int alpha(int x, int y) const { return channel(x, y, 3); }
    // The atlas as straight (not premultiplied) RGBA rows, top first.
    std::vector<uint8_t> straightRgba() const;

private:
    const ImageInfo* info_ = nullptr;
    LImage::Picture picture_;
};

struct TreeInfo {
    int resource;
    const char* name;
    int timelines;
    unsigned loopedMask;  // bit i: the game loops timeline i
    bool looped(int i) const { return (loopedMask >> i) & 1u; }
};
const std::vector<TreeInfo>& trees();

// Pixels of an opaque-black-cleared RGBA frame that something was drawn on.
int coveredPixels(const std::vector<uint8_t>& rgba);

}  // namespace lfart
