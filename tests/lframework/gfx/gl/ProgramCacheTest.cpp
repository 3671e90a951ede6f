#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/ProgramCache.h"
#include "gfx/Shader.h"
#include "support/TestDirs.h"
#include "support_gl/GLTestSupport.h"

namespace {

using lftest::Rgba;

std::string glText(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

std::vector<uint8_t> fileBytes(const std::string& path) {
    const std::string s = lftest::readFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    lftest::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Every test points the cache folder at a folder of its own, so that files
// of earlier tests in the same process are not found.
class ProgramCacheTest : public lftest::GLTest {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) savedCacheHome_ = old;
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        // The driver's own answer, asked without the cache's code.
        const std::string extensions = glText(GL_EXTENSIONS);
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
        // The tests' driver (Mesa's software renderer) gives them out; one
        // that does not would leave these tests testing nothing.
        ASSERT_TRUE(extensions.find("GL_OES_get_program_binary") != std::string::npos && formats > 0)
            << "the driver gives out no program binaries";
        useCacheHome(lftest::makeTempDir("program-cache"));
        static const uint8_t texels[] = {
            255, 0, 0, 255, 0, 255, 0, 255,  // red, green
            0, 0, 255, 255, 0, 0, 0, 0,      // blue, transparent
        };
        texture_ = makeTexture(2, 2, texels);
    }

    void TearDown() override {
        for (Shader* s : shaders_) s->release();
        if (savedCacheHome_)
            setenv("XDG_CACHE_HOME", savedCacheHome_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        GLTest::TearDown();
    }

    void useCacheHome(const std::string& folder) { setenv("XDG_CACHE_HOME", folder.c_str(), 1); }

    // The stored file of the masking textured shader's program.
    std::string filePath() const {
        return std::string(std::getenv("XDG_CACHE_HOME")) + "/nibblo/programs/" +
               program_cache::fileNameOf(shader_sources::texturedVertex, maskingFragment());
    }
    static std::string maskingFragment() {
        std::string fragment = shader_sources::texturedFragment;
        return fragment.replace(fragment.find("NO_MASK"), 7, "MASK");
    }
    program_cache::Digest keyOn(const std::string& vendor) const {
        return program_cache::keyOf(shader_sources::texturedVertex, maskingFragment(), vendor, glText(GL_RENDERER),
                                    glText(GL_VERSION));
    }

    // A new masking textured shader: a program made anew from its sources.
    TexturedShader* makeShader() {
        TexturedShader* s = new TexturedShader;
        EXPECT_EQ(s->initWith(true), s);
        shaders_.push_back(s);
        return s;
    }

    // The 2 x 2 texture over the screen drawn with the shader; the frame.
    std::vector<uint8_t> drawWith(TexturedShader* s) {
        setUpScreen(640, 960);
        const Vector corners[4] = {{0, 0}, {640, 0}, {640, 960}, {0, 960}};
        const Vector texCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        drawTexturedPolygonWithShader(corners, texCoords, 4, DRAW_TRIANGLE_FAN, texture_, s);
        return readPixels();
    }

    // The frame shows the texture: red top left, green top right, blue
    // bottom left, and nothing drawn over the transparent texel.
    ::testing::AssertionResult showsTheTexture() const {
        for (auto [x, y, want] : {std::tuple{160.f, 240.f, Rgba{255, 0, 0, 255}}, {480.f, 240.f, Rgba{0, 255, 0, 255}},
                                  {160.f, 720.f, Rgba{0, 0, 255, 255}}, {480.f, 720.f, Rgba{0, 0, 0, 255}}}) {
            ::testing::AssertionResult r = expectPixelAtLogic(x, y, want);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }

    struct Made {
        int compiled, loaded, stored;
    };
    // What linkedProgram did since `before`.
    static Made since(const program_cache::Counts& before) {
        const program_cache::Counts now = program_cache::counts();
        return {now.compiled - before.compiled, now.loaded - before.loaded, now.stored - before.stored};
    }

    GLuint texture_ = 0;
    std::vector<Shader*> shaders_;
    std::optional<std::string> savedCacheHome_;
};

void expectMade(const char* what, int compiled, int loaded, int stored, int wantCompiled, int wantLoaded,
                int wantStored) {
    SCOPED_TRACE(what);
    EXPECT_EQ(compiled, wantCompiled);
    EXPECT_EQ(loaded, wantLoaded);
    EXPECT_EQ(stored, wantStored);
}
#define EXPECT_MADE(what, made, c, l, s) expectMade(what, made.compiled, made.loaded, made.stored, c, l, s)

TEST_F(ProgramCacheTest, AProgramStoredOnceIsLoadedWithoutCompilingAndDrawsTheSame) {
    program_cache::Counts before = program_cache::counts();
    TexturedShader* compiled = makeShader();
    EXPECT_MADE("first", since(before), 1, 0, 1);
    ASSERT_NE(compiled->program(), 0);
    const std::vector<uint8_t> file = fileBytes(filePath());
    EXPECT_TRUE(program_cache::decode(file.data(), file.size(), keyOn(glText(GL_VENDOR))));
    const std::vector<uint8_t> drawnCompiled = drawWith(compiled);
    EXPECT_TRUE(showsTheTexture());

    before = program_cache::counts();
    TexturedShader* loaded = makeShader();
    EXPECT_MADE("second", since(before), 0, 1, 0);
    ASSERT_NE(loaded->program(), 0);
    EXPECT_NE(loaded->program(), compiled->program());
    // The locations are looked up in the loaded program as in a linked one.
    EXPECT_EQ(loaded->positionSlot, compiled->positionSlot);
    EXPECT_EQ(loaded->texCoordSlot, compiled->texCoordSlot);
    EXPECT_EQ(loaded->colorSlot, compiled->colorSlot);
    EXPECT_EQ(loaded->textureSlot, compiled->textureSlot);
    EXPECT_EQ(loaded->transformSlot, compiled->transformSlot);
    EXPECT_GE(loaded->transformSlot, 0);
    EXPECT_TRUE(drawWith(loaded) == drawnCompiled) << "the loaded program draws other pixels";
    EXPECT_TRUE(showsTheTexture());
    EXPECT_TRUE(noGLError());
}

TEST_F(ProgramCacheTest, AfterAContextLossTheProgramsComeFromTheCache) {
    TexturedShader* s = makeShader();
    const std::vector<uint8_t> before = drawWith(s);
    // The first rebind stores what earlier tests of this process made in
    // other folders; the second finds every working program stored.
    Shader::rebind();
    int working = 0, broken = 0;
    for (Shader* each : Shader::createdShaders)
        if (each && each->vertexSource() && each->fragmentSource()) ++(each->program() ? working : broken);
    const program_cache::Counts counts = program_cache::counts();
    const int oldProgram = s->program();
    Shader::rebind();
    EXPECT_MADE("rebind", since(counts), broken, working, 0);
    EXPECT_NE(s->program(), 0);
    EXPECT_NE(s->program(), oldProgram);
    EXPECT_TRUE(drawWith(s) == before);
    EXPECT_TRUE(showsTheTexture());
    EXPECT_TRUE(noGLError());
}

// A file that cannot be used is passed over: the program is compiled, draws
// as usual, and a good file replaces the bad one.
TEST_F(ProgramCacheTest, ABadOrRefusedFileIsCompiledOverAndReplaced) {
    struct Case {
        const char* name;
        // Makes the bad file from the good one, its binary and format.
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>& good, const program_cache::StoredBinary&)> bad;
    };
    const Case cases[] = {
        {"truncated",
         [](const std::vector<uint8_t>& good, const program_cache::StoredBinary&) {
             return std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2));
         }},
        {"made on another driver",
         [&](const std::vector<uint8_t>&, const program_cache::StoredBinary& b) {
             return program_cache::encode(keyOn("another vendor"), b.format, b.bytes, b.length);
         }},
        {"refused by the driver",
         [&](const std::vector<uint8_t>&, const program_cache::StoredBinary& b) {
             std::vector<uint8_t> garbage(b.length);
             for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 31 + 7);
             return program_cache::encode(keyOn(glText(GL_VENDOR)), b.format, garbage.data(), garbage.size());
         }},
        {"in a format the driver does not take",
         [&](const std::vector<uint8_t>&, const program_cache::StoredBinary& b) {
             return program_cache::encode(keyOn(glText(GL_VENDOR)), b.format + 1, b.bytes, b.length);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useCacheHome(lftest::makeTempDir("program-cache-bad"));
        TexturedShader* first = makeShader();
        const std::vector<uint8_t> drawnFirst = drawWith(first);
        const std::vector<uint8_t> good = fileBytes(filePath());
        const auto stored = program_cache::decode(good.data(), good.size(), keyOn(glText(GL_VENDOR)));
        ASSERT_TRUE(stored);
        writeBytes(filePath(), c.bad(good, *stored));

        program_cache::Counts before = program_cache::counts();
        TexturedShader* over = makeShader();
        EXPECT_MADE("over the bad file", since(before), 1, 0, 1);
        ASSERT_NE(over->program(), 0);
        EXPECT_TRUE(drawWith(over) == drawnFirst);
        EXPECT_TRUE(showsTheTexture());
        EXPECT_TRUE(noGLError());

        const std::vector<uint8_t> again = fileBytes(filePath());
        EXPECT_TRUE(program_cache::decode(again.data(), again.size(), keyOn(glText(GL_VENDOR))));
        before = program_cache::counts();
        makeShader();
        EXPECT_MADE("after the file was written again", since(before), 0, 1, 0);
    }
}

TEST_F(ProgramCacheTest, WithoutAWritableCacheFolderProgramsAreCompiledAndDraw) {
    // The cache folder's parent is a file: no folder can be made there.
    const std::string home = lftest::makeTempDir("program-cache-file");
    lftest::writeFile(home + "/file", "not a folder");
    useCacheHome(home + "/file");
    std::string said;
    for (const char* round : {"first", "second"}) {
        const program_cache::Counts before = program_cache::counts();
        ::testing::internal::CaptureStderr();
        TexturedShader* s = makeShader();
        said += ::testing::internal::GetCapturedStderr();
        EXPECT_MADE(round, since(before), 1, 0, 0);
        ASSERT_NE(s->program(), 0);
        drawWith(s);
        EXPECT_TRUE(showsTheTexture());
    }
    // The failed store is told once, with the folder.
    EXPECT_EQ(said, "The GL programs cannot be stored in " + home + "/file/nibblo/programs; they are compiled from "
                    "their sources\n");
    EXPECT_TRUE(noGLError());
}

}  // namespace
