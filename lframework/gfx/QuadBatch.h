#pragma once
// Batched drawing of textured quads.
//
// While batched drawing is on (between beginBatchedDrawing and
// endBatchedDrawing; the application's frame is always drawn this way), the
// textured-quad functions of GLDrawer and the multi-quad drawer do not draw
// at once: each quad is transformed by the top matrix of lGLBatch on the
// CPU, takes the top colour (or its own per-vertex colour) as vertex colour
// and is appended to a queue. Consecutive quads with the same shader and
// texture go out together in one draw call, whichever elements they come
// from. Whatever else touches drawing state (another texture or shader, an
// immediate draw, a blend mode, the scissor box or test, the viewport, the
// projection, a texture upload or deletion, clearing, reading pixels,
// finishing the frame) draws the queue first, so what is drawn and in which
// order does not change.
//
// The queue goes out from client memory with a fixed index buffer (two
// triangles per quad) and the projection as the only transform;
// programs, textures, attribute pointers and uniforms already in place are
// not set again. A queue of the per-vertex colour shader whose quads are
// all in white goes out as positions and texture coordinates only, drawn
// with the texture alone (TexturedShader::untinted): the same pixels for
// less work per vertex and per pixel.
//
// Main thread only, with the GL context current. The header is free of GL.

#include "math/Matrix3x3.h"

class TexturedShader;

// One vertex of a queued quad, already transformed (logic units after the
// element transforms, before the projection).
struct BatchVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
};

// The four vertices of a quad (top-left, top-right, bottom-left,
// bottom-right): its corners transformed by m, its texture coordinates and
// one colour.
inline void quadVertices(const Matrix3x3& m, const Quad2D& corners, const Quad2D& uv, const RGBAColor& c,
                         BatchVertex out[4]) {
    const Vector tl = m.transformPoint(corners.tl), tr = m.transformPoint(corners.tr);
    const Vector bl = m.transformPoint(corners.bl), br = m.transformPoint(corners.br);
    out[0] = BatchVertex{tl.x, tl.y, uv.tl.x, uv.tl.y, c.r, c.g, c.b, c.a};
    out[1] = BatchVertex{tr.x, tr.y, uv.tr.x, uv.tr.y, c.r, c.g, c.b, c.a};
    out[2] = BatchVertex{bl.x, bl.y, uv.bl.x, uv.bl.y, c.r, c.g, c.b, c.a};
    out[3] = BatchVertex{br.x, br.y, uv.br.x, uv.br.y, c.r, c.g, c.b, c.a};
}

// Nests; the outermost end draws what is queued and gives the GL state of
// immediate drawing (client-side arrays) back.
void beginBatchedDrawing();
void endBatchedDrawing();
bool isBatchedDrawingOn();
// Draws the queue now (nothing when it is empty).
void flushBatchedDrawing();
// Quads waiting in the queue.
int queuedBatchQuads();

// With merging off every queued quad is drawn on its own straight away (one
// draw call per quad, the same vertices and state as when merged): the
// element-by-element drawing that merged drawing must match. On by default.
void setBatchMerging(bool on);
bool batchMerging();

class BatchedDrawingScope {
public:
    BatchedDrawingScope() { beginBatchedDrawing(); }
    ~BatchedDrawingScope() { endBatchedDrawing(); }
    BatchedDrawingScope(const BatchedDrawingScope&) = delete;
    BatchedDrawingScope& operator=(const BatchedDrawingScope&) = delete;
};

// For the renderer's own files.
namespace quad_batch {

// The shader a quad drawn with `shader` goes out with in a batch: shaders
// that take their colour per vertex serve as they are, the two plain
// textured shaders map to the per-vertex colour shader (with the same
// masking); null for any other shader (it cannot be batched).
TexturedShader* batchShaderFor(TexturedShader* shader);

// Appends one quad, corners top-left, top-right, bottom-left,
// bottom-right, transformed already. Batched drawing must be on.
void queue(TexturedShader* batchShader, unsigned texture, const BatchVertex corners[4]);

// Room for n more quads of (shader, texture) at the end of the queue,
// drawing what is queued first when its state differs or it is full; the
// caller writes 4 * n vertices there and then calls commitQuads(n). n is at
// most maxQuadsPerDraw(). Unblended quads (opaque ones that blending would
// only copy) go out in draws of their own with blending switched off for
// the draw.
BatchVertex* reserveQuads(TexturedShader* batchShader, unsigned texture, int n, bool unblended = false);
void commitQuads(int n);
int maxQuadsPerDraw();

// Before a draw that uses client-side arrays: the queue is drawn and the
// buffers, attribute arrays and cached uniforms of batched drawing are
// given up.
void beforeImmediateDraw();
// Before a change of drawing state (blend, scissor, viewport, projection,
// clearing, reading): the queue is drawn.
void beforeStateChange();
// Something bound another texture or deleted one: the queue is drawn and
// the bound texture is no longer known.
void textureBindingChanged();
// The GL context was lost: the buffer names and caches are forgotten.
void contextLost();

}  // namespace quad_batch
