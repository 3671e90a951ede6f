#pragma once
// FontShader: draws glyph atlas pages (luminance-alpha: glyph coverage G in
// red, green and blue, shadow coverage S in alpha) in one pass: the glyph
// in the vertex colour over a black shadow, premultiplied:
//   alpha = G + S (1 - G); colour = C.rgb G / alpha; out = (colour alpha, C.a alpha).
// Attributes a_position, a_texCoord, a_color (colour slot); uniforms
// u_texture, u_transform.

#include "gfx/Shader.h"

namespace shader_sources {
extern const char* const fontFragment;
}

class FontShader : public TexturedShader {
public:
    const char* className() const override { return "FontShader"; }
    // The process-wide font shader, made on first use (GL context needed).
    static FontShader* instance();
    FontShader* initShader();
};
