/*
 * Checks the built-in shader programs on OpenGL ES 2. Each `instance()` call returns one shared
 * object per variant, and that object is registered in `Shader::createdShaders`, holds a linked
 * program, has sources that start with the GLSL ES 1.00 version line, and has every slot found.
 * Sources that fail to compile or link give program 0 and no draw calls. `Shader::rebind` replaces
 * every program, and drawing afterwards binds the new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/Shader.h"
#include "support_gl/GLTestSupport.h"

namespace {

using lftest::Rgba;

class ShaderTest : public lftest::GLTest {};

// Does a linear search of the registry that shaders join when initialised and leave when released.
bool registered(Shader* s) {
    return std::find(Shader::createdShaders.begin(), Shader::createdShaders.end(), s) != Shader::createdShaders.end();
}

TEST_F(ShaderTest, ProgramsCompileAndLinkOnOpenGLES2) {
    SolidShader* solid = SolidShader::instance();
    TexturedShader* plain = TexturedShader::instance(false);
    TexturedShader* masking = TexturedShader::instance(true);
    ColoredTexturedShader* colored = ColoredTexturedShader::instance();
    ASSERT_TRUE(solid && plain && masking && colored);
    EXPECT_NE(plain, masking);
    // Repeated calls return the cached object instead of building a new program.
    EXPECT_EQ(TexturedShader::instance(false), plain);
    EXPECT_EQ(SolidShader::instance(), solid);

    // The casts give the braced list one element type, so the loop can run over a single list.
    for (Shader* s : {static_cast<Shader*>(solid), static_cast<Shader*>(plain), static_cast<Shader*>(masking),
                      static_cast<Shader*>(colored)}) {
        SCOPED_TRACE(s->className());
        EXPECT_NE(s->program(), 0);
        EXPECT_TRUE(registered(s));
        // 13 is the length of "#version 100\n", so only the opening line is compared.
        EXPECT_EQ(std::strncmp(s->vertexSource(), "#version 100\n", 13), 0);
        EXPECT_EQ(std::strncmp(s->fragmentSource(), "#version 100\n", 13), 0);
    }
    EXPECT_GE(solid->positionSlot, 0);
    EXPECT_GE(solid->colorSlot, 0);
    EXPECT_GE(solid->transformSlot, 0);
    for (TexturedShader* t : {plain, masking, static_cast<TexturedShader*>(colored)}) {
        SCOPED_TRACE(t->className());
        EXPECT_GE(t->positionSlot, 0);
        EXPECT_GE(t->texCoordSlot, 0);
        EXPECT_GE(t->textureSlot, 0);
        EXPECT_GE(t->colorSlot, 0);
        EXPECT_GE(t->transformSlot, 0);
    }
    // `colorIsAttribute` is what tells the per-vertex colour variant apart from the plain one.
    EXPECT_FALSE(plain->colorIsAttribute);
    EXPECT_TRUE(colored->colorIsAttribute);
    // The colour slot of the per-vertex shader is the a_color attribute.
    EXPECT_EQ(colored->colorSlot, glGetAttribLocation(GLuint(colored->program()), "a_color"));

    // The plain variant before the masking one, and the masking source is
    // the plain one with its define turned into MASK.
    const auto& all = Shader::createdShaders;
    // Comparing iterators checks registration order, which follows the order of the `instance()`
    // calls above.
    EXPECT_LT(std::find(all.begin(), all.end(), plain), std::find(all.begin(), all.end(), masking));
    std::string expected = plain->fragmentSource();
    // 15 is the length of "#define NO_MASK".
    expected.replace(expected.find("#define NO_MASK"), 15, "#define MASK");
    EXPECT_EQ(std::string(masking->fragmentSource()), expected);
    EXPECT_STREQ(plain->fragmentSource(), shader_sources::texturedFragment);
    // The solid shader reuses the textured vertex source, not a vertex source of its own.
    EXPECT_STREQ(solid->vertexSource(), shader_sources::texturedVertex);
    EXPECT_STREQ(colored->vertexSource(), shader_sources::coloredVertex);
    EXPECT_TRUE(noGLError());
}

TEST_F(ShaderTest, BrokenSourcesGiveNoProgramAndDrawNothing) {
    // `loadShader` gives 0 when a stage fails to compile, and `compileLSH` gives 0 when either
    // stage fails.
    EXPECT_EQ(loadShader(GL_VERTEX_SHADER, "#version 100\nvoid main() { undefined(); }\n"), 0u);
    EXPECT_EQ(compileLSH("not glsl", shader_sources::solidFragment), 0);
    EXPECT_EQ(compileLSH(shader_sources::texturedVertex, "#version 100\nvoid main() { gl_FragColor = x; }\n"), 0);
    // Both compile, but the fragment reads a varying the vertex stage lacks.
    const char* unmatched =
        "#version 100\nprecision mediump float;\nvarying vec2 v_missing;\n"
        "void main() { gl_FragColor = vec4(v_missing, 0.0, 1.0); }\n";
    EXPECT_NE(loadShader(GL_FRAGMENT_SHADER, unmatched), 0u);
    // The fragment stage compiles alone but fails at link, so `compileLSH` still gives 0.
    EXPECT_EQ(compileLSH(shader_sources::texturedVertex, unmatched), 0);

    TexturedShader* broken = new TexturedShader;
    // `initWithVertexFragment` returns the object even when its program is 0, and the object is
    // still registered.
    ASSERT_EQ(broken->initWithVertexFragment("not glsl", "either"), broken);
    EXPECT_EQ(broken->program(), 0);
    EXPECT_TRUE(registered(broken));
    setUpScreen(640, 960);
    const Vector v[3] = {{0, 0}, {640, 0}, {0, 960}};
    // With program 0 the draw is skipped entirely: no draw call is recorded and no GL error is
    // raised.
    drawTexturedPolygonWithShader(v, v, 3, DRAW_TRIANGLES, 0, broken);
    EXPECT_EQ(drawCalls().count(), 0u);
    EXPECT_TRUE(noGLError());
    broken->release();
    // Releasing a shader removes it from the registry.
    EXPECT_FALSE(registered(broken));
    // A Shader is only made from sources.
    Shader* bare = new Shader;
    // A plain `Shader` has no sources, so `init` returns null.
    EXPECT_EQ(bare->init(), nullptr);
    bare->release();
}

TEST_F(ShaderTest, RebindCompilesEveryShaderAgain) {
    SolidShader* solid = SolidShader::instance();
    TexturedShader* masking = TexturedShader::instance(true);
    ColoredTexturedShader::instance();
    // The old program id is kept so the test can check that rebind produced a new program.
    const int before = solid->program();
    Shader::rebind();
    EXPECT_NE(solid->program(), 0);
    EXPECT_NE(solid->program(), before);
    EXPECT_NE(masking->program(), 0);

    // Drawing works with the new programs (the cache of the program in use
    // was forgotten, so the new one is bound).
    setUpScreen(640, 960);
    const Vector square[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    drawSolidPolygonWOBorder(square, 4, RGBAColor{1, 0, 1, 1}, DRAW_TRIANGLE_FAN);
    EXPECT_TRUE(noGLError());
    EXPECT_TRUE(expectPixelAtLogic(150, 150, Rgba{255, 0, 255, 255}));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // A stale "program in use" cache would have skipped binding; this check shows the new program
    // was bound.
    EXPECT_EQ(current, solid->program());
}

}  // namespace
