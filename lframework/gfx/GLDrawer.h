#pragma once
// Immediate drawing of the visual layer. Every function takes vertices in
// logic units (client memory, one Vector per vertex), reads the transform
// and colour in force from lGLBatch, picks a shader and issues one draw
// call. Between startBatchSingleTextureDrawing and
// finishBatchSingleTextureDrawing the textured quad functions collect their
// quads (transformed on the CPU) and the finish draws them all in one call.
// Main thread only, with the GL context current.
//
// The header is free of GL headers; primitive modes take the GL values
// (DrawMode below matches them).

#include "gfx/DrawLayout.h"
#include "math/Geometry.h"

class TexturedShader;
class Texture2D;

enum DrawMode : unsigned {
    DRAW_POINTS = 0x0000,
    DRAW_LINES = 0x0001,
    DRAW_LINE_LOOP = 0x0002,
    DRAW_LINE_STRIP = 0x0003,
    DRAW_TRIANGLES = 0x0004,
    DRAW_TRIANGLE_STRIP = 0x0005,
    DRAW_TRIANGLE_FAN = 0x0006,
};

// The texture name that means "no texture object".
inline constexpr unsigned kNoTextureName = 0x10000;

// Solid colour, GL_LINE_LOOP.
void drawPolygon(const Vector* vertices, int count, RGBAColor color);
// Solid colour, the given primitive mode. A polygon wholly beyond one edge
// of the screen is not sent.
void drawSolidPolygonWOBorder(const Vector* vertices, int count, RGBAColor color, unsigned mode);
// The same, sent wherever it lies: a draw off the screen touches no pixel
// but has the driver prepare its pipeline for the state (gfx/DrawWarmUp).
void sendSolidPolygon(const Vector* vertices, int count, RGBAColor color, unsigned mode);
// The quad in the colour in force: filled as a triangle fan, else outlined
// as a closed loop (corners top-left, top-right, bottom-right, bottom-left).
void drawGLColorAtQuad(Quad2D quad, bool filled);

void drawTexturedPolygon(const Vector* vertices, const Vector* texCoords, int count, unsigned mode, unsigned textureName,
                         bool mask);
void drawTexturedPolygonWithShader(const Vector* vertices, const Vector* texCoords, int count, unsigned mode,
                                   unsigned textureName, TexturedShader* shader);
// Two triangles (top-right, top-left, bottom-right, top-left, bottom-left,
// bottom-right); collected instead while batch mode is on.
void drawGLTextureQuadAtQuad(Quad2D texCoords, Quad2D vertices, unsigned textureName, bool mask);
// The same with four free corners (top-left, top-right, bottom-left,
// bottom-right).
void drawGLTextureQuadAtPoly(Quad2D texCoords, const Vector* vertices, unsigned textureName, bool mask);
// drawGLTextureQuadAtQuad for a quad whose sampled texels are all opaque:
// in an opaque colour under a blend function that lets an opaque source
// replace the screen (ElementBlend::opaqueSourceReplaces) it is drawn with
// blending off, the same pixels for less work per pixel; otherwise, and in
// the single-texture batch, it is drawn as any quad.
void drawOpaqueTextureQuadAtQuad(Quad2D texCoords, Quad2D vertices, unsigned textureName, bool mask);
//
// Solid and textured quads whose colour in force adds nothing under the
// blend function in force (ElementBlend::sourceChangesNothing: a fully
// transparent veil, a faded-out picture) are not drawn at all.

// Per-vertex colours; a null shader means ColoredTexturedShader.
void drawColoredTexturedPolygonWOBorder(const Vector* vertices, const RGBAColor* colors, const Vector* texCoords,
                                        int count, unsigned textureName, unsigned mode);
void drawColoredTexturedPolygonWOBorderWithShader(const Vector* vertices, const RGBAColor* colors,
                                                  const Vector* texCoords, int count, unsigned textureName,
                                                  unsigned mode, TexturedShader* shader);

// The whole picture (quad -1, at its quick size) or one atlas quad at
// (x, y).
void drawImageQuad(Texture2D* texture, int quad, float x, float y);
// Fills the rectangle (x, y, width, height) with copies of the quad (or of
// the whole picture for quad -1), the pattern shifted by (offsetX,
// offsetY); the last row and column are cut, not scaled (see
// forEachTileCell). One draw per cell unless batch mode is on.
void drawImageTiled(Texture2D* texture, int quad, float x, float y, float width, float height, float offsetX,
                    float offsetY);

// Sets the GL scissor box to the logic rectangle (see scissorBoxFor);
// enabling the scissor test is the caller's.
void setScissorRectangle(float x, float y, float width, float height);

void startBatchSingleTextureDrawing();
void finishBatchSingleTextureDrawing();

// Draws the quads of a multi-quad drawer (texture coordinates and corners
// per quad, optional colour per quad) through batched drawing (see
// QuadBatch.h): true when they were queued (or there was nothing to draw),
// false when batched drawing is off, the single-texture batch is on or the
// shader cannot be batched; the caller then draws them immediately. A null
// shader means the per-vertex colour shader with colours, else the plain
// textured one.
bool drawTexturedQuads(const Quad2D* texCoords, const Quad2D* corners, const RGBAColor* colors, int n,
                       unsigned textureName, TexturedShader* shader);

// Draws every quad held back (by the single-texture batch and by batched
// drawing) before something changes drawing state.
void drawHeldQuads();

// Batch state, for callers that need to know and for tests.
bool isBatchDrawModeOn();
unsigned batchTextureName();
int batchVertexCount();

// Every draw call of the renderer goes through these hooks, so that a test
// can count or inspect draw calls. The defaults call GL directly.
struct GLDrawHooks {
    void (*drawArrays)(unsigned mode, int first, int count);
    void (*drawElements)(unsigned mode, int count, unsigned type, const void* indices);
};
GLDrawHooks& glDrawHooks();
const GLDrawHooks& defaultGLDrawHooks();
void lfDrawArrays(unsigned mode, int first, int count);
void lfDrawElements(unsigned mode, int count, unsigned type, const void* indices);
