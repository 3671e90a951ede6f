#pragma once
// Images that cover more than one quad's size:
// - TiledImage repeats its quad (or the whole picture) over the element's
//   size, the pattern shifted by the tile offset; the last row and column
//   are cut, not scaled.
// - HorizontallyTiledImage is a three-part bar: the left and right caps keep
//   their size and the centre quad repeats between them. Parts of different
//   heights are centred on the tallest. When the bar is narrower than its
//   two caps, the left part of the left cap and the right part of the right
//   cap share the width and no centre is drawn.
// - VerticallyTiledImage is the same column-wise (top, centre, bottom).
// With batch set, all quads of one element (and its children's textured
// quads) go out in one draw call.

#include "visual/images/Image.h"

class TiledImage : public Image {
public:
    const char* className() const override { return "TiledImage"; }

    // Autoreleased; null for a null texture. The caller sets the size of
    // the area to fill.
    static TiledImage* create(Texture2D* texture, bool batch);
    // The texture of resource quadId >> 16, drawing quad quadId & 0xFFFF.
    static TiledImage* createWithQuad(int quadId, bool batch);

    Image* initWithTexture(Texture2D* texture) override;
    virtual TiledImage* initWithTexture(Texture2D* texture, bool batch);

    void draw() override;

    float tileOffsetX;
    float tileOffsetY;
    bool batch;
};

// One part of a three-part image: a quad of a texture, or the whole
// texture for quad -1.
struct TiledPart {
    Texture2D* texture;  // not retained here
    int quad;
    // The part's size; (0, 0) without a texture or for a quad outside it.
    Vector size() const;
    bool drawable() const;
};

class HorizontallyTiledImage : public Image {
public:
    const char* className() const override { return "HorizontallyTiledImage"; }

    static HorizontallyTiledImage* create(Texture2D* texture, bool batch);
    // All three quads from the texture of resource leftQuadId >> 16.
    static HorizontallyTiledImage* createWithQuads(int leftQuadId, int centreQuad, int rightQuad, bool batch);
    // Three separate textures, each drawn whole.
    static HorizontallyTiledImage* createWithTextures(Texture2D* left, Texture2D* centre, Texture2D* right,
                                                      bool batch);

    Image* initWithTexture(Texture2D* texture) override;
    virtual HorizontallyTiledImage* initWithTexture(Texture2D* texture, bool batch);
    virtual HorizontallyTiledImage* initWithTextures(Texture2D* left, Texture2D* centre, Texture2D* right,
                                                     bool batch);
    // Stores the low 16 bits of each as quad indices of the texture; the
    // element's height becomes the tallest part's and the parts are
    // centred on it. The width stays the caller's.
    virtual void setTileHorizontallyLeftCenterRight(int left, int centre, int right);
    virtual void setTileHorizontallyLeftCenterRight(Texture2D* left, Texture2D* centre, Texture2D* right);

    void draw() override;

    int leftQuad, centreQuad, rightQuad;  // -1 until set
    float leftOffset, centreOffset, rightOffset;
    bool batch;
    // The three-texture form only.
    utility::shared<Texture2D> leftTexture;
    utility::shared<Texture2D> centreTexture;
    utility::shared<Texture2D> rightTexture;

private:
    TiledPart part(int which) const;
    void layOut();
};

class VerticallyTiledImage : public Image {
public:
    const char* className() const override { return "VerticallyTiledImage"; }

    static VerticallyTiledImage* create(Texture2D* texture, bool batch);
    static VerticallyTiledImage* createWithQuads(int topQuadId, int centreQuad, int bottomQuad, bool batch);
    static VerticallyTiledImage* createWithTextures(Texture2D* top, Texture2D* centre, Texture2D* bottom, bool batch);

    Image* initWithTexture(Texture2D* texture) override;
    virtual VerticallyTiledImage* initWithTexture(Texture2D* texture, bool batch);
    virtual VerticallyTiledImage* initWithTextures(Texture2D* top, Texture2D* centre, Texture2D* bottom, bool batch);
    // The element's width becomes the widest part's and the parts are
    // centred on it. The height stays the caller's.
    virtual void setTileVerticallyTopCenterBottom(int top, int centre, int bottom);
    virtual void setTileVerticallyTopCenterBottom(Texture2D* top, Texture2D* centre, Texture2D* bottom);

    void draw() override;

    int topQuad, centreQuad, bottomQuad;  // -1 until set
    float topOffset, centreOffset, bottomOffset;
    bool batch;
    // The three-texture form only.
    utility::shared<Texture2D> topTexture;
    utility::shared<Texture2D> centreTexture;
    utility::shared<Texture2D> bottomTexture;

private:
    TiledPart part(int which) const;
    void layOut();
};
