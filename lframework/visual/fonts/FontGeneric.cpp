// Defaults of the font interface.

#include "visual/fonts/FontGeneric.h"

#include "ios/LString.h"

float FontGeneric::stringWidth(LString* s) {
    if (!s) return 0.0f;
    const std::u32string& text = s->asUtf32();
    const int n = int(text.size());
    float width = 0.0f;
    for (int i = 0; i < n; ++i) {
        width += getCharWidth(text[size_t(i)]);
        // Example "ab": width(a) + offset(a, b) + width(b); no offset follows the last character.
        if (i < n - 1) width += getCharOffset(text.data(), i, n);
    }
    return width;
}

// Defaults: no special shader, no source-alpha blending, the lineOffset field as the line offset,
// and all notifications ignored.
TexturedShader* FontGeneric::getShaderForCharmap(int) { return nullptr; }
bool FontGeneric::requiresSrcAlphaBlending() { return false; }
float FontGeneric::getLineOffset() { return lineOffset; }
void FontGeneric::notifyTextCreated(Text*) {}
void FontGeneric::notifyTextChanged(Text*, LString*) {}
void FontGeneric::notifyTextDeleted(Text*) {}
