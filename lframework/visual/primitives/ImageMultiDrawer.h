#pragma once
// ImageMultiDrawer: an element that draws many quads of one texture in one
// draw call. It keeps two parallel arrays, texture coordinates and corners
// (logic units, drawn as they stand under the transform in force: the
// drawer adds no position of its own), and draws all of them, the first n
// or a range. ImageMultiDrawerWithColors adds one colour per quad (white
// until set) and draws through the per-vertex colour shader.
//
// Main thread only for drawing; arrays grow on demand up to kMaxCapacity.

#include <vector>

#include "gfx/Texture2D.h"
#include "math/Geometry.h"
#include "visual/BaseElement.h"

class TexturedShader;

class ImageMultiDrawer : public BaseElement {
public:
    // No array grows past this many quads; requests beyond it are ignored.
    static constexpr int kMaxCapacity = 1 << 20;

    const char* className() const override { return "ImageMultiDrawer"; }

    // Autoreleased; null for a null texture.
    static ImageMultiDrawer* createWithTextureandCapacity(Texture2D* texture, int capacity);

    // Retains the texture; both arrays get capacity zero-filled entries;
    // every quad is drawn (number to draw -1). Null for a null texture.
    virtual ImageMultiDrawer* initWithTextureandCapacity(Texture2D* texture, int capacity);
    // Quad i := that quad of the texture placed at (x, y) plus the quad's
    // offset. Grows the arrays to i + 1 when needed; an unknown quad or a
    // negative index changes nothing.
    virtual void mapTextureQuadAtXYatIndex(int quad, float x, float y, int i);
    // Stores both quads at i, growing the arrays to i + 1 when needed.
    virtual void setTextureQuadatVertexQuadatIndex(const Quad2D* texCoords, const Quad2D* vertices, int i);
    // Draws quads 0 .. n - 1.
    virtual void drawNumberOfQuads(int n, bool unused);
    // Draws quads start .. end - 1 (clamped to the arrays) in one call.
    virtual void drawNumberOfQuadsStartingFrom(int end, int start, bool unused);
    virtual void drawAllQuads();
    // Resizes every array to n entries (new texture and vertex quads zero,
    // new colours white).
    virtual void resizeCapacity(int n);

    void draw() override;

    Texture2D* getTexture() const { return texture.get(); }
    int getCapacity() const { return capacity; }
    // -1: every quad; 0: none; n: the first n.
    int getNumberOfQuadsToDraw() const { return numberOfQuadsToDraw; }
    void setNumberOfQuadsToDraw(int n) { numberOfQuadsToDraw = n; }
    // Null draws with the plain textured shader. Not retained.
    void setShader(TexturedShader* s) {
        shader = s;
        ++contentVersion;
    }
    TexturedShader* getShader() const { return shader; }
    const Quad2D& textureQuad(int i) const { return texCoords[size_t(i)]; }
    const Quad2D& vertexQuad(int i) const { return vertices[size_t(i)]; }
    // Changes whenever a quad, a colour, the capacity or the shader changes,
    // so a user may keep what it derived from the quads until then.
    unsigned getContentVersion() const { return contentVersion; }

protected:
    // Grows to i + 1 entries when i is at or past the capacity; false when
    // i cannot be stored.
    bool ensureIndex(int i);
    // The six corners (two triangles) of quads start .. end - 1, and the
    // texture upload when needed; false when there is nothing to draw.
    bool prepareTriangles(int& end, int& start, std::vector<Vector>& positions, std::vector<Vector>& uvs);
    // Queues quads start .. end - 1 (clamped) for batched drawing, with
    // their own colours when colors is given; false when they must be
    // drawn immediately instead.
    bool drawBatched(int end, int start, const RGBAColor* colors);

    utility::shared<Texture2D> texture;
    TexturedShader* shader;  // not retained
    int capacity;
    std::vector<Quad2D> texCoords;
    std::vector<Quad2D> vertices;
    int numberOfQuadsToDraw;
    unsigned contentVersion;
};

class ImageMultiDrawerWithColors : public ImageMultiDrawer {
public:
    const char* className() const override { return "ImageMultiDrawerWithColors"; }

    static ImageMultiDrawerWithColors* createWithTextureandCapacity(Texture2D* texture, int capacity);

    ImageMultiDrawer* initWithTextureandCapacity(Texture2D* texture, int capacity) override;
    void drawNumberOfQuadsStartingFrom(int end, int start, bool unused) override;
    void resizeCapacity(int n) override;

    // Colour of quad i (grows the arrays like the quad setters).
    void setColorAtIndex(RGBAColor c, int i);
    RGBAColor colorAtIndex(int i) const { return colors[size_t(i)]; }

protected:
    std::vector<RGBAColor> colors;
};
