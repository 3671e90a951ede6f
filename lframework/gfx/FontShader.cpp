// The glyph-atlas shader.

#include "gfx/FontShader.h"

namespace shader_sources {
// Glyph coverage 1 gives v_color.rgb at alpha 1, and glyph 0 with shadow coverage S gives black at
// alpha S; the output alpha is then scaled by v_color.a. The 0.0001 keeps the division finite
// where both coverages are 0.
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

FontShader* FontShader::initShader() {
    // Makes the drawers pass colour through the attribute slot, per vertex or as a constant,
    // rather than as a uniform.
    colorIsAttribute = true;
    return static_cast<FontShader*>(
        initWithVertexFragment(shader_sources::coloredVertex, shader_sources::fontFragment));
}

FontShader* FontShader::instance() {
    // A failed compile keeps program 0 (the shader then draws nothing).
    static utility::shared<FontShader> holder;
    return keep(holder, [](FontShader* s) { return s->initShader() != nullptr; });
}
