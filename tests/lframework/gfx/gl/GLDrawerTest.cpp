/*
 * Tests the 2D drawing helpers against a live GL context from lftest::GLTest. Each test picks a
 * surface size and logic screen, draws with colour and matrix pushed on lGLBatch and popped
 * afterwards, then checks the draw calls recorded by drawCalls() and pixels read back at physical
 * or logic coordinates. Some tests hook drawCalls().onDraw to read the vertex positions and
 * u_transform the shader saw at that moment. Batched tests bracket quads with
 * startBatchSingleTextureDrawing and finishBatchSingleTextureDrawing and expect a single draw call
 * only at the finish.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/Shader.h"
#include "support_gl/GLTestSupport.h"

namespace {

using lftest::Rgba;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Corners come in strip order: top-left, top-right, bottom-left, bottom-right. For example,
// rect(10, 20, 100, 50) gives (10,20), (110,20), (10,70), (110,70).
Quad2D rect(float x, float y, float w, float h) {
    return Quad2D{{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
}
// Used as texture coordinates, so a quad samples the whole texture.
const Quad2D kWholeTexture = rect(0, 0, 1, 1);

// What the draw call in progress reads: the bound program's attribute
// pointer and u_transform.
std::vector<Vector> positionsAtDraw(int count) {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint slot = glGetAttribLocation(GLuint(program), "a_position");
    void* pointer = nullptr;
    // Only meaningful inside onDraw, while the client-side pointer bound for this draw still
    // points at its array. count must not exceed the vertices actually passed.
    glGetVertexAttribPointerv(GLuint(slot), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    const Vector* v = static_cast<const Vector*>(pointer);
    return std::vector<Vector>(v, v + count);
}

Matrix3x3 transformAtDraw() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    Matrix3x3 m{};
    // Reads all nine floats of the 3x3 uniform into m.m in one call.
    glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "u_transform"), m.m);
    return m;
}

void expectMatrixNear(const Matrix3x3& got, const Matrix3x3& want) {
    // The projection is computed in float, so each element is compared with a tolerance rather
    // than exactly.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "element " << i;
}

class GLDrawerTest : public lftest::GLTest {
protected:
    GLuint whiteTexture() {
        const uint8_t white[4] = {255, 255, 255, 255};
        // A white texel passes the colour in force, or the vertex colour, through unchanged.
        return makeTexture(1, 1, white);
    }
    // 2 x 2: red, green on the top row; blue, white below.
    GLuint fourColourTexture() {
        // Row-major RGBA bytes. With kWholeTexture the first row lands at the top of the quad, as
        // the quadrant checks below rely on.
        const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        return makeTexture(2, 2, px);
    }
    // The colour is popped after the fill, so consecutive calls never stack colours on one
    // another.
    void fillLogic(float x, float y, float w, float h, RGBAColor c) {
        lGLBatch.applyAndPushColor(c);
        drawGLColorAtQuad(rect(x, y, w, h), true);
        lGLBatch.popColor();
    }
};

TEST_F(GLDrawerTest, FitLetterboxLeavesTheRowsAboveAndBelowBlack) {
    setUpScreen(640, 960);  // 750 x 1334 pixels: bars of 104.5 px above and below
    fillLogic(0, 0, 640, 960, solidOpaqueRGBA);
    ASSERT_TRUE(noGLError());
    EXPECT_EQ(drawCalls().count(), 1u);
    for (int x : {0, 374, 749}) {
        // Scale 750/640 = 1.171875 gives 960 × 1.171875 = 1125 rows and bars of (1334 − 1125) / 2
        // = 104.5. Rows 104, 105, 1229 and 1230 are skipped because the edges half-cover them.
        for (int y : {0, 50, 103}) EXPECT_TRUE(expectPixel(x, y, kBlack));
        for (int y : {106, 667, 1228}) EXPECT_TRUE(expectPixel(x, y, kWhite));
        for (int y : {1231, 1290, 1333}) EXPECT_TRUE(expectPixel(x, y, kBlack));
    }
    // The corners of the logic screen are where the manager says.
    EXPECT_TRUE(expectPixelAtLogic(0.5f, 0.5f, kWhite));
    // This is the centre of the last logic pixel; y = −1 and y = 961 fall in the bars.
    EXPECT_TRUE(expectPixelAtLogic(639.5f, 959.5f, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(320, -1, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(320, 961, kBlack));
}

TEST_F(GLDrawerTest, FillCutsTheLogicScreenInsteadOfAddingBars) {
    setUpScreen(640, 960, AspectModeFill);  // offset x -50.13: the sides are cut
    fillLogic(0, 0, 640, 960, RGBAColor{0, 0, 1, 1});
    fillLogic(0, 0, 50, 960, RGBAColor{1, 0, 0, 1});  // entirely outside the surface
    ASSERT_TRUE(noGLError());
    // Physical column 0 is logic x ≈ 50.13, just right of the red strip, so every sampled pixel
    // stays blue.
    for (int x : {0, 374, 749})
        for (int y : {0, 667, 1333}) EXPECT_TRUE(expectPixel(x, y, kBlue));
}

TEST_F(GLDrawerTest, ScissorBoxClipsDrawing) {
    struct Case {
        int surfaceW, surfaceH;
        Rectangle logic;
        GLint box[4];  // x, y (window, upwards), width, height
    };
    // First case at scale 2: x = 10 × 2 = 20 and width 200. The box's y counts up from the bottom,
    // so 1920 − (20 + 50) × 2 = 1780, with height 100.
    const Case cases[] = {
        // Aspect ratio 2, no offset, viewport y 0, physical height 1920.
        {1280, 1920, {10, 20, 100, 50}, {20, 1780, 200, 100}},
        // The 750 x 1334 fit surface, bars above and below.
        {750, 1334, {100, 100, 200, 300}, {117, 760, 234, 351}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.surfaceW << "x" << c.surfaceH);
        useSurface(c.surfaceW, c.surfaceH);
        setUpScreen(640, 960);
        setScissorRectangle(c.logic.x, c.logic.y, c.logic.width, c.logic.height);
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(std::vector<GLint>(box, box + 4), std::vector<GLint>(c.box, c.box + 4));

        glEnable(GL_SCISSOR_TEST);
        // The fill is larger than the logic screen, so only the scissor box limits the red.
        fillLogic(-100, -100, 840, 1160, RGBAColor{1, 0, 0, 1});
        glDisable(GL_SCISSOR_TEST);
        ASSERT_TRUE(noGLError());

        // In rows counted from the top.
        const int left = c.box[0], right = c.box[0] + c.box[2] - 1;
        // Converts the upward window box into rows from the top. For the first case that gives top
        // 1920 − 1880 = 40 and bottom 1920 − 1 − 1780 = 139, which is logic y 20 to 70 doubled.
        const int top = c.surfaceH - (c.box[1] + c.box[3]), bottom = c.surfaceH - 1 - c.box[1];
        const int midX = (left + right) / 2, midY = (top + bottom) / 2;
        EXPECT_TRUE(expectPixel(left, top, kRed));
        EXPECT_TRUE(expectPixel(right, bottom, kRed));
        EXPECT_TRUE(expectPixel(midX, midY, kRed));
        // A pixel one past each edge stays black, showing the box clips exactly at its border.
        EXPECT_TRUE(expectPixel(left - 1, midY, kBlack));
        EXPECT_TRUE(expectPixel(right + 1, midY, kBlack));
        EXPECT_TRUE(expectPixel(midX, top - 1, kBlack));
        EXPECT_TRUE(expectPixel(midX, bottom + 1, kBlack));
    }
}

TEST_F(GLDrawerTest, SolidPolygonFillsItsShapeInTheGivenColour) {
    useSurface(1280, 1920);
    setUpScreen(640, 960);
    const Vector diamond[4] = {{320, 100}, {500, 480}, {320, 860}, {140, 480}};
    drawSolidPolygonWOBorder(diamond, 4, RGBAColor{0, 1, 0, 1}, DRAW_TRIANGLE_FAN);
    ASSERT_TRUE(noGLError());
    ASSERT_EQ(drawCalls().count(), 1u);
    EXPECT_EQ(drawCalls().last().mode, unsigned(GL_TRIANGLE_FAN));
    EXPECT_EQ(drawCalls().last().count, 4);
    // These points sit just inside the four tips; the ones below sit just outside the edges.
    for (Vector in : {Vector{320, 480}, Vector{320, 110}, Vector{490, 480}, Vector{150, 480}, Vector{320, 850}})
        EXPECT_TRUE(expectPixelAtLogic(in.x, in.y, kGreen));
    for (Vector out : {Vector{150, 150}, Vector{490, 850}, Vector{320, 90}, Vector{510, 480}})
        EXPECT_TRUE(expectPixelAtLogic(out.x, out.y, kBlack));

    // Under a transform: the same shape moved and halved, premultiplied
    // half-transparent red over the green.
    drawCalls().clear();
    // Points are halved and then moved by (320, 240). The centre (320,480) goes to (480,480), the
    // right tip to (570,480) and the left tip to (390,480).
    lGLBatch.applyAndPushMatrix(Matrix3x3::scale(0.5f, 0.5f) * Matrix3x3::translation(320, 240));
    drawSolidPolygonWOBorder(diamond, 4, RGBAColor{0.5f, 0, 0, 0.5f}, DRAW_TRIANGLE_FAN);
    lGLBatch.popMatrix();
    ASSERT_TRUE(noGLError());
    // 0.5 red plus half of the green destination gives 128,128,0. The alpha is 0.5 + 1 × 0.5 = 1.
    EXPECT_TRUE(expectPixelAtLogic(480, 480, Rgba{128, 128, 0, 255}));  // over green
    EXPECT_TRUE(expectPixelAtLogic(560, 480, Rgba{128, 0, 0, 255}));    // over black
    EXPECT_TRUE(expectPixelAtLogic(320, 480, kGreen));                   // left of it
}

TEST_F(GLDrawerTest, ASolidPolygonWhollyBeyondOneEdgeOfTheScreenIsNotSent) {
    useSurface(640, 960);
    setUpScreen(640, 960);
    struct Case {
        const char* what;
        Quad2D quad;
        Matrix3x3 transform;
        bool sent;
    };
    const Matrix3x3 none = Matrix3x3::identity();
    // The "corners beyond different edges" case has every corner off-screen, but no single edge
    // has all four beyond it, so it must still be sent. The last case is judged by its transformed
    // corners.
    const Case cases[] = {
        {"above", rect(0, -776, 640, 200), none, false},
        {"below", rect(0, 961, 640, 50), none, false},
        {"left", rect(-300, 100, 299, 500), none, false},
        {"right", rect(641, 100, 100, 500), none, false},
        {"over the top edge", rect(100, -50, 200, 60), none, true},
        {"corners beyond different edges, covering the screen", rect(-10, -10, 660, 980), none, true},
        {"moved onto the screen by its transform", rect(0, -776, 640, 200), Matrix3x3::translation(0, 776), true},
    };
    for (const Case& c : cases) {
        // The clear comes before each case, so red at (150,5) can only come from that case's quad.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawCalls().clear();
        lGLBatch.applyAndPushMatrix(c.transform);
        lGLBatch.applyAndPushColor(RGBAColor{1, 0, 0, 1});
        drawGLColorAtQuad(c.quad, true);
        lGLBatch.popColor();
        lGLBatch.popMatrix();
        ASSERT_TRUE(noGLError()) << c.what;
        EXPECT_EQ(drawCalls().count(), c.sent ? 1u : 0u) << c.what;
        if (c.sent) {
            EXPECT_TRUE(expectPixelAtLogic(150, 5, kRed)) << c.what;
        }
    }
}

TEST_F(GLDrawerTest, OutlinedQuadIsOneClosedLoop) {
    useSurface(1280, 1920);
    setUpScreen(640, 960);
    std::vector<Vector> drawn;
    drawCalls().onDraw = [&](const lftest::DrawCall& c) { drawn = positionsAtDraw(c.count); };
    lGLBatch.applyAndPushColor(RGBAColor{0, 0, 1, 1});
    // At scale 2 the 0.25 offset puts each edge on a physical pixel centre (100.25 → 200.5), so
    // the one-pixel lines fall in a definite row and column.
    drawGLColorAtQuad(rect(100.25f, 100.25f, 200, 100), false);
    lGLBatch.popColor();
    ASSERT_TRUE(noGLError());
    ASSERT_EQ(drawCalls().count(), 1u);
    EXPECT_EQ(drawCalls().last().mode, unsigned(GL_LINE_LOOP));
    EXPECT_EQ(drawCalls().last().count, 4);
    // Top-left, top-right, bottom-right, bottom-left.
    const std::vector<Vector> want = {{100.25f, 100.25f}, {300.25f, 100.25f}, {300.25f, 200.25f}, {100.25f, 200.25f}};
    // The loop goes around the outline, so the last two corners of rect's strip order are swapped;
    // otherwise the edges would cross as a Z.
    EXPECT_EQ(drawn, want);
    EXPECT_TRUE(expectPixelAtLogic(200, 100.25f, kBlue));  // top edge
    EXPECT_TRUE(expectPixelAtLogic(200, 200.25f, kBlue));  // bottom edge
    EXPECT_TRUE(expectPixelAtLogic(100.25f, 150, kBlue));  // left edge
    EXPECT_TRUE(expectPixelAtLogic(200, 150, kBlack));     // inside stays empty
}

TEST_F(GLDrawerTest, TexturedQuadSamplesTheTextureTimesTheColour) {
    useSurface(1280, 1920);
    setUpScreen(640, 960);
    const GLuint texture = fourColourTexture();
    drawGLTextureQuadAtQuad(kWholeTexture, rect(100, 100, 200, 200), texture, false);
    ASSERT_TRUE(noGLError());
    ASSERT_EQ(drawCalls().count(), 1u);
    EXPECT_EQ(drawCalls().last().mode, unsigned(GL_TRIANGLES));
    EXPECT_EQ(drawCalls().last().count, 6);
    // Quadrant centres map to texture coordinates 0.25 or 0.75, the centres of the 2x2 texels, so
    // each reads one texel whether filtering is nearest or linear.
    EXPECT_TRUE(expectPixelAtLogic(150, 150, kRed));
    EXPECT_TRUE(expectPixelAtLogic(250, 150, kGreen));
    EXPECT_TRUE(expectPixelAtLogic(150, 250, kBlue));
    EXPECT_TRUE(expectPixelAtLogic(250, 250, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(95, 150, kBlack));

    // The colour in force multiplies the texels (premultiplied half alpha).
    lGLBatch.applyAndPushColor(RGBAColor{0.5f, 0.5f, 0.5f, 0.5f});
    const Vector corners[4] = {{400, 100}, {600, 100}, {400, 300}, {600, 300}};
    drawGLTextureQuadAtPoly(kWholeTexture, corners, texture, false);
    lGLBatch.popColor();
    ASSERT_TRUE(noGLError());
    // The red texel times 0.5 gives 128 red over black. The destination alpha of 1 × (1 − 0.5)
    // plus the source 0.5 gives 255.
    EXPECT_TRUE(expectPixelAtLogic(450, 150, Rgba{128, 0, 0, 255}));
    EXPECT_TRUE(expectPixelAtLogic(550, 250, Rgba{128, 128, 128, 255}));
}

TEST_F(GLDrawerTest, MaskingShaderDiscardsNearlyTransparentFragments) {
    useSurface(1280, 1920);
    setUpScreen(640, 960);
    glDisable(GL_BLEND);  // written as computed, so a drawn and a discarded fragment differ
    const uint8_t halfAlpha[4] = {128, 128, 128, 128};
    const GLuint texture = makeTexture(1, 1, halfAlpha);
    lGLBatch.applyAndPushColor(RGBAColor{1, 1, 1, 0.05f});  // final alpha 0.025 < 0.04
    drawGLTextureQuadAtQuad(kWholeTexture, rect(100, 100, 100, 100), texture, true);
    // The same quad with the ordinary shader, so the only difference between the two results is
    // the discard.
    drawGLTextureQuadAtQuad(kWholeTexture, rect(300, 100, 100, 100), texture, false);
    lGLBatch.popColor();
    ASSERT_TRUE(noGLError());
    EXPECT_EQ(drawCalls().count(), 2u);
    EXPECT_TRUE(expectPixelAtLogic(150, 150, kBlack));                // discarded
    // Alpha 0.05 × 128/255 ≈ 0.025, written unblended as 0.025 × 255 ≈ 6. The texel's 128 passes
    // unchanged through the white colour.
    EXPECT_TRUE(expectPixelAtLogic(350, 150, Rgba{128, 128, 128, 6}));  // drawn

    // Above the threshold the masking shader draws too.
    lGLBatch.applyAndPushColor(RGBAColor{1, 1, 1, 0.1f});  // 0.05
    drawGLTextureQuadAtQuad(kWholeTexture, rect(100, 300, 100, 100), texture, true);
    lGLBatch.popColor();
    // 0.1 × 128/255 ≈ 0.05 gives alpha 13.
    EXPECT_TRUE(expectPixelAtLogic(150, 350, Rgba{128, 128, 128, 13}));
}

TEST_F(GLDrawerTest, PerVertexColoursComeFromTheColourArray) {
    useSurface(1280, 1920);
    setUpScreen(640, 960);
    const GLuint texture = whiteTexture();
    // The two triangles share the diagonal (300,100)–(100,300). Each triangle has a single colour
    // on all its vertices, so the sample points read that colour without interpolation.
    const Vector v[6] = {{100, 100}, {300, 100}, {100, 300}, {300, 100}, {300, 300}, {100, 300}};
    const Vector t[6] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    const RGBAColor blue{0, 0, 1, 1}, yellow{1, 1, 0, 1};
    const RGBAColor c[6] = {blue, blue, blue, yellow, yellow, yellow};
    drawColoredTexturedPolygonWOBorder(v, c, t, 6, texture, DRAW_TRIANGLES);
    ASSERT_TRUE(noGLError());
    ASSERT_EQ(drawCalls().count(), 1u);
    EXPECT_TRUE(expectPixelAtLogic(130, 130, kBlue));
    EXPECT_TRUE(expectPixelAtLogic(270, 270, Rgba{255, 255, 0, 255}));
}

TEST_F(GLDrawerTest, BatchedQuadsAreTransformedOnTheCpuAndDrawnOnce) {
    useSurface(1280, 1920);
    setUpScreen(640, 960);
    const GLuint texture = fourColourTexture();
    std::vector<Vector> drawn;
    Matrix3x3 transform{};
    drawCalls().onDraw = [&](const lftest::DrawCall& c) {
        drawn = positionsAtDraw(c.count);
        transform = transformAtDraw();
    };

    // This translation is pushed before the batch starts; the batch applies it to vertices on the
    // CPU.
    lGLBatch.applyAndPushMatrix(Matrix3x3::translation(10, 20));
    startBatchSingleTextureDrawing();
    EXPECT_TRUE(isBatchDrawModeOn());
    drawGLTextureQuadAtQuad(kWholeTexture, rect(0, 0, 100, 100), texture, false);
    const Vector corners[4] = {{200, 0}, {300, 0}, {200, 100}, {300, 100}};
    drawGLTextureQuadAtPoly(kWholeTexture, corners, texture, true);
    EXPECT_EQ(drawCalls().count(), 0u);
    // Two quads of six vertices each.
    EXPECT_EQ(batchVertexCount(), 12);
    EXPECT_EQ(batchTextureName(), texture);
    finishBatchSingleTextureDrawing();
    // Read before the pop: the base entry plus the translation, so the batch left the matrix stack
    // as it found it.
    const size_t depthAfter = lGLBatch.matrixDepth();
    lGLBatch.popMatrix();
    ASSERT_TRUE(noGLError());

    ASSERT_EQ(drawCalls().count(), 1u);
    EXPECT_EQ(drawCalls().last().mode, unsigned(GL_TRIANGLES));
    EXPECT_EQ(drawCalls().last().count, 12);
    // Top-right, top-left, bottom-right, top-left, bottom-left, bottom-right,
    // already translated; the draw gets the projection alone.
    const std::vector<Vector> want = {{110, 20}, {10, 20},   {110, 120}, {10, 20},  {10, 120},  {110, 120},
                                      {310, 20}, {210, 20},  {310, 120}, {210, 20}, {210, 120}, {310, 120}};
    EXPECT_EQ(drawn, want);
    // The uniform holds only the projection, so the translation already baked into the vertices is
    // not applied a second time.
    expectMatrixNear(transform, lGLBatch.projection());
    EXPECT_EQ(depthAfter, 2u);
    EXPECT_FALSE(isBatchDrawModeOn());
    EXPECT_EQ(batchTextureName(), kNoTextureName);
    EXPECT_EQ(batchVertexCount(), 0);

    // The first quad now spans 10 to 110 by 20 to 120, so (35,45) is in its top-left red quadrant.
    // The second quad spans 210 to 310.
    EXPECT_TRUE(expectPixelAtLogic(35, 45, kRed));
    EXPECT_TRUE(expectPixelAtLogic(85, 95, kWhite));
    EXPECT_TRUE(expectPixelAtLogic(285, 45, kGreen));
    EXPECT_TRUE(expectPixelAtLogic(235, 95, kBlue));
    EXPECT_TRUE(expectPixelAtLogic(5, 45, kBlack));  // left of the translated quad
}

TEST_F(GLDrawerTest, ManyQuadsInOneDrawCall) {
    useSurface(1280, 1920);
    setUpScreen(640, 960);
    const GLuint texture = whiteTexture();
    const RGBAColor red{1, 0, 0, 1}, green{0, 1, 0, 1};
    // 32 × 20 = 640 and 48 × 20 = 960 cover the logic screen exactly.
    constexpr int kColumns = 32, kRows = 48;  // 1536 quads of 20 x 20
    auto drawGrid = [&] {
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kColumns; ++col) {
                // The colour changes per quad inside one draw call, so the batch must carry it per
                // vertex.
                lGLBatch.applyAndPushColor((row + col) % 2 ? green : red);
                drawGLTextureQuadAtQuad(kWholeTexture, rect(col * 20.f, row * 20.f, 20, 20), texture, false);
                lGLBatch.popColor();
            }
        }
    };

    startBatchSingleTextureDrawing();
    drawGrid();
    finishBatchSingleTextureDrawing();
    ASSERT_TRUE(noGLError());
    ASSERT_EQ(drawCalls().count(), 1u);
    // 1536 quads × 6 = 9216 vertices.
    EXPECT_EQ(drawCalls().last().count, kColumns * kRows * 6);
    for (int row : {0, 17, 47}) {
        for (int col : {0, 5, 31}) {
            const Rgba want = (row + col) % 2 ? kGreen : kRed;
            EXPECT_TRUE(expectPixelAtLogic(col * 20 + 10.f, row * 20 + 10.f, want)) << row << ", " << col;
        }
    }

    // The same without the batch: one call per quad, the same picture.
    const std::vector<uint8_t> batched = readPixels();
    setUpScreen(640, 960);
    drawCalls().clear();
    drawGrid();
    ASSERT_TRUE(noGLError());
    // 1536 draw calls, one per quad, should give pixels identical to the batched pass.
    EXPECT_EQ(drawCalls().count(), size_t(kColumns * kRows));
    EXPECT_TRUE(readPixels() == batched);
}

TEST_F(GLDrawerTest, EmptyBatchDrawsNothing) {
    setUpScreen(640, 960);
    startBatchSingleTextureDrawing();
    // Finishing with nothing queued sends no draw call and still turns batch mode off.
    finishBatchSingleTextureDrawing();
    EXPECT_EQ(drawCalls().count(), 0u);
    EXPECT_EQ(batchTextureName(), kNoTextureName);
    EXPECT_FALSE(isBatchDrawModeOn());
    EXPECT_TRUE(noGLError());
}

TEST_F(GLDrawerTest, TexturedPolygonInBatchModeDrawsAtOnceWithoutTheTopTransform) {
    useSurface(1280, 1920);
    setUpScreen(640, 960);
    const GLuint texture = whiteTexture();
    const Vector v[4] = {{0, 0}, {50, 0}, {0, 50}, {50, 50}};
    const Vector t[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    lGLBatch.applyAndPushMatrix(Matrix3x3::translation(100, 100));
    startBatchSingleTextureDrawing();
    drawTexturedPolygon(v, t, 4, DRAW_TRIANGLE_STRIP, texture, false);
    // The polygon is drawn at once, before the finish, and the matrix stack is left untouched.
    EXPECT_EQ(drawCalls().count(), 1u);
    EXPECT_EQ(lGLBatch.matrixDepth(), 2u);
    EXPECT_EQ(*lGLBatch.getMatrix(), Matrix3x3::translation(100, 100));
    finishBatchSingleTextureDrawing();
    lGLBatch.popMatrix();
    ASSERT_TRUE(noGLError());
    EXPECT_EQ(drawCalls().count(), 1u);
    EXPECT_TRUE(expectPixelAtLogic(25, 25, kWhite));
    // This pixel would be white if the pushed translation had moved the polygon.
    EXPECT_TRUE(expectPixelAtLogic(125, 125, kBlack));
}

}  // namespace
