// Glyph atlas pages and their factory. The page is a Texture2D over a CPU
// copy it owns and lends to the texture; the texture uploads it (through
// the renderer) whenever it is marked changed.

#include "visual/fonts/FontTexture2D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "gfx/ScreenSizeMgr.h"

namespace {
constexpr int kMaxPageSide = 4096;
}

FontTexture2D* FontTexture2D::initWithSize(int w, int h) {
    if (w < 1 || h < 1 || w > kMaxPageSide || h > kMaxPageSide) return nullptr;
    // The texture pads to even sizes and uploads the padded size, so the
    // copy has that size.
    texWidth_ = (w + 1) & ~1;
    texHeight_ = (h + 1) & ~1;
    cpu_.reset(new (std::nothrow) uint8_t[size_t(texWidth_) * size_t(texHeight_) * 2]());
    if (!cpu_) return nullptr;
    atlas_.adopt(new Atlas);
    if (!atlas_->initWithSize(texWidth_, texHeight_)) return nullptr;
    if (!Texture2D::initWithData(cpu_.get(), Texture2DPixelFormat::LA88, unsigned(texWidth_), unsigned(texHeight_), false,
                                 false))
        return nullptr;
    // Glyphs are drawn at fractional scales: linear filtering.
    minFilter = magFilter = kLinear;
    return this;
}

int FontTexture2D::addRegion(int w, int h) {
    if (!atlas_ || w < 0 || h < 0 || w > texWidth_ || h > texHeight_) return -1;
    const Atlas::Region r = atlas_->addRegion(w + 2, h + 2);
    if (r.width < 1 || r.height < 1) return -1;
    const int index = int(regions_.size());
    if (index >= quadsCapacity) setQuadsCapacity(quadsCapacity == 0 ? 128 : quadsCapacity * 2);
    if (index >= quadsCapacity) return -1;
    const Atlas::Region inner{r.x + 1, r.y + 1, w, h};
    regions_.push_back(inner);
    const float sx = scaleX != 0.0f ? scaleX : 1.0f;
    const float sy = scaleY != 0.0f ? scaleY : 1.0f;
    Rectangle q{float(inner.x) / sx, float(inner.y) / sy, float(w) / sx, float(h) / sy};
    setQuadAt(&q, false, index);
    return index;
}

Atlas::Region FontTexture2D::regionAt(int quad) const {
    if (quad < 0 || quad >= int(regions_.size())) return Atlas::Region{0, 0, 0, 0};
    return regions_[size_t(quad)];
}

uint8_t* FontTexture2D::getRegionPointer(int quad) {
    if (!cpu_ || quad < 0 || quad >= int(regions_.size())) return nullptr;
    const Atlas::Region& r = regions_[size_t(quad)];
    return cpu_.get() + (size_t(r.y) * size_t(texWidth_) + size_t(r.x)) * 2;
}

void FontTexture2D::blitToRegion(int quad, int x, int y, int w, int h, const void* pixels, unsigned long pitch,
                                 int channel, float intensity) {
    if (quad < 0 || x < 0 || y < 0 || quad >= int(regions_.size()) || !pixels || !cpu_) return;
    if (channel != 0 && channel != 1) return;
    const Atlas::Region& r = regions_[size_t(quad)];
    // Never outside the region: the rest of the page belongs to other glyphs.
    w = std::min(w, r.width - x);
    h = std::min(h, r.height - y);
    if (w <= 0 || h <= 0) return;
    const uint8_t* src = static_cast<const uint8_t*>(pixels);
    const bool scale = intensity < 1.0f;
    for (int row = 0; row < h; ++row) {
        const uint8_t* in = src + size_t(row) * pitch;
        uint8_t* out = cpu_.get() + (size_t(r.y + y + row) * size_t(texWidth_) + size_t(r.x + x)) * 2 + size_t(channel);
        for (int col = 0; col < w; ++col) {
            const uint8_t v = in[col];
            out[size_t(col) * 2] = scale ? uint8_t(float(v) * std::max(intensity, 0.0f)) : v;
        }
    }
    markRectChanged(r.x + x, r.y + y, w, h);
}

void FontTexture2D::markRegionChanged(int quad) {
    if (quad < 0 || quad >= int(regions_.size())) return;
    const Atlas::Region& r = regions_[size_t(quad)];
    markRectChanged(r.x, r.y, r.width, r.height);
}

uint8_t FontTexture2D::texel(int x, int y, int channel) const {
    if (!cpu_ || x < 0 || y < 0 || x >= texWidth_ || y >= texHeight_ || (channel != 0 && channel != 1)) return 0;
    return cpu_[(size_t(y) * size_t(texWidth_) + size_t(x)) * 2 + size_t(channel)];
}

void FontTexture2D::rebind() {
    // The CPU copy is the picture: upload it again at the next draw.
    pixels = cpu_.get();
    ownsPixels = 0;
    markWholeChanged();
}

void FontTexture2D::dealloc() {
    FontTextureFactory::instance()->removeTexture(this);
    atlas_ = nullptr;
    // The texture only borrowed the copy.
    pixels = nullptr;
    cpu_.reset();
    regions_.clear();
    Texture2D::dealloc();
}

// ---------------------------------------------------------------------------

FontTextureFactory* FontTextureFactory::instance() {
    // Lives for the process (never released), so that pages dying late in
    // the process still find it.
    static FontTextureFactory* factory = [] {
        FontTextureFactory* f = new FontTextureFactory;
        f->init();
        return f;
    }();
    return factory;
}

LObject* FontTextureFactory::init() {
    if (!LObject::init()) return nullptr;
    float scale = 1.0f;
    if (ScreenSizeMgr::FULL_SCREEN.x > 0.0f) scale = ScreenSizeMgr::PHYSICAL_SCREEN.x / ScreenSizeMgr::FULL_SCREEN.x;
    if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
    setScaleAndSide(scale, scale >= 2.0f ? 1024 : 512);
    return this;
}

void FontTextureFactory::setScaleAndSide(float scale, int side) {
    scale_ = (std::isfinite(scale) && scale > 0.0f) ? scale : 1.0f;
    side_ = std::clamp(side, 16, kMaxPageSide);
}

FontTextureFactory::GlyphSlot FontTextureFactory::addGlyph(int offsetX, int offsetY, int width, int height) {
    if (width < 0 || height < 0 || width + 2 > side_ || height + 2 > side_) return GlyphSlot{nullptr, -1};
    FontTexture2D* page = nullptr;
    int quad = -1;
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
        // Pages made at another texture scale (a test changed it) are not
        // mixed with the current one.
        if ((*it)->scaleX != scale_) continue;
        quad = (*it)->addRegion(width, height);
        if (quad >= 0) {
            page = *it;
            page->retain();
            page->autorelease();
            break;
        }
    }
    if (!page) {
        FontTexture2D* fresh = new FontTexture2D;
        if (!fresh->initWithSize(side_, side_)) {
            fresh->release();
            return GlyphSlot{nullptr, -1};
        }
        fresh->setScale(scale_, scale_);
        fresh->autorelease();
        pages_.push_back(fresh);
        quad = fresh->addRegion(width, height);
        if (quad < 0) return GlyphSlot{nullptr, -1};
        page = fresh;
    }
    page->quadOffsets[quad] = Vector{float(offsetX) / scale_, float(offsetY) / scale_};
    return GlyphSlot{page, quad};
}

void FontTextureFactory::removeTexture(FontTexture2D* texture) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), texture), pages_.end());
}
