#pragma once
// CompositeBgr: one segment of a side wall, a column of atlas quads of one
// texture drawn one below the other as one picture. Its width is the widest
// quad's, its height the sum of the quads' heights; with the RIGHT anchor
// narrower quads line up on the right edge.

#include <vector>

#include "visual/images/Image.h"

class CompositeBgr : public Image {
public:
    const char* className() const override { return "CompositeBgr"; }
    // Autoreleased; null for a null texture.
    static CompositeBgr* create(Texture2D* texture, bool batch);
    // The texture of the first quad's resource; null when the list is empty
    // or the texture is not loaded.
    static CompositeBgr* createWithQuads(const std::vector<int>& quadIds, bool batch);
    virtual CompositeBgr* initWithTexture(Texture2D* texture, bool batch);

private:
    // The base class's initialiser stays out of reach: this class is set
    // up only through the one above.
    using Image::initWithTexture;

public:

    // Keeps the quad indexes (low 16 bits) and lays them out.
    void setTiles(const std::vector<int>& quadIds);
    void calculateOffsets();
    void draw() override;

    const std::vector<int>& getQuads() const { return quads_; }
    const std::vector<float>& getXOffsets() const { return xOffsets_; }
    const std::vector<float>& getYOffsets() const { return yOffsets_; }

private:
    std::vector<int> quads_;
    std::vector<float> xOffsets_;
    std::vector<float> yOffsets_;
    bool batch_;
};
