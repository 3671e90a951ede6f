#pragma once
// Shared glyph atlas pages.
//
// FontTexture2D: one page, a two-channel texture (luminance-alpha) with its
// CPU copy: byte 0 of a texel is glyph coverage, byte 1 shadow coverage. A
// shader sees the glyph in red, green and blue and the shadow in alpha.
// Glyph regions are packed by an Atlas with a one-texel empty border each;
// region i is quad i of the texture (logic units, offset set by the
// factory). The page's texture object is made once at the page's full
// size; later changes to the CPU copy are uploaded at the next bind as the
// rectangles of the glyphs that changed. After a loss of the graphics
// context the whole copy is uploaded again.
//
// FontTextureFactory: the process-wide list of pages and the texture scale
// (texels per logic unit). addGlyph finds room on an existing page (newest
// first) or opens a new page. Pages live while some user (a font adapter's
// charmap) retains them and leave the list when they die.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Texture2D.h"
#include "visual/fonts/Atlas.h"

class FontTextureFactory;

class FontTexture2D : public Texture2D {
public:
    const char* className() const override { return "FontTexture2D"; }

    // Null (to be released) for sizes below 1 or above 4096.
    FontTexture2D* initWithSize(int width, int height);
    using LObject::init;

    // Reserves (w + 2) x (h + 2) texels and keeps the w x h block inside;
    // the new quad index, or -1 when the page has no room.
    int addRegion(int w, int h);
    // Address of the region's top-left texel in the CPU copy; null for an
    // unknown quad.
    uint8_t* getRegionPointer(int quad);
    // Copies h rows of w bytes (rows pitch bytes apart) into channel 0 or 1
    // of the texels from (region.x + x, region.y + y), each byte times the
    // intensity when it is below 1. Nothing for a negative quad, x or y;
    // the copy is clipped to the region. Marks the page changed.
    void blitToRegion(int quad, int x, int y, int w, int h, const void* pixels, unsigned long pitch, int channel,
                      float intensity);
    // Marks the whole CPU copy changed (uploaded before the next draw).
    void markChanged() { markWholeChanged(); }
    // Marks the texels of a region changed: the next upload sends that
    // rectangle only.
    void markRegionChanged(int quad);
    // Uploads the CPU copy again after a context loss.
    void rebind() override;
    void dealloc() override;

    Atlas::Region regionAt(int quad) const;
    int regionCount() const { return int(regions_.size()); }
    int texelWidth() const { return texWidth_; }
    int texelHeight() const { return texHeight_; }
    // Byte channel (0 glyph, 1 shadow) of texel (x, y) of the page; 0
    // outside.
    uint8_t texel(int x, int y, int channel) const;
    const uint8_t* cpuPixels() const { return cpu_.get(); }
    Atlas* getAtlas() const { return atlas_.get(); }

private:
    std::unique_ptr<uint8_t[]> cpu_;  // texWidth_ x texHeight_ x 2 bytes
    utility::shared<Atlas> atlas_;
    std::vector<Atlas::Region> regions_;
    int texWidth_;
    int texHeight_;
};

class FontTextureFactory : public LObject {
public:
    // Quad index and page of an added glyph.
    struct GlyphSlot {
        FontTexture2D* texture;  // null when quad is -1
        int quad;
    };

    const char* className() const override { return "FontTextureFactory"; }

    // The process-wide factory, made on first use (side 512, doubled when
    // the texture scale is 2 or more).
    static FontTextureFactory* instance();
    // Scale = PHYSICAL_SCREEN.x / FULL_SCREEN.x (1 when not set up).
    LObject* init() override;

    // Room for a glyph of width x height texels; the quad's draw offset
    // becomes (offsetX, offsetY) / scale. The page is returned retained and
    // autoreleased. A glyph larger than a page gets quad -1 and no page.
    GlyphSlot addGlyph(int offsetX, int offsetY, int width, int height);
    // Removes a page from the list (called by the page when it dies).
    void removeTexture(FontTexture2D* texture);

    float getScale() const { return scale_; }
    int getSide() const { return side_; }
    const std::vector<FontTexture2D*>& pages() const { return pages_; }

    // Tests: a new scale and side for pages opened from now on.
    void setScaleAndSide(float scale, int side);

private:
    std::vector<FontTexture2D*> pages_;  // not owning
    int side_;
    float scale_;
};
