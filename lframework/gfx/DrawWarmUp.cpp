#include "gfx/DrawWarmUp.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "gfx/ElementBlend.h"
#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/Texture2D.h"

namespace {

// What the renderer's compiled code depends on for one draw.
struct Combination {
    bool textured;
    unsigned format, potWidth, potHeight, minFilter, magFilter, wrapS, wrapT;
    bool tinted;
    int blendMode;
    bool operator==(const Combination& o) const {
        return textured == o.textured && format == o.format && potWidth == o.potWidth && potHeight == o.potHeight &&
               minFilter == o.minFilter && magFilter == o.magFilter && wrapS == o.wrapS && wrapT == o.wrapT &&
               tinted == o.tinted && blendMode == o.blendMode;
    }
};

std::vector<Combination>& drawn() {
    static std::vector<Combination>* d = new std::vector<Combination>;  // used until exit
    return *d;
}

unsigned powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0 ? 1u : 0u; }

Combination kindOf(const Texture2D* t) {
    Combination c{};
    c.textured = true;
    c.format = unsigned(t->pixelFormat);
    c.potWidth = powerOfTwo(t->width);
    c.potHeight = powerOfTwo(t->height);
    c.minFilter = t->minFilter;
    c.magFilter = t->magFilter;
    c.wrapS = t->wrapS;
    c.wrapT = t->wrapT;
    return c;
}

// Far outside any viewport: the quad is clipped away before a pixel is
// touched, after the renderer has prepared its code for the state.
constexpr float kFar = -100000.0f;
constexpr Quad2D kFarQuad{{kFar, kFar}, {kFar + 1.0f, kFar}, {kFar, kFar + 1.0f}, {kFar + 1.0f, kFar + 1.0f}};

void draw(const Combination& c, Texture2D* texture) {
    // Quads held for one draw call belong to the state in force now.
    drawHeldQuads();
    GLint factors[4] = {};
    ElementBlend::blendFunction(factors);
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;

    ElementBlend::enableBlending();
    ElementBlend::applyMode(c.blendMode);
    lGLBatch.pushColor(c.tinted ? RGBAColor{1.0f, 1.0f, 1.0f, 0.5f} : RGBAColor{1.0f, 1.0f, 1.0f, 1.0f});
    if (texture) {
        // Straight to the drawer, whatever the texels: an opaque corner of
        // the picture must not turn this draw into one with blending off.
        const Quad2D texCoords = texture->getTextureCoordinates(-1, Rectangle{0.0f, 0.0f, 1.0f, 1.0f});
        drawGLTextureQuadAtQuad(texCoords, kFarQuad, texture->name, false);
    } else {
        const Vector corners[4] = {kFarQuad.tl, kFarQuad.tr, kFarQuad.br, kFarQuad.bl};
        sendSolidPolygon(corners, 4, lGLBatch.getColor(), DRAW_TRIANGLE_FAN);
    }
    drawHeldQuads();
    lGLBatch.popColor();

    glBlendFuncSeparate(GLenum(factors[0]), GLenum(factors[1]), GLenum(factors[2]), GLenum(factors[3]));
    if (!blending) glDisable(GL_BLEND);
}

}  // namespace

namespace draw_warmup {

bool drawNext(const int* blendModes, int modeCount) {
    Combination next{};
    Texture2D* example = nullptr;
    bool found = false;
    {
        // The kinds of texture in graphics memory, each with one texture
        // of that kind; untextured quads first.
        std::vector<Combination> kinds{Combination{}};
        std::vector<Texture2D*> examples{nullptr};
        std::lock_guard<std::recursive_mutex> lock(Texture2D::registryLock());
        for (Texture2D* t = Texture2D::root; t; t = t->next) {
            if (t->name == Texture2D::kNoName || t->needsUpload) continue;
            const Combination k = kindOf(t);
            if (std::find(kinds.begin(), kinds.end(), k) != kinds.end()) continue;
            kinds.push_back(k);
            examples.push_back(t);
        }
        // The first blend mode asked for comes first, tinted before white:
        // a cross-fade into the next screen needs those before the rest.
        for (int m = 0; m < modeCount && !found; ++m) {
            if (blendModes[m] < 0 || blendModes[m] > 5) continue;
            for (bool tinted : {true, false})
                for (size_t k = 0; k < kinds.size() && !found; ++k) {
                    // Untextured quads take their colour as a uniform: one
                    // tint stands for all.
                    if (!kinds[k].textured && !tinted) continue;
                    Combination c = kinds[k];
                    c.tinted = tinted;
                    c.blendMode = blendModes[m];
                    if (std::find(drawn().begin(), drawn().end(), c) != drawn().end()) continue;
                    next = c;
                    example = examples[k];
                    found = true;
                }
        }
        // The loader thread may register textures meanwhile: the draw (and
        // the compile it causes) runs without the registry's lock.
        if (example) example->retain();
    }
    if (!found) return false;
    drawn().push_back(next);
    draw(next, example);
    if (example) example->release();
    return true;
}

int drawnCount() { return int(drawn().size()); }

bool covers(const Texture2D* t, int blendMode) {
    Combination c = t ? kindOf(t) : Combination{};
    c.blendMode = blendMode;
    for (bool tinted : {true, false}) {
        // Untextured quads are drawn tinted only (see drawNext).
        c.tinted = tinted || !t;
        if (std::find(drawn().begin(), drawn().end(), c) == drawn().end()) return false;
    }
    return true;
}

void forget() { drawn().clear(); }

}  // namespace draw_warmup
