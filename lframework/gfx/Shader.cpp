/*
 * Builds and keeps the GLSL ES programs of the visual layer. Each Shader copies its two sources
 * and gets a linked program from program_cache::linkedProgram. It then fills its slots through the
 * virtual lookUpLocations hook and registers itself in createdShaders. rebind walks that registry
 * after a context loss and makes every program again from the kept sources. The subclasses'
 * instance functions use keep to make one process-wide object per variant. loadShader and
 * compileLSH compile and link directly with GL, and succeeded checks the status of each step.
 */
#include "gfx/Shader.h"

#include <GLES2/gl2.h>

#include <string>

#include "gfx/ProgramCache.h"
#include "gfx/QuadBatch.h"

namespace shader_sources {

// Shared by the solid, textured and untinted shaders. u_transform multiplies (x, y, 1); the
// product's three components become clip x, y and z, and w is always 1.
const char* const texturedVertex =
    "#version 100\n"
    "attribute vec2 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat3 u_transform;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(u_transform * vec3(a_position, 1.0), 1.0);\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

const char* const solidFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "uniform vec4 u_color;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = u_color;\n"
    "}\n";

const char* const coloredVertex =
    "#version 100\n"
    "attribute vec2 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute lowp vec4 a_color;\n"
    "uniform mat3 u_transform;\n"
    "varying vec2 v_texCoord;\n"
    "varying lowp vec4 v_color;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(u_transform * vec3(a_position, 1.0), 1.0);\n"
    "    v_texCoord = a_texCoord;\n"
    "    v_color = a_color;\n"
    "}\n";

// The masking variant is made from this text by initWith(true), which turns the NO_MASK define
// into MASK. That enables the discard of fragments whose alpha after tinting is below 0.04.
const char* const texturedFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "#define NO_MASK\n"
    "varying vec2 v_texCoord;\n"
    "uniform lowp vec4 u_color;\n"
    "uniform sampler2D u_texture;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;\n"
    "#ifdef MASK\n"
    "    if (gl_FragColor.a < 0.04)\n"
    "        discard;\n"
    "#endif\n"
    "}\n";

const char* const untintedFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord);\n"
    "}\n";

const char* const coloredFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "varying lowp vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;\n"
    "}\n";

const char* const coloredMaskFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "varying lowp vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;\n"
    "    if (gl_FragColor.a < 0.04)\n"
    "        discard;\n"
    "}\n";

}  // namespace shader_sources

namespace {

// Whether a shader's compile or a program's link (status) succeeded, asked
// through the object's own query and log calls. After a failure the log is
// read (drivers may keep it until then) but not reported.
template <class GetIv, class GetInfoLog>
bool succeeded(GLuint object, GLenum status, GetIv getIv, GetInfoLog getInfoLog) {
    // Starts as GL_FALSE, so a query that writes nothing counts as a failure.
    GLint ok = GL_FALSE;
    getIv(object, status, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating null, so 1 or less means an empty log.
    if (length > 1) {
        std::string log(size_t(length), '\0');
        getInfoLog(object, length, nullptr, log.data());
    }
    return false;
}

}  // namespace

unsigned loadShader(unsigned type, const char* source) {
    GLuint shader = glCreateShader(type);
    // glCreateShader gives 0 when it cannot make the object, for example for an invalid type.
    if (shader == 0) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    if (!succeeded(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog)) {
        // The failed object is deleted here, so the caller only ever gets a valid shader or 0.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

int compileLSH(const char* vertexSource, const char* fragmentSource) {
    GLuint vertex = loadShader(GL_VERTEX_SHADER, vertexSource);
    if (vertex == 0) return 0;
    GLuint fragment = loadShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (fragment == 0) {
        // The vertex shader compiled but is useless without the fragment one, so it is freed
        // before returning 0.
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    if (program == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    if (!succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog)) {
        glDeleteProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    // The shader objects stay attached; flagging them for deletion lets them
    // go with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return int(program);
}

// ---------------------------------------------------------------------------

std::vector<Shader*> Shader::createdShaders;
// The program last bound through use(); 0 means none is known.
int Shader::currentProgram_ = 0;

namespace {
// Keeps a null source apart from an empty one: null becomes nullopt, and vertexSource() then gives
// null again.
std::optional<std::string> copyText(const char* s) {
    if (!s) return std::nullopt;
    return std::string(s);
}

// The linked program of both sources, from the program cache or compiled;
// 0 when either is missing or does not build.
int compileSources(const std::optional<std::string>& vertex, const std::optional<std::string>& fragment) {
    return (vertex && fragment) ? program_cache::linkedProgram(vertex->c_str(), fragment->c_str()) : 0;
}
}  // namespace

Shader* Shader::initWithVertexFragment(const char* vertexSource, const char* fragmentSource) {
    // If the base init fails, nothing is compiled or registered.
    if (!LObject::init()) return nullptr;
    vertexSource_ = copyText(vertexSource);
    fragmentSource_ = copyText(fragmentSource);
    // Gives 0 when either source is null or the build fails. lookUpLocations then sets every slot
    // to -1, because the location helpers return -1 for program 0.
    program_ = compileSources(vertexSource_, fragmentSource_);
    lookUpLocations();
    // Registered even when the program failed, so rebind tries it again in the next context.
    createdShaders.push_back(this);
    return this;
}

void Shader::dealloc() {
    // The slot is nulled instead of erased, so the registry never shrinks and keeps creation
    // order; rebind skips null slots.
    for (auto& s : createdShaders)
        if (s == this) s = nullptr;
    LObject::dealloc();
}

void Shader::use() {
    // Skips redundant glUseProgram calls. This holds only while every bind goes through use() or
    // is followed by forgetCurrentProgram.
    if (program_ != currentProgram_) {
        glUseProgram(GLuint(program_));
        currentProgram_ = program_;
    }
}

void Shader::rebind() {
    // Program names of the lost context mean nothing now, so the next use() must bind again.
    currentProgram_ = 0;
    // The new context may come from another driver.
    program_cache::forgetDriver();
    // Buffers of batched drawing belonged to the lost context as well.
    quad_batch::contextLost();
    for (Shader* s : createdShaders) {
        if (!s) continue;
        // The old program name is overwritten without a delete, because it belonged to the lost
        // context.
        s->program_ = compileSources(s->vertexSource_, s->fragmentSource_);
        s->lookUpLocations();
    }
}

// ---------------------------------------------------------------------------

int Shader::attributeLocation(const char* name) const {
    // For program 0 the answer is -1 without asking GL.
    return program_ ? glGetAttribLocation(GLuint(program_), name) : -1;
}

int Shader::uniformLocation(const char* name) const {
    return program_ ? glGetUniformLocation(GLuint(program_), name) : -1;
}

SolidShader* SolidShader::initShader() {
    return static_cast<SolidShader*>(initWithVertexFragment(shader_sources::texturedVertex, shader_sources::solidFragment));
}

void SolidShader::lookUpLocations() {
    positionSlot = attributeLocation("a_position");
    colorSlot = uniformLocation("u_color");
    transformSlot = uniformLocation("u_transform");
}

SolidShader* SolidShader::instance() {
    static utility::shared<SolidShader> holder;
    // Made once for the process; a failed make leaves the holder empty, and the next call tries
    // again.
    return keep(holder, [](SolidShader* s) { return s->initShader() != nullptr; });
}

TexturedShader* TexturedShader::initWith(bool mask) {
    // Must be set before initWithVertexFragment, because lookUpLocations runs inside it and reads
    // this flag to pick the uniform.
    colorIsAttribute = false;
    if (!mask) return static_cast<TexturedShader*>(initWithVertexFragment(shader_sources::texturedVertex, shader_sources::texturedFragment));
    std::string fragment = shader_sources::texturedFragment;
    // Replaces the 7 characters of "NO_MASK", so "#define NO_MASK" becomes "#define MASK" and the
    // #ifdef MASK block is compiled in.
    size_t at = fragment.find("NO_MASK");
    if (at != std::string::npos) fragment.replace(at, 7, "MASK");
    return static_cast<TexturedShader*>(initWithVertexFragment(shader_sources::texturedVertex, fragment.c_str()));
}

TexturedShader* TexturedShader::untinted() {
    static utility::shared<TexturedShader> holder;
    return keep(holder, [](TexturedShader* s) {
        // The untinted source has no u_color, so uniformLocation gives -1 for the colour slot.
        s->colorIsAttribute = false;
        return s->initWithVertexFragment(shader_sources::texturedVertex, shader_sources::untintedFragment) != nullptr;
    });
}

void TexturedShader::lookUpLocations() {
    positionSlot = attributeLocation("a_position");
    texCoordSlot = attributeLocation("a_texCoord");
    colorSlot = colorIsAttribute ? attributeLocation("a_color") : uniformLocation("u_color");
    textureSlot = uniformLocation("u_texture");
    transformSlot = uniformLocation("u_transform");
}

TexturedShader* TexturedShader::instance(bool mask) {
    static utility::shared<TexturedShader> plain;
    static utility::shared<TexturedShader> masking;
    // Both variants are made on the first call that finds the plain holder empty, and retried
    // together while it stays empty.
    if (!plain) {
        keep(plain, [](TexturedShader* s) { return s->initWith(false) != nullptr; });
        keep(masking, [](TexturedShader* s) { return s->initWith(true) != nullptr; });
    }
    return mask ? masking.get() : plain.get();
}

ColoredTexturedShader* ColoredTexturedShader::initShader() {
    // Set before the build so that lookUpLocations stores the a_color attribute in colorSlot.
    colorIsAttribute = true;
    return static_cast<ColoredTexturedShader*>(initWithVertexFragment(shader_sources::coloredVertex, shader_sources::coloredFragment));
}

ColoredTexturedShader* ColoredTexturedShader::initMaskShader() {
    colorIsAttribute = true;
    return static_cast<ColoredTexturedShader*>(
        initWithVertexFragment(shader_sources::coloredVertex, shader_sources::coloredMaskFragment));
}

ColoredTexturedShader* ColoredTexturedShader::instance(bool mask) {
    // The plain variant comes from the other overload's own holder, so the two variants are
    // separate objects.
    if (!mask) return instance();
    static utility::shared<ColoredTexturedShader> holder;
    return keep(holder, [](ColoredTexturedShader* s) { return s->initMaskShader() != nullptr; });
}

ColoredTexturedShader* ColoredTexturedShader::instance() {
    static utility::shared<ColoredTexturedShader> holder;
    return keep(holder, [](ColoredTexturedShader* s) { return s->initShader() != nullptr; });
}
