#pragma once
// GLSL ES 1.00 programs of the visual layer. Each shader class makes its
// program from sources held in the program (compiled, or loaded from the
// program cache, gfx/ProgramCache.h), looks up its attribute and
// uniform locations, and is kept on a registry so that every program can be
// made again after the graphics context is lost (Shader::rebind).
// A shader whose program failed to compile or link keeps program 0 and
// draws nothing. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "ios/LObject.h"

// Compiles one shader object of the given type (GL_VERTEX_SHADER or
// GL_FRAGMENT_SHADER); 0 when it cannot be created or does not compile.
unsigned loadShader(unsigned type, const char* source);
// Compiles and links a program from the two sources; 0 on any failure.
// The shader objects stay attached to the program.
int compileLSH(const char* vertexSource, const char* fragmentSource);

// The program sources, exactly as the shaders use them.
namespace shader_sources {
extern const char* const texturedVertex;
extern const char* const solidFragment;
extern const char* const coloredVertex;
extern const char* const texturedFragment;
// The texture as it is: what the textured fragment shader gives with the
// colour (1, 1, 1, 1), without the colour.
extern const char* const untintedFragment;
extern const char* const coloredFragment;
// The coloured fragment shader that also discards fragments whose final
// alpha is below 0.04 (batched quads of the masking textured shader).
extern const char* const coloredMaskFragment;
}  // namespace shader_sources

class Shader : public LObject {
public:
    const char* className() const override { return "Shader"; }

    // A Shader is only made through initWithVertexFragment.
    LObject* init() override { return nullptr; }
    // Copies both sources, makes the program of them and registers the
    // shader.
    Shader* initWithVertexFragment(const char* vertexSource, const char* fragmentSource);
    void dealloc() override;

    // glUseProgram unless the program is the one in use already.
    void use();

    int program() const { return program_; }
    // Null when the shader was made with a null source.
    const char* vertexSource() const { return vertexSource_ ? vertexSource_->c_str() : nullptr; }
    const char* fragmentSource() const { return fragmentSource_ ? fragmentSource_->c_str() : nullptr; }

    // After a context loss: forgets the program in use and the driver the
    // program cache knew, and makes the program of every registered shader
    // again, in creation order (the old names belonged to the lost context
    // and are not deleted).
    static void rebind();
    // Forgets which program is in use, so the next use() binds again (for
    // code that called glUseProgram itself).
    static void forgetCurrentProgram() { currentProgram_ = 0; }

    // Every shader made, in creation order; never shrinks.
    static std::vector<Shader*> createdShaders;

protected:
    // Looks up the attribute and uniform locations after a (re)link.
    virtual void lookUpLocations() {}
    // Location of an attribute or a uniform of the program; -1 when it has
    // none or the program did not build.
    int attributeLocation(const char* name) const;
    int uniformLocation(const char* name) const;

    // The process-wide shader of a holder: made with make on first use and
    // kept for the process. A failed make leaves the holder empty (the next
    // call tries again).
    template <class T, class Make>
    static T* keep(utility::shared<T>& holder, Make make) {
        if (!holder) {
            T* s = new T;
            if (make(s)) {
                s->autorelease();
                holder = s;
            } else {
                s->release();
            }
        }
        return holder.get();
    }

    int program_;
    // Kept to make the program again after a context loss.
    std::optional<std::string> vertexSource_;
    std::optional<std::string> fragmentSource_;

private:
    static int currentProgram_;
};

// Plain colour: a_position, u_color, u_transform.
class SolidShader : public Shader {
public:
    const char* className() const override { return "SolidShader"; }
    static SolidShader* instance();
    SolidShader* initShader();

    int positionSlot;
    int colorSlot;
    int transformSlot;

protected:
    void lookUpLocations() override;
};

// Texture times a colour: a_position, a_texCoord, u_color, u_texture,
// u_transform. The colour slot holds a uniform location here; in derived
// shaders that take the colour per vertex (colorIsAttribute, set before
// initWithVertexFragment) it holds the location of the a_color attribute.
class TexturedShader : public Shader {
public:
    const char* className() const override { return "TexturedShader"; }
    // The plain variant, or with mask the one that discards fragments whose
    // final alpha is below 0.04. The first call creates both.
    static TexturedShader* instance(bool mask);
    TexturedShader* initWith(bool mask);
    // The texture alone (no colour, no masking): the plain variant drawing
    // in white, for less work per pixel. Its colour slot is -1.
    static TexturedShader* untinted();

    int positionSlot;
    int texCoordSlot;
    int textureSlot;
    int colorSlot;
    int transformSlot;
    bool colorIsAttribute;

protected:
    void lookUpLocations() override;
};

// Texture times a per-vertex colour: a_position, a_texCoord, a_color (in the
// colour slot), u_texture, u_transform.
class ColoredTexturedShader : public TexturedShader {
public:
    const char* className() const override { return "ColoredTexturedShader"; }
    static ColoredTexturedShader* instance();
    // The plain one, or with mask the variant that discards fragments whose
    // final alpha is below 0.04 (made on first use).
    static ColoredTexturedShader* instance(bool mask);
    ColoredTexturedShader* initShader();
    ColoredTexturedShader* initMaskShader();
};
