// The glyph-atlas shader.

#include "gfx/FontShader.h"

#include <GLES2/gl2.h>

namespace shader_sources {
const char* const fontFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "varying lowp vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main()\n"
    "{\n"
    "    vec4 texel = texture2D(u_texture, v_texCoord);\n"
    "    float glyph = texel.r;\n"
    "    float alpha = glyph + texel.a * (1.0 - glyph);\n"
    "    vec3 colour = v_color.rgb * (glyph / (0.0001 + alpha));\n"
    "    gl_FragColor = vec4(colour * alpha, v_color.a * alpha);\n"
    "}\n";
}  // namespace shader_sources

namespace {
int attrib(int program, const char* name) { return program ? glGetAttribLocation(GLuint(program), name) : -1; }
int uniform(int program, const char* name) { return program ? glGetUniformLocation(GLuint(program), name) : -1; }
}  // namespace

FontShader* FontShader::initShader() {
    colorIsAttribute = true;
    return static_cast<FontShader*>(
        initWithVertexFragment(shader_sources::coloredVertex, shader_sources::fontFragment));
}

void FontShader::lookUpLocations() {
    positionSlot = attrib(program_, "a_position");
    texCoordSlot = attrib(program_, "a_texCoord");
    colorSlot = attrib(program_, "a_color");
    textureSlot = uniform(program_, "u_texture");
    transformSlot = uniform(program_, "u_transform");
}

FontShader* FontShader::instance() {
    // Made once and kept for the process; a failed compile keeps program 0
    // (the shader then draws nothing) rather than retrying every frame.
    static utility::shared<FontShader> holder;
    if (!holder) {
        FontShader* s = new FontShader;
        if (s->initShader()) {
            s->autorelease();
            holder = s;
        } else {
            s->release();
        }
    }
    return holder.get();
}
