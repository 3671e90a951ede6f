// Batched drawing: quads of one texture and shader share draw calls, state
// changes split them where they must, held quads are drawn before anything
// that would see the frame without them, and the single-texture batch keeps
// each quad's own texture.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/ElementBlend.h"
#include "gfx/GLDrawer.h"
#include "gfx/GLFrame.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "gfx/ScissorTest.h"
#include "gfx/Shader.h"
#include "support_gl/GLTestSupport.h"

namespace {

using lftest::Rgba;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

Quad2D rect(float x, float y, float w, float h) { return Quad2D{{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}; }

class BatchedDrawingTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useSurface(640, 960);
        setUpScreen(640, 960);
        // 4 x 4 atlas: four 2 x 2 quads, red, green, blue, white.
        std::vector<uint8_t> px(4 * 4 * 4);
        const Rgba cells[4] = {kRed, kGreen, kBlue, kWhite};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const Rgba c = cells[(y / 2) * 2 + x / 2];
                uint8_t* p = &px[size_t(y * 4 + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        atlas_ = makeTexture(4, 4, px.data());
        const uint8_t half[4] = {128, 128, 128, 128};
        other_ = makeTexture(1, 1, half);
    }
    void TearDown() override {
        setBatchMerging(true);
        while (isBatchedDrawingOn()) endBatchedDrawing();
        GLTest::TearDown();
    }
    // Atlas cell i (0 red, 1 green, 2 blue, 3 white), sampled at its middle.
    static Quad2D cell(int i) {
        const float s = float(i % 2) * 0.5f + 0.25f, t = float(i / 2) * 0.5f + 0.25f;
        return Quad2D{{s, t}, {s, t}, {s, t}, {s, t}};
    }
    size_t elementCalls() const {
        size_t n = 0;
        for (const lftest::DrawCall& c : const_cast<BatchedDrawingTest*>(this)->drawCalls().calls()) n += c.elements;
        return n;
    }

    GLuint atlas_ = 0;
    GLuint other_ = 0;
};

TEST_F(BatchedDrawingTest, ManySpritesOfOneAtlasTakeAHandfulOfDrawCalls) {
    struct Case {
        int sprites;
        size_t mostCalls;
    };
    // Up to 16,384 quads fit the 16-bit indices of one call.
    const Case cases[] = {{1, 1}, {1000, 1}, {16384, 1}, {16385, 2}, {40000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprites);
        setUpScreen(640, 960);
        drawCalls().clear();
        {
            BatchedDrawingScope batched;
            for (int i = 0; i < c.sprites; ++i) {
                // Every sprite under its own transform and colour, as elements
                // of a tree draw them.
                lGLBatch.applyAndPushMatrix(Matrix3x3::translation(float(i % 32) * 20, float(i / 32 % 48) * 20));
                const float tint = i % 2 ? 1.0f : 0.5f;
                lGLBatch.applyAndPushColor(RGBAColor{tint, tint, tint, 1});
                drawGLTextureQuadAtQuad(cell(i % 4), rect(0, 0, 20, 20), atlas_, false);
                lGLBatch.popColor();
                lGLBatch.popMatrix();
            }
            EXPECT_EQ(drawCalls().count() + (queuedBatchQuads() > 0), c.mostCalls);
        }
        ASSERT_TRUE(noGLError());
        EXPECT_EQ(drawCalls().count(), c.mostCalls);
        int indices = 0;
        for (const lftest::DrawCall& d : drawCalls().calls()) {
            EXPECT_TRUE(d.elements);
            EXPECT_EQ(d.mode, unsigned(GL_TRIANGLES));
            indices += d.count;
        }
        EXPECT_EQ(indices, 6 * c.sprites);
        // The last sprites drawn are on top: sprite n - 1 covers its cell.
        const int last = c.sprites - 1;
        const float x = float(last % 32) * 20 + 10, y = float(last / 32 % 48) * 20 + 10;
        const Rgba colours[4] = {kRed, kGreen, kBlue, kWhite};
        Rgba want = colours[last % 4];
        if (last % 2 == 0) want = Rgba{uint8_t(want.r / 2), uint8_t(want.g / 2), uint8_t(want.b / 2), 255};
        EXPECT_TRUE(expectPixelAtLogic(x, y, want));
    }
}

// Each step draws or changes state; the calls that must come out are listed
// as the number of quads each draw call carries (0 for an immediate draw,
// which here is never a triangle list).
TEST_F(BatchedDrawingTest, StateChangesSplitBatchesOnlyWhereTheyMust) {
    enum Step { kAtlasQuad, kOtherQuad, kMaskedQuad, kSolid, kBlendSame, kBlendOther, kScissorOn, kScissorOff };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> calls;
    };
    const Case cases[] = {
        {"one texture", {kAtlasQuad, kAtlasQuad, kAtlasQuad}, {3}},
        {"texture change", {kAtlasQuad, kAtlasQuad, kOtherQuad, kAtlasQuad}, {2, 1, 1}},
        {"masking shader", {kAtlasQuad, kMaskedQuad, kMaskedQuad, kAtlasQuad}, {1, 2, 1}},
        {"immediate draw between", {kAtlasQuad, kSolid, kAtlasQuad}, {1, 0, 1}},
        {"same blend function again", {kAtlasQuad, kBlendSame, kAtlasQuad}, {2}},
        {"other blend function", {kAtlasQuad, kBlendOther, kAtlasQuad}, {1, 1}},
        {"scissor", {kAtlasQuad, kScissorOn, kAtlasQuad, kScissorOff, kAtlasQuad}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUpScreen(640, 960);
        ElementBlend::applyMode(1);
        drawCalls().clear();
        {
            BatchedDrawingScope batched;
            float x = 0;
            for (Step s : c.steps) {
                switch (s) {
                case kAtlasQuad: drawGLTextureQuadAtQuad(cell(0), rect(x, 0, 10, 10), atlas_, false); break;
                case kOtherQuad: drawGLTextureQuadAtQuad(cell(0), rect(x, 0, 10, 10), other_, false); break;
                case kMaskedQuad: drawGLTextureQuadAtQuad(cell(1), rect(x, 0, 10, 10), atlas_, true); break;
                case kSolid: drawGLColorAtQuad(rect(x, 0, 10, 10), true); break;
                case kBlendSame: ElementBlend::applyMode(1); break;
                case kBlendOther: ElementBlend::applyMode(0); break;
                case kScissorOn:
                    setScissorTestEnabled(true);
                    setScissorRectangle(0, 0, 640, 960);
                    break;
                case kScissorOff: setScissorTestEnabled(false); break;
                }
                x += 10;
            }
        }
        setScissorTestEnabled(false);
        ElementBlend::applyMode(1);
        ASSERT_TRUE(noGLError());
        std::vector<int> got;
        for (const lftest::DrawCall& d : drawCalls().calls()) got.push_back(d.mode == GL_TRIANGLES ? d.count / 6 : 0);
        EXPECT_EQ(got, c.calls);
    }
}

TEST_F(BatchedDrawingTest, HeldQuadsAreDrawnBeforeTheFrameIsReadOrTheStateChanges) {
    struct Case {
        const char* name;
        void (*act)();
    };
    const Case cases[] = {
        {"flush", [] { flushBatchedDrawing(); }},
        {"finish", [] { LF::GLFrame::finishCommands(); }},
        {"projection", [] { lGLBatch.setDefaultProjectionAndColor(); }},
        {"viewport", [] { LF::GLFrame::setViewport(0, 0, 640, 960); }},
        {"blending off", [] { ElementBlend::applyMode(6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUpScreen(640, 960);
        drawCalls().clear();
        beginBatchedDrawing();
        drawGLTextureQuadAtQuad(cell(2), rect(100, 100, 50, 50), atlas_, false);
        EXPECT_EQ(drawCalls().count(), 0u);
        EXPECT_EQ(queuedBatchQuads(), 1);
        c.act();
        EXPECT_EQ(queuedBatchQuads(), 0);
        EXPECT_EQ(drawCalls().count(), 1u);
        EXPECT_TRUE(expectPixelAtLogic(125, 125, kBlue));
        endBatchedDrawing();
        ElementBlend::enableBlending();
        EXPECT_EQ(drawCalls().count(), 1u);
    }

    // Reading the frame back sees what was queued before it.
    setUpScreen(640, 960);
    beginBatchedDrawing();
    drawGLTextureQuadAtQuad(cell(1), rect(0, 0, 640, 960), atlas_, false);
    std::vector<uint8_t> frame;
    ASSERT_TRUE(LF::GLFrame::readPixelsTopDown(640, 960, frame));
    endBatchedDrawing();
    ASSERT_EQ(frame.size(), size_t(640 * 960 * 4));
    EXPECT_EQ(frame[size_t(480 * 640 + 320) * 4 + 1], 255);  // green
    EXPECT_EQ(frame[size_t(480 * 640 + 320) * 4 + 0], 0);
    ASSERT_TRUE(noGLError());
}

TEST_F(BatchedDrawingTest, ImmediateDrawingAfterABatchStillReadsClientMemory) {
    // The batch leaves its buffers bound while it is on; a later immediate
    // draw (client-side arrays) and one after the batch ended must work.
    beginBatchedDrawing();
    drawGLTextureQuadAtQuad(cell(0), rect(0, 0, 100, 100), atlas_, false);
    flushBatchedDrawing();
    const Vector v[6] = {{200, 0}, {300, 0}, {200, 100}, {300, 0}, {300, 100}, {200, 100}};
    const Vector t[6] = {{0.75f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.75f}};
    drawTexturedPolygon(v, t, 6, DRAW_TRIANGLES, atlas_, false);
    endBatchedDrawing();
    const Vector below[4] = {{0, 200}, {100, 200}, {100, 300}, {0, 300}};
    drawSolidPolygonWOBorder(below, 4, RGBAColor{0, 0, 1, 1}, DRAW_TRIANGLE_FAN);
    ASSERT_TRUE(noGLError());
    EXPECT_TRUE(expectPixelAtLogic(50, 50, kRed));
    EXPECT_TRUE(expectPixelAtLogic(250, 50, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(50, 250, kBlue));
    EXPECT_TRUE(expectPixelAtLogic(250, 250, kBlack));
}

TEST_F(BatchedDrawingTest, SingleTextureBatchKeepsEachQuadsTexture) {
    // Collected quads of two textures: each run is drawn with its own
    // texture, in order, with and without batched drawing around it.
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "immediate");
        setUpScreen(640, 960);
        drawCalls().clear();
        if (batched) beginBatchedDrawing();
        startBatchSingleTextureDrawing();
        drawGLTextureQuadAtQuad(cell(0), rect(0, 0, 100, 100), atlas_, false);
        drawGLTextureQuadAtQuad(cell(0), rect(100, 0, 100, 100), atlas_, false);
        drawGLTextureQuadAtQuad(cell(0), rect(50, 50, 100, 100), other_, false);
        finishBatchSingleTextureDrawing();
        if (batched) endBatchedDrawing();
        ASSERT_TRUE(noGLError());
        EXPECT_EQ(drawCalls().count(), 2u);
        EXPECT_TRUE(expectPixelAtLogic(25, 25, kRed));
        EXPECT_TRUE(expectPixelAtLogic(175, 25, kRed));
        // Half-grey premultiplied over red: 128 + 255 x (1 - 0.5).
        EXPECT_TRUE(expectPixelAtLogic(75, 75, Rgba{255, 128, 128, 255}));
        EXPECT_TRUE(expectPixelAtLogic(125, 125, Rgba{128, 128, 128, 255}));
    }
}

TEST_F(BatchedDrawingTest, QuadsOfOneColourGoOutWithoutColoursAndDrawTheSamePixels) {
    // A run of quads in white goes out as positions and texture
    // coordinates only (16 bytes a vertex, a plain triangle list) through
    // the shader without a colour; any other run keeps per-vertex colours
    // and the index buffer. Either way the pixels are those of the quads
    // drawn one by one, immediately.
    const RGBAColor white{1, 1, 1, 1}, tint{1, 0.5f, 0.25f, 0.5f};
    struct Case {
        const char* name;
        std::vector<RGBAColor> colours;  // one quad each
        bool mask;
        bool withoutColours;
    };
    const Case cases[] = {
        {"white", {white, white, white, white}, false, true},
        {"one tint", {tint, tint, tint}, false, false},
        {"white, the last tinted", {white, white, white, tint}, false, false},
        {"tinted, then white", {tint, white, white}, false, false},
        {"white, masking", {white, white}, true, false},
    };
    // 4 x 4 texture, every texel different, sampled across its whole
    // width: wrong texture coordinates or a wrong stride show.
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < 16; ++i) {
        const uint8_t a = uint8_t(i % 3 == 0 ? 128 : 255);
        px[i * 4 + 0] = uint8_t(i * 16 * a / 255), px[i * 4 + 1] = uint8_t((255 - i * 16) * a / 255);
        px[i * 4 + 2] = uint8_t(i % 2 ? a : 0), px[i * 4 + 3] = a;
    }
    const GLuint texture = makeTexture(4, 4, px.data());
    const Quad2D whole = rect(0, 0, 1, 1);
    auto drawQuads = [&](const Case& c) {
        for (size_t q = 0; q < c.colours.size(); ++q) {
            lGLBatch.applyAndPushColor(c.colours[q]);
            // Overlapping, so that blending of one over another shows too.
            drawGLTextureQuadAtQuad(whole, rect(40.f + float(q) * 30, 40.f + float(q) * 20, 64, 64), texture, c.mask);
            lGLBatch.popColor();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUpScreen(640, 960);
        drawQuads(c);
        const std::vector<uint8_t> alone = readPixels();

        setUpScreen(640, 960);
        drawCalls().clear();
        GLint stride = -1, colourArray = -1;
        bool untinted = false;
        drawCalls().onDraw = [&](const lftest::DrawCall&) {
            GLint program = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            untinted = program == TexturedShader::untinted()->program();
            const GLint position = glGetAttribLocation(GLuint(program), "a_position");
            glGetVertexAttribiv(GLuint(position), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            const GLint colour = glGetAttribLocation(GLuint(program), "a_color");
            colourArray = 0;
            if (colour >= 0) glGetVertexAttribiv(GLuint(colour), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &colourArray);
        };
        {
            BatchedDrawingScope batched;
            drawQuads(c);
        }
        drawCalls().onDraw = nullptr;
        ASSERT_TRUE(noGLError());
        ASSERT_EQ(drawCalls().count(), 1u);
        EXPECT_EQ(drawCalls().last().elements, !c.withoutColours);
        EXPECT_EQ(drawCalls().last().count, int(c.colours.size()) * 6);
        EXPECT_EQ(untinted, c.withoutColours);
        EXPECT_EQ(stride, c.withoutColours ? 16 : GLint(sizeof(BatchVertex)));
        EXPECT_EQ(colourArray != 0, !c.withoutColours);

        const std::vector<uint8_t> batched = readPixels();
        ASSERT_EQ(batched.size(), alone.size());
        size_t differ = 0, lit = 0;
        int largest = 0;
        for (size_t i = 0; i < batched.size(); i += 4) {
            int most = 0;
            for (size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(int(batched[i + k]) - int(alone[i + k])));
            differ += most > 0;
            largest = std::max(largest, most);
            lit += batched[i] + batched[i + 1] + batched[i + 2] > 0;
        }
        EXPECT_GT(lit, 64u * 64u);
        if (c.withoutColours) {
            // The same shader arithmetic as immediate drawing in white.
            EXPECT_EQ(differ, 0u) << "largest channel difference " << largest;
        } else {
            // Per-vertex colours against the uniform of immediate drawing
            // may round one level apart.
            EXPECT_LE(largest, 1);
        }
    }
}

TEST_F(BatchedDrawingTest, MaskedQuadsDiscardInABatchAsWhenDrawnAlone) {
    glDisable(GL_BLEND);
    const uint8_t halfAlpha[4] = {128, 128, 128, 128};
    const GLuint texture = makeTexture(1, 1, halfAlpha);
    const Quad2D whole = rect(0, 0, 1, 1);
    beginBatchedDrawing();
    lGLBatch.applyAndPushColor(RGBAColor{1, 1, 1, 0.05f});  // final alpha 0.025
    drawGLTextureQuadAtQuad(whole, rect(100, 100, 100, 100), texture, true);
    drawGLTextureQuadAtQuad(whole, rect(300, 100, 100, 100), texture, false);
    lGLBatch.popColor();
    endBatchedDrawing();
    ASSERT_TRUE(noGLError());
    EXPECT_TRUE(expectPixelAtLogic(150, 150, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(350, 150, Rgba{128, 128, 128, 6}));
    glEnable(GL_BLEND);
}

}  // namespace
