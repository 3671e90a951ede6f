/*
 * Keeps parallel arrays of texture quads and corner quads, plus colours in the subclass, and draws
 * a range of them with one texture. Setters grow the arrays on demand through ensureIndex and the
 * virtual resizeCapacity, so the subclass's colour array grows with them. Each change bumps
 * contentVersion. Drawing first tries the batched path; when that declines, it expands the range
 * into six vertices per quad and draws them immediately.
 */
#include "visual/primitives/ImageMultiDrawer.h"

#include "gfx/GLDrawer.h"
#include "gfx/QuadBatch.h"
#include "gfx/Texture2D.h"

namespace {

// A null texture allocates nothing. A failed init releases the fresh object; success hands back an
// autoreleased one.
template <class T>
T* makeDrawer(Texture2D* texture, int capacity) {
    if (!texture) return nullptr;
    T* d = LAlloc<T>();
    if (!d->initWithTextureandCapacity(texture, capacity)) {
        d->release();
        return nullptr;
    }
    return LAutorelease(d);
}

int clampCapacity(int n) {
    if (n < 0) return 0;
    return n > ImageMultiDrawer::kMaxCapacity ? ImageMultiDrawer::kMaxCapacity : n;
}

}  // namespace

ImageMultiDrawer* ImageMultiDrawer::createWithTextureandCapacity(Texture2D* texture, int capacity) {
    return makeDrawer<ImageMultiDrawer>(texture, capacity);
}

ImageMultiDrawer* ImageMultiDrawer::initWithTextureandCapacity(Texture2D* t, int n) {
    if (!t) return nullptr;
    if (!BaseElement::init()) return nullptr;
    texture = t;
    // capacity is set to 0 before resizeCapacity so the size comparison there starts from empty
    // arrays. The virtual call also sizes a subclass's colours.
    numberOfQuadsToDraw = -1;
    capacity = 0;
    resizeCapacity(clampCapacity(n));
    return this;
}

void ImageMultiDrawer::resizeCapacity(int n) {
    n = clampCapacity(n);
    // When nothing changes, contentVersion stays the same. Shrinking drops trailing quads; growing
    // appends zero quads.
    if (n == capacity && texCoords.size() == size_t(n)) return;
    texCoords.resize(size_t(n), Quad2D{});
    vertices.resize(size_t(n), Quad2D{});
    capacity = n;
    ++contentVersion;
}

bool ImageMultiDrawer::ensureIndex(int i) {
    if (i < 0 || i >= kMaxCapacity) return false;
    // For example, i = 9 with capacity 4 grows every array to 10 entries.
    if (i >= capacity) resizeCapacity(i + 1);
    return i < capacity;
}

void ImageMultiDrawer::setTextureQuadatVertexQuadatIndex(const Quad2D* tex, const Quad2D* corners, int i) {
    if (!tex || !corners || !ensureIndex(i)) return;
    texCoords[size_t(i)] = *tex;
    vertices[size_t(i)] = *corners;
    ++contentVersion;
}

void ImageMultiDrawer::mapTextureQuadAtXYatIndex(int quad, float x, float y, int i) {
    if (!texture || quad < 0 || quad >= texture->quadsCapacity || !ensureIndex(i)) return;
    const Vector size = texture->getQuadSize(quad);
    const Vector offset = texture->quadOffsets[size_t(quad)];
    const float left = x + offset.x;
    const float top = y + offset.y;
    texCoords[size_t(i)] = texture->quadTexCoords[size_t(quad)];
    // For example, (x, y) = (100, 50), offset (2, 3) and size (16, 8) give corners (102, 53),
    // (118, 53), (102, 61) and (118, 61).
    vertices[size_t(i)] = Quad2D{Vector{left, top}, Vector{left + size.x, top}, Vector{left, top + size.y},
                                 Vector{left + size.x, top + size.y}};
    ++contentVersion;
}

bool ImageMultiDrawer::prepareTriangles(int& end, int& start, std::vector<Vector>& positions,
                                        std::vector<Vector>& uvs) {
    if (!texture) return false;
    if (start < 0) start = 0;
    // end and start are clamped in place, so the caller sees the range actually expanded.
    if (end > capacity) end = capacity;
    if (end <= start) return false;
    const size_t n = size_t(end - start);
    positions.resize(n * 6);
    uvs.resize(n * 6);
    for (size_t k = 0; k < n; ++k) {
        const Quad2D& v = vertices[size_t(start) + k];
        const Quad2D& t = texCoords[size_t(start) + k];
        // The two triangles share the tl to br diagonal. For example, quads 2 .. 4 give 18
        // vertices.
        const Vector pv[6] = {v.tl, v.tr, v.br, v.br, v.bl, v.tl};
        const Vector pt[6] = {t.tl, t.tr, t.br, t.br, t.bl, t.tl};
        for (int j = 0; j < 6; ++j) {
            positions[k * 6 + size_t(j)] = pv[j];
            uvs[k * 6 + size_t(j)] = pt[j];
        }
    }
    // The texture is created or re-uploaded before its name is used for drawing.
    if (texture->name == Texture2D::kNoName || texture->needsUpload) texture->generateGLTexture(false);
    return true;
}

bool ImageMultiDrawer::drawBatched(int end, int start, const RGBAColor* colors) {
    // false tells the caller to draw immediately. An empty range counts as handled.
    if (!texture || !isBatchedDrawingOn()) return false;
    if (start < 0) start = 0;
    if (end > capacity) end = capacity;
    if (end <= start) return true;
    if (texture->name == Texture2D::kNoName || texture->needsUpload) texture->generateGLTexture(false);
    // colors is offset by start so each quad keeps its own colour.
    return drawTexturedQuads(texCoords.data() + start, vertices.data() + start, colors ? colors + start : nullptr,
                             end - start, texture->name, shader);
}

void ImageMultiDrawer::drawNumberOfQuadsStartingFrom(int end, int start, bool) {
    if (drawBatched(end, start, nullptr)) return;
    std::vector<Vector> positions, uvs;
    if (!prepareTriangles(end, start, positions, uvs)) return;
    const int count = int(positions.size());
    if (shader)
        drawTexturedPolygonWithShader(positions.data(), uvs.data(), count, DRAW_TRIANGLES, texture->name, shader);
    else
        drawTexturedPolygon(positions.data(), uvs.data(), count, DRAW_TRIANGLES, texture->name, false);
}

void ImageMultiDrawer::drawNumberOfQuads(int n, bool) { drawNumberOfQuadsStartingFrom(n, 0, false); }

void ImageMultiDrawer::drawAllQuads() { drawNumberOfQuads(capacity, false); }

void ImageMultiDrawer::draw() {
    preDraw();
    // -1 draws every quad; 0 and other negative values draw nothing.
    if (numberOfQuadsToDraw == -1)
        drawAllQuads();
    else if (numberOfQuadsToDraw > 0)
        drawNumberOfQuads(numberOfQuadsToDraw, false);
    postDraw();
}


// ---------------------------------------------------------------- with colours

ImageMultiDrawerWithColors* ImageMultiDrawerWithColors::createWithTextureandCapacity(Texture2D* texture,
                                                                                   int capacity) {
    return makeDrawer<ImageMultiDrawerWithColors>(texture, capacity);
}

ImageMultiDrawer* ImageMultiDrawerWithColors::initWithTextureandCapacity(Texture2D* t, int n) {
    return ImageMultiDrawer::initWithTextureandCapacity(t, n);
}

void ImageMultiDrawerWithColors::resizeCapacity(int n) {
    ImageMultiDrawer::resizeCapacity(n);
    // Sized to the clamped capacity even when the base returned early; new entries are opaque
    // white.
    colors.resize(size_t(capacity), solidOpaqueRGBA);
}

void ImageMultiDrawerWithColors::setColorAtIndex(RGBAColor c, int i) {
    // ensureIndex grows every array, colours included, through the virtual resizeCapacity.
    if (!ensureIndex(i)) return;
    colors[size_t(i)] = c;
    ++contentVersion;
}

void ImageMultiDrawerWithColors::drawNumberOfQuadsStartingFrom(int end, int start, bool) {
    if (drawBatched(end, start, colors.data())) return;
    std::vector<Vector> positions, uvs;
    if (!prepareTriangles(end, start, positions, uvs)) return;
    std::vector<RGBAColor> perVertex(positions.size());
    for (size_t k = 0; k < positions.size() / 6; ++k)
        for (size_t j = 0; j < 6; ++j) perVertex[k * 6 + j] = colors[size_t(start) + k];
    const int count = int(positions.size());
    if (shader)
        drawColoredTexturedPolygonWOBorderWithShader(positions.data(), perVertex.data(), uvs.data(), count,
                                                     texture->name, DRAW_TRIANGLES, shader);
    else
        drawColoredTexturedPolygonWOBorder(positions.data(), perVertex.data(), uvs.data(), count, texture->name,
                                           DRAW_TRIANGLES);
}
