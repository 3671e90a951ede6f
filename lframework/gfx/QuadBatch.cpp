#include "gfx/QuadBatch.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/PictureAtlas.h"
#include "gfx/RenderTarget.h"
#include "gfx/Shader.h"

namespace {

// 16-bit indices: at most 65,536 vertices, 16,384 quads per draw call.
constexpr int kMaxQuads = 16384;
constexpr GLsizei kStride = GLsizei(sizeof(BatchVertex));

struct ProgramUniforms {
    int program;
    bool samplerSet;
    bool transformSet;
    Matrix3x3 transform;
};

// A queued vertex without its colour: what goes out when every quad of a
// draw has the same colour.
struct PlainVertex {
    float x, y;
    float u, v;
};
constexpr GLsizei kPlainStride = GLsizei(sizeof(PlainVertex));

// How the attribute arrays point at a draw's vertices.
struct AttribLayout {
    int program = 0;  // 0: not pointed (or given up)
    const void* base = nullptr;
    bool plain = false;
};

struct State {
    int depth = 0;
    bool merging = true;

    // The queue: quads of one shader and one texture.
    TexturedShader* shader = nullptr;
    unsigned texture = kNoTextureName;
    bool unblended = false;  // drawn with blending off
    std::vector<BatchVertex> vertices;
    int quads = 0;
    // The queue without colours, six vertices a quad, made at the draw when
    // it is all in white.
    std::vector<PlainVertex> plain;

    // GL objects and what is known to be bound.
    GLuint indexBuffer = 0;
    bool buffersBound = false;
    AttribLayout attribs;  // where the attribute arrays point
    int enabledSlots[3] = {-1, -1, -1};
    bool textureKnown = false;
    unsigned boundTexture = 0;
    std::vector<ProgramUniforms> uniforms;

    ProgramUniforms& uniformsOf(int program) {
        for (ProgramUniforms& u : uniforms)
            if (u.program == program) return u;
        uniforms.push_back(ProgramUniforms{program, false, false, Matrix3x3{}});
        return uniforms.back();
    }
};
State state;

void ensureBuffers() {
    if (state.indexBuffer == 0) {
        glGenBuffers(1, &state.indexBuffer);
        // Two triangles per quad in the order of immediate drawing:
        // top-right, top-left, bottom-right, top-left, bottom-left,
        // bottom-right (vertices stored top-left, top-right, bottom-left,
        // bottom-right).
        std::vector<GLushort> indices(size_t(kMaxQuads) * 6);
        for (int q = 0; q < kMaxQuads; ++q) {
            const GLushort b = GLushort(q * 4);
            GLushort* i = &indices[size_t(q) * 6];
            i[0] = GLushort(b + 1);
            i[1] = b;
            i[2] = GLushort(b + 3);
            i[3] = b;
            i[4] = GLushort(b + 2);
            i[5] = GLushort(b + 3);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                     GL_STATIC_DRAW);
        state.buffersBound = false;
    }
    if (!state.buffersBound) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer);
        state.buffersBound = true;
        state.attribs = AttribLayout{};
    }
}

void disableBatchAttributes() {
    for (int& slot : state.enabledSlots) {
        if (slot >= 0) glDisableVertexAttribArray(GLuint(slot));
        slot = -1;
    }
    state.attribs = AttribLayout{};
}

// Points the attribute arrays of s at the vertices: whole queued vertices,
// or plain ones (position and texture coordinates only).
void pointAttributes(TexturedShader* s, const void* base, bool plain) {
    const AttribLayout want{s->program(), base, plain};
    if (state.attribs.program == want.program && state.attribs.base == want.base && state.attribs.plain == want.plain)
        return;
    disableBatchAttributes();
    const int slots[3] = {s->positionSlot, s->texCoordSlot, plain || !s->colorIsAttribute ? -1 : s->colorSlot};
    const int sizes[3] = {2, 2, 4};
    const size_t offsets[3] = {plain ? offsetof(PlainVertex, x) : offsetof(BatchVertex, x),
                               plain ? offsetof(PlainVertex, u) : offsetof(BatchVertex, u), offsetof(BatchVertex, r)};
    for (int k = 0; k < 3; ++k) {
        if (slots[k] < 0) continue;
        glVertexAttribPointer(GLuint(slots[k]), sizes[k], GL_FLOAT, GL_FALSE, plain ? kPlainStride : kStride,
                              static_cast<const char*>(base) + offsets[k]);
        glEnableVertexAttribArray(GLuint(slots[k]));
        state.enabledSlots[k] = slots[k];
    }
    state.attribs = want;
}

// When every queued vertex has the colour of the first, fills the plain
// copy of the queue, two triangles per quad in the order of the index
// buffer, and returns true.
bool queueHasOneColor() {
    const size_t quads = state.vertices.size() / 4;
    const BatchVertex* v = state.vertices.data();
    state.plain.resize(quads * 6);
    PlainVertex* out = state.plain.data();
    for (size_t q = 0; q < quads; ++q, v += 4, out += 6) {
        // Bitwise: a colour that only compares equal (0 and -0) still goes
        // out per vertex, as it was given.
        for (int k = 0; k < 4; ++k)
            if (std::memcmp(&v[k].r, &state.vertices[0].r, 4 * sizeof(float)) != 0) return false;
        const PlainVertex tl{v[0].x, v[0].y, v[0].u, v[0].v}, tr{v[1].x, v[1].y, v[1].u, v[1].v};
        const PlainVertex bl{v[2].x, v[2].y, v[2].u, v[2].v}, br{v[3].x, v[3].y, v[3].u, v[3].v};
        out[0] = tr, out[1] = tl, out[2] = br, out[3] = tl, out[4] = bl, out[5] = br;
    }
    return true;
}

// The shader that draws the queue without colours when all its quads have
// the colour c: for quads of the per-vertex colour shader in white, the
// texture alone (the same pixels); null for any other queue, which keeps
// its per-vertex colours.
TexturedShader* oneColorShaderFor(TexturedShader* s, const RGBAColor& c) {
    if (s == ColoredTexturedShader::instance(false) && c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1)
        return TexturedShader::untinted();
    return nullptr;
}

void setUniforms(TexturedShader* s) {
    ProgramUniforms& u = state.uniformsOf(s->program());
    // The vertices carry every element transform: the projection is the
    // whole u_transform.
    const Matrix3x3& projection = lGLBatch.projection();
    if (!u.transformSet || std::memcmp(u.transform.m, projection.m, sizeof projection.m) != 0) {
        glUniformMatrix3fv(s->transformSlot, 1, GL_FALSE, projection.m);
        u.transform = projection;
        u.transformSet = true;
    }
    if (!u.samplerSet) {
        if (s->textureSlot >= 0) glUniform1i(s->textureSlot, 0);
        u.samplerSet = true;
    }
}

void bindTexture(unsigned texture) {
    if (state.textureKnown && state.boundTexture == texture) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    state.boundTexture = texture;
    state.textureKnown = true;
}

void forgetUniforms() { state.uniforms.clear(); }

void drawQueue() {
    if (state.quads == 0) return;
    TexturedShader* s = state.shader;
    const int quads = state.quads;
    state.quads = 0;
    if (!s || s->program() == 0) {
        state.vertices.clear();
        return;
    }
    // Quads all in white (sprites as they are, the common case) go out
    // without colours: fewer bytes per quad, and no colour to fetch,
    // interpolate and multiply per pixel.
    const BatchVertex& first = state.vertices[0];
    const RGBAColor firstColor{first.r, first.g, first.b, first.a};
    TexturedShader* one = oneColorShaderFor(s, firstColor);
    const bool oneColor = one && one->program() != 0 && queueHasOneColor();
    if (oneColor) s = one;
    s->use();
    ensureBuffers();
    // The vertices go from client memory: the driver copies them into
    // fresh storage of its own at the draw. Rewriting one vertex buffer
    // object instead makes a software renderer wait, at every flush, until
    // the draws that read its previous contents are rasterised.
    pointAttributes(s, oneColor ? static_cast<const void*>(state.plain.data()) : state.vertices.data(), oneColor);
    setUniforms(s);
    bindTexture(state.texture);
    // Plain vertices go out as separate triangles, six a quad: a software
    // renderer assembles and sets up a plain triangle list for less than it
    // spends looking four shared vertices up through the indices.
    if (state.unblended) glDisable(GL_BLEND);
    if (oneColor)
        lfDrawArrays(GL_TRIANGLES, 0, quads * 6);
    else
        lfDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    if (state.unblended) glEnable(GL_BLEND);
    state.vertices.clear();
}

// Unbinds the buffers so that drawing from client memory works again.
void releaseBufferState() {
    if (state.buffersBound) {
        disableBatchAttributes();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        state.buffersBound = false;
    }
}

}  // namespace

void beginBatchedDrawing() {
    if (state.depth++ > 0) return;
    // Anything may have changed GL state since the last batch.
    state.textureKnown = false;
    state.buffersBound = false;
    state.attribs = AttribLayout{};
    for (int& slot : state.enabledSlots) slot = -1;
    forgetUniforms();
    Shader::forgetCurrentProgram();
}

void endBatchedDrawing() {
    if (state.depth == 0) return;
    if (--state.depth > 0) return;
    drawQueue();
    releaseBufferState();
}

bool isBatchedDrawingOn() { return state.depth > 0; }

void flushBatchedDrawing() { drawQueue(); }

int queuedBatchQuads() { return state.quads; }

void setBatchMerging(bool on) { state.merging = on; }
bool batchMerging() { return state.merging; }

namespace quad_batch {

TexturedShader* batchShaderFor(TexturedShader* shader) {
    if (!shader) return nullptr;
    if (shader->colorIsAttribute) return shader;
    if (shader == TexturedShader::instance(false)) return ColoredTexturedShader::instance(false);
    if (shader == TexturedShader::instance(true)) return ColoredTexturedShader::instance(true);
    return nullptr;
}

BatchVertex* reserveQuads(TexturedShader* batchShader, unsigned texture, int n, bool unblended) {
    if (state.quads > 0 && (batchShader != state.shader || texture != state.texture || unblended != state.unblended ||
                            state.quads + n > kMaxQuads))
        drawQueue();
    state.shader = batchShader;
    state.texture = texture;
    state.unblended = unblended;
    const size_t at = state.vertices.size();
    state.vertices.resize(at + size_t(n) * 4);
    return state.vertices.data() + at;
}

void commitQuads(int n) {
    state.quads += n;
    if (!state.merging) drawQueue();
}

int maxQuadsPerDraw() { return kMaxQuads; }

void queue(TexturedShader* batchShader, unsigned texture, const BatchVertex corners[4]) {
    BatchVertex* v = reserveQuads(batchShader, texture, 1);
    std::memcpy(v, corners, 4 * sizeof(BatchVertex));
    commitQuads(1);
}

void beforeImmediateDraw() {
    drawQueue();
    releaseBufferState();
    // Immediate draws set u_transform and bind textures of their own.
    forgetUniforms();
    state.textureKnown = false;
}

void beforeStateChange() { drawQueue(); }

void textureBindingChanged() {
    drawQueue();
    state.textureKnown = false;
}

void contextLost() {
    // Offscreen targets belonged to the lost context as well.
    RenderTarget::contextLost();
    PictureAtlas::contextLost();
    state.vertices.clear();
    state.quads = 0;
    state.indexBuffer = 0;
    state.buffersBound = false;
    state.attribs = AttribLayout{};
    for (int& slot : state.enabledSlots) slot = -1;
    state.textureKnown = false;
    forgetUniforms();
}

}  // namespace quad_batch
