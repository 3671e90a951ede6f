// Shadows spread into the second channel of the glyph atlas.

#include "visual/fonts/ShadowFont.h"

#include <algorithm>

#include "visual/fonts/FontTexture2D.h"

// The offsets span [l, r] by [t, b]; an empty span leaves columns at 0 and values empty, and at()
// then returns 0 everywhere.
ShadowMask::ShadowMask(int l, int r, int t, int b, float intensity)
    : left(l), right(r), top(t), bottom(b), columns(r - l + 1) {
    const int rows = b - t + 1;
    if (columns < 1 || rows < 1) {
        columns = 0;
        return;
    }
    values.assign(size_t(columns) * size_t(rows), 0.0f);
    for (int i = t; i <= b; ++i) {
        for (int a = l; a <= r; ++a) {
            // Each quadrant uses the radius on its own side, so entry (a, i) is inside when a²/R²
            // + i²/V² < 1, multiplied out in 64 bits to avoid division. For l = t = -2 and r = b =
            // 2: (1, 1) gives 8 < 16 (full intensity), (2, 0) gives exactly 16 (half) and (2, 1)
            // gives 20 (zero).
            const int64_t R = a > 0 ? r : l;
            const int64_t V = i > 0 ? b : t;
            const int64_t e = int64_t(a) * a * V * V + R * R * int64_t(i) * i;
            const int64_t limit = R * R * V * V;
            float v = 0.0f;
            if (e < limit)
                v = intensity;
            else if (e == limit)
                v = intensity * 0.5f;
            values[size_t(i - t) * size_t(columns) + size_t(a - l)] = v;
        }
    }
}

float ShadowMask::at(int k, int l) const {
    if (k < left || k > right || l < top || l > bottom || columns < 1) return 0.0f;
    return values[size_t(l - top) * size_t(columns) + size_t(k - left)];
}

ShadowFont* ShadowFont::allocAndAutorelease() { return LAutorelease(new ShadowFont); }

ShadowFont* ShadowFont::init(Font* inner, int shadowX, int shadowY, float intensity) {
    if (!initWithInner(inner)) return nullptr;
    shadowX_ = shadowX;
    shadowY_ = shadowY;
    intensity_ = intensity;
    maskBuilt_ = false;
    return this;
}

const ShadowMask& ShadowFont::mask() {
    if (maskBuilt_) return mask_;
    // Set before building, so the kernel is built once, at the texture scale seen on the first
    // call; init clears it so the next call rebuilds.
    maskBuilt_ = true;
    const float s = FontTextureFactory::instance()->getScale();
    const int d = s > 1.0f ? int(2.0f * s) : 2;
    // Offsets come from the catalogue; keep the kernel a sane size.
    const int ax = std::clamp(int(float(shadowX_) * s), -64, 64);
    const int ay = std::clamp(int(float(shadowY_) * s), -64, 64);
    // The kernel reaches d texels on each side and, on the side of the offset, as far as the
    // offset. For example s = 2 and shadowX = 3 give ax = 6 and d = 4, so columns run from -4 to
    // 6.
    const int left = ax < 0 ? ax : -d;
    const int right = ax > 0 ? ax : d;
    const int top = ay < 0 ? ay : -d;
    const int bottom = ay > 0 ? ay : d;
    mask_ = ShadowMask(left, right, top, bottom, intensity_);
    return mask_;
}

void ShadowFont::spread(const Glyph& glyph, const ShadowMask& mask) {
    FontTexture2D* page = glyph.texture;
    if (!page || glyph.quad < 0 || mask.columns < 1) return;
    const Atlas::Region r = page->regionAt(glyph.quad);
    uint8_t* base = page->getRegionPointer(glyph.quad);
    if (!base) return;
    // Each texel is two bytes, coverage then shadow, so one atlas row is twice the texel width in
    // bytes.
    const size_t stride = size_t(page->texelWidth()) * 2;
    const int W = r.width, H = r.height;
    // Only source texels whose whole kernel lands inside the region are spread; coverage nearer an
    // edge than the kernel reaches is skipped, which keeps every write inside the region.
    const int j0 = std::max(0, -mask.left), j1 = std::min(W, W - mask.right);
    const int i0 = std::max(0, -mask.top), i1 = std::min(H, H - mask.bottom);
    bool changed = false;
    for (int i = i0; i < i1; ++i) {
        for (int j = j0; j < j1; ++j) {
            const uint8_t g = base[size_t(i) * stride + size_t(j) * 2];
            if (g == 0) continue;
            for (int l = mask.top; l <= mask.bottom; ++l) {
                uint8_t* row = base + size_t(i + l) * stride + 1;
                for (int k = mask.left; k <= mask.right; ++k) {
                    const float m = mask.at(k, l);
                    if (m <= 0.0f) continue;
                    // Entries combine by maximum, not sum, so overlapping spreads or a repeated
                    // call on the same glyph raise nothing further. Coverage 200 under intensity
                    // 0.5 writes 100, and 50 on the rim.
                    const float v = std::min(255.0f, float(g) * m);
                    uint8_t& out = row[size_t(j + k) * 2];
                    if (uint8_t(v) > out) {
                        out = uint8_t(v);
                        changed = true;
                    }
                }
            }
        }
    }
    // The region is marked only when some shadow byte rose, so spreading an already spread glyph
    // leaves it unmarked.
    if (changed) page->markRegionChanged(glyph.quad);
}

Font::Glyph ShadowFont::getGlyphForChar(char32_t c) {
    Glyph g = WrappingFont::getGlyphForChar(c);
    if (inner_) spread(g, mask());
    return g;
}
