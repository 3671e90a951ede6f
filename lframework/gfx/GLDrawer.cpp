#include "gfx/GLDrawer.h"

#include <GLES2/gl2.h>

#include <vector>

#include "gfx/ElementBlend.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "gfx/Shader.h"

namespace {

void defaultDrawArrays(unsigned mode, int first, int count) { glDrawArrays(mode, first, count); }
void defaultDrawElements(unsigned mode, int count, unsigned type, const void* indices) {
    glDrawElements(mode, count, type, indices);
}

constexpr GLDrawHooks kDefaultHooks{defaultDrawArrays, defaultDrawElements};
GLDrawHooks hooks = kDefaultHooks;

struct Batch {
    bool on = false;
    unsigned textureName = kNoTextureName;
    std::vector<Vector> positions;
    std::vector<Vector> texCoords;
    std::vector<RGBAColor> colors;
    std::vector<unsigned> quadTextures;  // one per collected quad

    void empty() {
        // clear() keeps the storage, so a steady frame allocates nothing.
        positions.clear();
        texCoords.clear();
        colors.clear();
        quadTextures.clear();
    }
};
Batch batch;

// Points an attribute at client memory and enables it; -1 (not active in
// the program) is skipped.
void attribArray(int slot, int components, const void* data) {
    if (slot < 0) return;
    glVertexAttribPointer(GLuint(slot), components, GL_FLOAT, GL_FALSE, 0, data);
    glEnableVertexAttribArray(GLuint(slot));
}
void disableAttrib(int slot) {
    if (slot >= 0) glDisableVertexAttribArray(GLuint(slot));
}

// Vertices collected in batch mode are transformed already: the draw gets
// the projection only.
struct IdentityWhileBatching {
    bool active;
    IdentityWhileBatching() : active(batch.on) {
        if (active) {
            lGLBatch.pushMatrix();
            lGLBatch.replaceMatrix(Matrix3x3::identity());
        }
    }
    ~IdentityWhileBatching() {
        if (active) lGLBatch.popMatrix();
    }
};

void bindTextureUnit0(unsigned textureName, int textureSlot) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureName);
    if (textureSlot >= 0) glUniform1i(textureSlot, 0);
}

void appendBatchQuad(const Vector* corners6, const Vector* tex6, unsigned textureName) {
    batch.textureName = textureName;
    batch.quadTextures.push_back(textureName);
    const Matrix3x3& m = *lGLBatch.getMatrix();
    const RGBAColor c = lGLBatch.getColor();
    for (int i = 0; i < 6; ++i) {
        batch.positions.push_back(m.transformPoint(corners6[i]));
        batch.texCoords.push_back(tex6[i]);
        batch.colors.push_back(c);
    }
}

// The one immediate draw of textured vertices: the given shader (null:
// the per-vertex colour shader) with the transform in force, the texture on
// unit 0, and per-vertex colours when there are any and the shader takes
// its colour per vertex, else the colour in force.
void drawTexturedVertices(const Vector* vertices, const RGBAColor* colors, const Vector* texCoords, int count,
                          unsigned textureName, unsigned mode, TexturedShader* shader);

// Draws the quads the single-texture batch holds so far and empties it
// (batch mode stays on). Runs of quads of one texture share a draw call;
// with batched drawing on they join its queue instead.
void drawCollectedQuads() {
    const size_t quads = batch.quadTextures.size();
    if (quads == 0) return;
    if (isBatchedDrawingOn()) {
        TexturedShader* shader = ColoredTexturedShader::instance(false);
        for (size_t q = 0; q < quads; ++q) {
            // Stored as top-right, top-left, bottom-right, top-left,
            // bottom-left, bottom-right.
            const size_t at = q * 6;
            const size_t order[4] = {at + 1, at, at + 4, at + 2};
            BatchVertex v[4];
            for (int k = 0; k < 4; ++k) {
                const size_t i = order[k];
                const RGBAColor& c = batch.colors[i];
                v[k] = BatchVertex{batch.positions[i].x, batch.positions[i].y, batch.texCoords[i].x,
                                   batch.texCoords[i].y, c.r, c.g, c.b, c.a};
            }
            quad_batch::queue(shader, batch.quadTextures[q], v);
        }
    } else {
        size_t first = 0;
        while (first < quads) {
            size_t end = first + 1;
            while (end < quads && batch.quadTextures[end] == batch.quadTextures[first]) ++end;
            // Still in batch mode here, so the draw gets the projection only.
            drawTexturedVertices(batch.positions.data() + first * 6, batch.colors.data() + first * 6,
                                 batch.texCoords.data() + first * 6, int((end - first) * 6), batch.quadTextures[first],
                                 GL_TRIANGLES, nullptr);
            first = end;
        }
    }
    batch.positions.clear();
    batch.texCoords.clear();
    batch.colors.clear();
    batch.quadTextures.clear();
}

// The six corners of two triangles: top-right, top-left, bottom-right,
// top-left, bottom-left, bottom-right.
void quadTriangles(const Vector& tl, const Vector& tr, const Vector& bl, const Vector& br, Vector out[6]) {
    out[0] = tr;
    out[1] = tl;
    out[2] = br;
    out[3] = tl;
    out[4] = bl;
    out[5] = br;
}

// opaqueTexels: every texel the quad samples is opaque (the caller knows).
void drawQuadCorners(const Quad2D& tex, const Quad2D& corners, unsigned textureName, bool mask, bool opaqueTexels) {
    const RGBAColor color = lGLBatch.getColor();
    if (ElementBlend::sourceChangesNothing(color)) return;
    // An opaque quad in an opaque colour needs no blending where the blend
    // function would only replace the screen with it.
    const bool unblended =
        opaqueTexels && !batch.on && color.a == 1.0f && ElementBlend::opaqueSourceReplaces();
    if (!batch.on && isBatchedDrawingOn()) {
        TexturedShader* shader = ColoredTexturedShader::instance(mask);
        if (!shader) return;
        BatchVertex* v = quad_batch::reserveQuads(shader, textureName, 1, unblended);
        quadVertices(*lGLBatch.getMatrix(), corners, tex, color, v);
        quad_batch::commitQuads(1);
        return;
    }
    Vector v[6];
    Vector t[6];
    quadTriangles(corners.tl, corners.tr, corners.bl, corners.br, v);
    quadTriangles(tex.tl, tex.tr, tex.bl, tex.br, t);
    if (batch.on) {
        appendBatchQuad(v, t, textureName);
        return;
    }
    if (!unblended) {
        drawTexturedPolygon(v, t, 6, GL_TRIANGLES, textureName, mask);
        return;
    }
    drawHeldQuads();
    glDisable(GL_BLEND);
    drawTexturedPolygon(v, t, 6, GL_TRIANGLES, textureName, mask);
    glEnable(GL_BLEND);
}

// Whether every vertex, in clip space, lies beyond the same edge.
bool whollyOffScreen(const Matrix3x3& toClip, const Vector* vertices, int count) {
    bool left = true, right = true, above = true, below = true;
    for (int i = 0; i < count; ++i) {
        const Vector p = toClip.transformPoint(vertices[i]);
        left = left && p.x < -1.0f;
        right = right && p.x > 1.0f;
        below = below && p.y < -1.0f;
        above = above && p.y > 1.0f;
    }
    return left || right || above || below;
}

}  // namespace

GLDrawHooks& glDrawHooks() { return hooks; }
const GLDrawHooks& defaultGLDrawHooks() { return kDefaultHooks; }
void lfDrawArrays(unsigned mode, int first, int count) { hooks.drawArrays(mode, first, count); }
void lfDrawElements(unsigned mode, int count, unsigned type, const void* indices) {
    hooks.drawElements(mode, count, type, indices);
}

void drawPolygon(const Vector* vertices, int count, RGBAColor color) {
    drawSolidPolygonWOBorder(vertices, count, color, GL_LINE_LOOP);
}

void drawSolidPolygonWOBorder(const Vector* vertices, int count, RGBAColor color, unsigned mode) {
    // A polygon wholly beyond one edge of the screen draws no pixel: it is
    // not sent (nor does the driver make a pipeline for it), e.g. a fill
    // kept above the screen for when a panel is pulled down past its place.
    if (count > 0 && whollyOffScreen(lGLBatch.getGLMatrix(), vertices, count)) return;
    sendSolidPolygon(vertices, count, color, mode);
}

void sendSolidPolygon(const Vector* vertices, int count, RGBAColor color, unsigned mode) {
    if (count <= 0 || ElementBlend::sourceChangesNothing(color)) return;
    const Matrix3x3 transform = lGLBatch.getGLMatrix();
    SolidShader* shader = SolidShader::instance();
    if (!shader || shader->program() == 0) return;
    drawHeldQuads();
    quad_batch::beforeImmediateDraw();
    shader->use();
    attribArray(shader->positionSlot, 2, vertices);
    glUniform4f(shader->colorSlot, color.r, color.g, color.b, color.a);
    glUniformMatrix3fv(shader->transformSlot, 1, GL_FALSE, transform.m);
    lfDrawArrays(mode, 0, count);
    disableAttrib(shader->positionSlot);
}

void drawGLColorAtQuad(Quad2D quad, bool filled) {
    const Vector corners[4] = {quad.tl, quad.tr, quad.br, quad.bl};
    const RGBAColor color = lGLBatch.getColor();
    if (filled)
        drawSolidPolygonWOBorder(corners, 4, color, GL_TRIANGLE_FAN);
    else
        drawPolygon(corners, 4, color);
}

void drawTexturedPolygon(const Vector* vertices, const Vector* texCoords, int count, unsigned mode, unsigned textureName,
                         bool mask) {
    drawTexturedPolygonWithShader(vertices, texCoords, count, mode, textureName, TexturedShader::instance(mask));
}

void drawTexturedPolygonWithShader(const Vector* vertices, const Vector* texCoords, int count, unsigned mode,
                                   unsigned textureName, TexturedShader* shader) {
    if (!shader || shader->program() == 0 || count <= 0) return;
    // Whatever was held back is drawn first, so the order stays.
    drawCollectedQuads();
    drawTexturedVertices(vertices, nullptr, texCoords, count, textureName, mode, shader);
}

void drawGLTextureQuadAtQuad(Quad2D texCoords, Quad2D vertices, unsigned textureName, bool mask) {
    drawQuadCorners(texCoords, vertices, textureName, mask, false);
}

void drawGLTextureQuadAtPoly(Quad2D texCoords, const Vector* vertices, unsigned textureName, bool mask) {
    drawQuadCorners(texCoords, Quad2D{vertices[0], vertices[1], vertices[2], vertices[3]}, textureName, mask, false);
}

void drawOpaqueTextureQuadAtQuad(Quad2D texCoords, Quad2D vertices, unsigned textureName, bool mask) {
    drawQuadCorners(texCoords, vertices, textureName, mask, true);
}

void drawColoredTexturedPolygonWOBorder(const Vector* vertices, const RGBAColor* colors, const Vector* texCoords,
                                        int count, unsigned textureName, unsigned mode) {
    drawColoredTexturedPolygonWOBorderWithShader(vertices, colors, texCoords, count, textureName, mode, nullptr);
}

void drawColoredTexturedPolygonWOBorderWithShader(const Vector* vertices, const RGBAColor* colors,
                                                  const Vector* texCoords, int count, unsigned textureName,
                                                  unsigned mode, TexturedShader* shader) {
    if (!shader) shader = ColoredTexturedShader::instance();
    if (!shader || shader->program() == 0 || count <= 0) return;
    drawCollectedQuads();
    drawTexturedVertices(vertices, colors, texCoords, count, textureName, mode, shader);
}

namespace {
void drawTexturedVertices(const Vector* vertices, const RGBAColor* colors, const Vector* texCoords, int count,
                          unsigned textureName, unsigned mode, TexturedShader* shader) {
    if (!shader) shader = ColoredTexturedShader::instance();
    if (!shader || shader->program() == 0 || count <= 0) return;
    quad_batch::beforeImmediateDraw();
    IdentityWhileBatching identity;
    const Matrix3x3 transform = lGLBatch.getGLMatrix();
    shader->use();
    attribArray(shader->positionSlot, 2, vertices);
    attribArray(shader->texCoordSlot, 2, texCoords);
    const bool perVertex = colors && shader->colorIsAttribute;
    if (perVertex) {
        attribArray(shader->colorSlot, 4, colors);
    } else {
        // The colour in force serves both kinds of textured shader: a
        // uniform for those that take one colour, the constant value of the
        // colour attribute for those that take it per vertex.
        const RGBAColor c = lGLBatch.getColor();
        if (!shader->colorIsAttribute)
            glUniform4f(shader->colorSlot, c.r, c.g, c.b, c.a);
        else if (shader->colorSlot >= 0)
            glVertexAttrib4f(GLuint(shader->colorSlot), c.r, c.g, c.b, c.a);
    }
    glUniformMatrix3fv(shader->transformSlot, 1, GL_FALSE, transform.m);
    bindTextureUnit0(textureName, shader->textureSlot);
    lfDrawArrays(mode, 0, count);
    disableAttrib(shader->positionSlot);
    disableAttrib(shader->texCoordSlot);
    if (perVertex) disableAttrib(shader->colorSlot);
}
}  // namespace

bool drawTexturedQuads(const Quad2D* texCoords, const Quad2D* corners, const RGBAColor* colors, int n,
                       unsigned textureName, TexturedShader* shader) {
    if (batch.on || !isBatchedDrawingOn()) return false;
    if (!shader) shader = colors ? ColoredTexturedShader::instance() : TexturedShader::instance(false);
    TexturedShader* batchShader = quad_batch::batchShaderFor(shader);
    if (!batchShader) return false;
    if (n <= 0 || batchShader->program() == 0) return true;
    // Shaders that take one colour get the colour in force whatever the
    // per-quad colours say; the others take the per-quad colours when
    // there are any.
    const bool ownColors = colors && shader->colorIsAttribute;
    const Matrix3x3& m = *lGLBatch.getMatrix();
    const RGBAColor top = lGLBatch.getColor();
    const int most = quad_batch::maxQuadsPerDraw();
    for (int first = 0; first < n;) {
        const int count = n - first < most ? n - first : most;
        BatchVertex* v = quad_batch::reserveQuads(batchShader, textureName, count);
        for (int q = first; q < first + count; ++q, v += 4)
            quadVertices(m, corners[q], texCoords[q], ownColors ? colors[q] : top, v);
        quad_batch::commitQuads(count);
        first += count;
    }
    return true;
}

void drawHeldQuads() {
    drawCollectedQuads();
    quad_batch::beforeStateChange();
}

void setScissorRectangle(float x, float y, float width, float height) {
    const ScissorBox box = scissorBoxFor(x, y, width, height);
    drawHeldQuads();
    glScissor(box.x, box.y, box.width, box.height);
}

void startBatchSingleTextureDrawing() {
    batch.on = true;
    batch.empty();
}

void finishBatchSingleTextureDrawing() {
    drawCollectedQuads();
    batch.on = false;
    batch.textureName = kNoTextureName;
    batch.empty();
}

bool isBatchDrawModeOn() { return batch.on; }
unsigned batchTextureName() { return batch.textureName; }
int batchVertexCount() { return int(batch.positions.size()); }
