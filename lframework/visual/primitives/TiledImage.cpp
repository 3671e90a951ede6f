/*
 * Draws images that fill an area larger than one quad. TiledImage repeats one quad over the
 * element's size. The horizontal and vertical kinds draw two fixed caps with a repeated centre
 * between them. Creation goes through shared helpers that reject null textures before allocating.
 * For the three-part kinds, part() resolves each slot to a texture and quad, layOut() sizes the
 * cross axis from the parts, and draw() picks the full or squeezed layout each frame inside a
 * BatchScope that ends before postDraw.
 */
#include "visual/primitives/TiledImage.h"

#include <algorithm>

#include "gfx/GLDrawer.h"
#include "gfx/Texture2D.h"

namespace {

template <class T>
T* makeTiled(Texture2D* texture, bool batch) {
    // A null texture returns null without allocating, so create callers need to test the result
    // only once.
    if (!texture) return nullptr;
    T* e = LAlloc<T>();
    if (!e->initWithTexture(texture, batch)) {
        e->release();
        return nullptr;
    }
    return LAutorelease(e);
}

template <class T>
T* makeFromTextures(Texture2D* a, Texture2D* b, Texture2D* c, bool batch) {
    // All three textures are required; any null one stops creation before allocation.
    if (!a || !b || !c) return nullptr;
    T* e = LAlloc<T>();
    if (!e->initWithTextures(a, b, c, batch)) {
        e->release();
        return nullptr;
    }
    return LAutorelease(e);
}

// Batch mode around one element's drawing.
class BatchScope {
public:
    // Batching starts only when requested, and the destructor finishes it at scope exit, so each
    // start is matched by exactly one finish.
    explicit BatchScope(bool on) : on_(on) {
        if (on_) startBatchSingleTextureDrawing();
    }
    ~BatchScope() {
        if (on_) finishBatchSingleTextureDrawing();
    }
    // Copying is disabled so that no copy can finish the same batch a second time.
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    bool on_;
};

void drawPart(const TiledPart& p, float x, float y) {
    if (p.drawable()) drawImageQuad(p.texture, p.quad, x, y);
}

void drawPartRect(const TiledPart& p, Rectangle r, float x, float y) {
    // Empty or negative rectangles, which the squeezed layout can produce, are skipped.
    if (p.drawable() && r.width > 0 && r.height > 0) p.texture->drawRectAtPoint(p.quad, r, Vector{x, y}, false);
}

void tilePart(const TiledPart& p, float x, float y, float w, float h) {
    if (p.drawable()) drawImageTiled(p.texture, p.quad, x, y, w, h, 0, 0);
}

}  // namespace

// ---------------------------------------------------------------- parts

bool TiledPart::drawable() const {
    if (!texture) return false;
    // Quad -1 means the whole texture. Any other index must lie in [0, quadsCapacity), so an unset
    // or out-of-range quad is never drawn.
    return quad == -1 || (quad >= 0 && quad < texture->quadsCapacity);
}

Vector TiledPart::size() const {
    if (!drawable()) return Vector{0, 0};
    // The whole-texture size comes from quickWidth and quickHeight, while a quad uses its own
    // size.
    if (quad == -1) return Vector{texture->quickWidth, texture->quickHeight};
    return texture->getQuadSize(quad);
}

// ---------------------------------------------------------------- TiledImage

TiledImage* TiledImage::create(Texture2D* texture, bool batch) { return makeTiled<TiledImage>(texture, batch); }

TiledImage* TiledImage::createWithQuad(int quadId, bool batch) {
    // The high bits select the texture and the low 16 bits the quad: id 0x00030005 uses resource
    // 3, quad 5.
    TiledImage* image = create(textureOfResource(quadId >> 16), batch);
    if (image) image->setDrawQuad(quadId & 0xFFFF);
    return image;
}

// The one-argument override forwards with batching off.
Image* TiledImage::initWithTexture(Texture2D* t) { return initWithTexture(t, false); }

TiledImage* TiledImage::initWithTexture(Texture2D* t, bool b) {
    if (!Image::initWithTexture(t)) return nullptr;
    batch = b;
    return this;
}

void TiledImage::draw() {
    preDraw();
    {
        // The batch ends before the children draw: a child drawn with
        // another texture would otherwise go out first and end up under
        // this picture.
        BatchScope scope(batch);
        // The tile offsets shift where the repeated pattern starts inside the element's rectangle.
        drawImageTiled(texture.get(), quadToDraw, drawX, drawY, width, height, tileOffsetX, tileOffsetY);
    }
    postDraw();
}

// ---------------------------------------------------------------- horizontal

HorizontallyTiledImage* HorizontallyTiledImage::create(Texture2D* texture, bool batch) {
    return makeTiled<HorizontallyTiledImage>(texture, batch);
}

HorizontallyTiledImage* HorizontallyTiledImage::createWithQuads(int leftQuadId, int centre, int right, bool batch) {
    HorizontallyTiledImage* image = create(textureOfResource(leftQuadId >> 16), batch);
    if (image) image->setTileHorizontallyLeftCenterRight(leftQuadId, centre, right);
    return image;
}

HorizontallyTiledImage* HorizontallyTiledImage::createWithTextures(Texture2D* l, Texture2D* c, Texture2D* r,
                                                                   bool batch) {
    return makeFromTextures<HorizontallyTiledImage>(l, c, r, batch);
}

Image* HorizontallyTiledImage::initWithTexture(Texture2D* t) { return initWithTexture(t, false); }

HorizontallyTiledImage* HorizontallyTiledImage::initWithTexture(Texture2D* t, bool b) {
    if (!Image::initWithTexture(t)) return nullptr;
    // Quads start at -1, so every part is undrawable until a setter runs.
    leftQuad = centreQuad = rightQuad = -1;
    batch = b;
    return this;
}

HorizontallyTiledImage* HorizontallyTiledImage::initWithTextures(Texture2D* l, Texture2D* c, Texture2D* r, bool b) {
    // initWithTexture makes the left texture the element's own texture.
    if (!l || !c || !r || !initWithTexture(l, b)) return nullptr;
    setTileHorizontallyLeftCenterRight(l, c, r);
    return this;
}

TiledPart HorizontallyTiledImage::part(int which) const {
    Texture2D* own[3] = {leftTexture.get(), centreTexture.get(), rightTexture.get()};
    // An own texture, set by the three-texture form, takes precedence and is drawn whole; which is
    // 0 for left, 1 for centre and 2 for right.
    if (own[which]) return TiledPart{own[which], -1};
    const int quads[3] = {leftQuad, centreQuad, rightQuad};
    // A negative quad gives a part without a texture, which sizes to (0, 0) and draws nothing.
    return TiledPart{quads[which] < 0 ? nullptr : texture.get(), quads[which]};
}

void HorizontallyTiledImage::layOut() {
    const float hl = part(0).size().y, hc = part(1).size().y, hr = part(2).size().y;
    height = std::max({hl, hc, hr});
    // Heights 20, 30 and 20 give height 30 and offsets 5, 0 and 5.
    leftOffset = (height - hl) * 0.5f;
    centreOffset = (height - hc) * 0.5f;
    rightOffset = (height - hr) * 0.5f;
}

void HorizontallyTiledImage::setTileHorizontallyLeftCenterRight(int l, int c, int r) {
    // createWithQuads passes full resource ids, but the texture was already chosen from the left
    // id, so only the low 16 bits matter here.
    leftQuad = l & 0xFFFF;
    centreQuad = c & 0xFFFF;
    rightQuad = r & 0xFFFF;
    layOut();
}

void HorizontallyTiledImage::setTileHorizontallyLeftCenterRight(Texture2D* l, Texture2D* c, Texture2D* r) {
    // Own textures replace the quad lookup for all three parts, because part() checks them first.
    leftTexture = l;
    centreTexture = c;
    rightTexture = r;
    layOut();
}

void HorizontallyTiledImage::draw() {
    preDraw();
    {
        // The batch ends before the children draw: a child drawn with
        // another texture would otherwise go out first and end up under
        // this picture.
        BatchScope scope(batch);
        const TiledPart left = part(0), centre = part(1), right = part(2);
        const Vector sl = left.size(), sc = centre.size(), sr = right.size();
        const float w = width;
        // e is the width left for the centre. Caps 10 and 12 in width 50 give e = 28, so the
        // centre is tiled from x + 10 and the right cap sits at x + 38.
        const float e = w - (sl.x + sr.x);
        if (e >= 0) {
            drawPart(left, drawX, drawY + leftOffset);
            tilePart(centre, drawX + sl.x, drawY + centreOffset, e, sc.y);
            drawPart(right, drawX + sl.x + e, drawY + rightOffset);
        } else if (w > 0) {
            // In the squeezed case, width 16 with caps 10 and 12 gives a = 8 and b = 8: the left
            // cap's first 8 pixels and the right cap's last 8, read from x 4, are drawn side by
            // side. A width of 0 or less draws nothing.
            const float a = std::min(w * 0.5f, sl.x);
            const float b = std::min(w - a, sr.x);
            drawPartRect(left, Rectangle{0, 0, a, sl.y}, drawX, drawY + leftOffset);
            drawPartRect(right, Rectangle{sr.x - b, 0, b, sr.y}, drawX + a, drawY + rightOffset);
        }
    }
    postDraw();
}


// ---------------------------------------------------------------- vertical

VerticallyTiledImage* VerticallyTiledImage::create(Texture2D* texture, bool batch) {
    return makeTiled<VerticallyTiledImage>(texture, batch);
}

VerticallyTiledImage* VerticallyTiledImage::createWithQuads(int topQuadId, int centre, int bottom, bool batch) {
    VerticallyTiledImage* image = create(textureOfResource(topQuadId >> 16), batch);
    if (image) image->setTileVerticallyTopCenterBottom(topQuadId, centre, bottom);
    return image;
}

VerticallyTiledImage* VerticallyTiledImage::createWithTextures(Texture2D* t, Texture2D* c, Texture2D* b,
                                                               bool batch) {
    return makeFromTextures<VerticallyTiledImage>(t, c, b, batch);
}

Image* VerticallyTiledImage::initWithTexture(Texture2D* t) { return initWithTexture(t, false); }

VerticallyTiledImage* VerticallyTiledImage::initWithTexture(Texture2D* t, bool b) {
    if (!Image::initWithTexture(t)) return nullptr;
    // As in the horizontal kind, every part is undrawable until a setter runs.
    topQuad = centreQuad = bottomQuad = -1;
    batch = b;
    return this;
}

VerticallyTiledImage* VerticallyTiledImage::initWithTextures(Texture2D* t, Texture2D* c, Texture2D* b, bool bt) {
    if (!t || !c || !b || !initWithTexture(t, bt)) return nullptr;
    setTileVerticallyTopCenterBottom(t, c, b);
    return this;
}

TiledPart VerticallyTiledImage::part(int which) const {
    Texture2D* own[3] = {topTexture.get(), centreTexture.get(), bottomTexture.get()};
    if (own[which]) return TiledPart{own[which], -1};
    const int quads[3] = {topQuad, centreQuad, bottomQuad};
    return TiledPart{quads[which] < 0 ? nullptr : texture.get(), quads[which]};
}

void VerticallyTiledImage::layOut() {
    const float wt = part(0).size().x, wc = part(1).size().x, wb = part(2).size().x;
    width = std::max({wt, wc, wb});
    // Widths 16, 24 and 16 give width 24 and offsets 4, 0 and 4.
    topOffset = (width - wt) * 0.5f;
    centreOffset = (width - wc) * 0.5f;
    bottomOffset = (width - wb) * 0.5f;
}

void VerticallyTiledImage::setTileVerticallyTopCenterBottom(int t, int c, int b) {
    // As in the horizontal kind, only the low 16 bits are kept, because createWithQuads chose the
    // texture from the top id.
    topQuad = t & 0xFFFF;
    centreQuad = c & 0xFFFF;
    bottomQuad = b & 0xFFFF;
    layOut();
}

void VerticallyTiledImage::setTileVerticallyTopCenterBottom(Texture2D* t, Texture2D* c, Texture2D* b) {
    topTexture = t;
    centreTexture = c;
    bottomTexture = b;
    layOut();
}

void VerticallyTiledImage::draw() {
    preDraw();
    {
        // The batch ends before the children draw: a child drawn with
        // another texture would otherwise go out first and end up under
        // this picture.
        BatchScope scope(batch);
        const TiledPart top = part(0), centre = part(1), bottom = part(2);
        const Vector st = top.size(), sc = centre.size(), sb = bottom.size();
        const float h = height;
        // e is the height left for the centre column; the centre is tiled at its own width, sc.x,
        // over that height.
        const float e = h - (st.y + sb.y);
        if (e >= 0) {
            drawPart(top, drawX + topOffset, drawY);
            tilePart(centre, drawX + centreOffset, drawY + st.y, sc.x, e);
            drawPart(bottom, drawX + bottomOffset, drawY + st.y + e);
        } else if (h > 0) {
            // In the squeezed case, height 16 with caps 10 and 12 gives a = 8 and b = 8: the top
            // cap's first 8 rows and the bottom cap's last 8, read from y 4, are drawn one above
            // the other. A height of 0 or less draws nothing.
            const float a = std::min(h * 0.5f, st.y);
            const float b = std::min(h - a, sb.y);
            drawPartRect(top, Rectangle{0, 0, st.x, a}, drawX + topOffset, drawY);
            drawPartRect(bottom, Rectangle{0, sb.y - b, sb.x, b}, drawX + bottomOffset, drawY + a);
        }
    }
    postDraw();
}

