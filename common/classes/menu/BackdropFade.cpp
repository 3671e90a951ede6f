#include "classes/menu/BackdropFade.h"

#include <algorithm>

#include "gfx/ElementBlend.h"
#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "visual/images/Image.h"

BackdropFade* BackdropFade::create(float w, float h, bool opaqueAtBottom) {
    BackdropFade* band = LAlloc<BackdropFade>();
    band->init();
    band->opaqueAtBottom = opaqueAtBottom;
    band->setSize(Vector{w, h});
    band->setTouchMode(TOUCHABLE, false);
    return LAutorelease(band);
}

void BackdropFade::addBackdrop(Image* picture) {
    if (picture) backdrops.emplace_back(picture);
}

void BackdropFade::dealloc() {
    backdrops.clear();
    BaseElement::dealloc();
}

void BackdropFade::draw() {
    preDraw();
    for (const utility::shared<Image>& picture : backdrops)
        if (picture && picture->visible && picture->color.a > 0) drawBackdrop(picture.get());
    postDraw();
}

void BackdropFade::drawBackdrop(Image* picture) {
    Texture2D* texture = picture->getTexture();
    const int quad = picture->getQuadToDraw();
    if (!texture || texture->name == Texture2D::kNoName || quad < 0 || quad >= texture->quadsCapacity) return;

    // The picture's transform (from its placement this frame): only a scale
    // and a shift, so its rows stay rows.
    const Matrix3x3 m = picture->hasTransform() ? picture->localMatrix() : Matrix3x3::identity();
    if (m[1] != 0 || m[3] != 0 || m[0] == 0 || m[4] == 0) return;
    // The band in the picture's own coordinates.
    const float bandTop = drawY, bandBottom = drawY + height;
    const float y0 = (bandTop - m[7]) / m[4], y1 = (bandBottom - m[7]) / m[4];
    const float x0 = (drawX - m[6]) / m[0], x1 = (drawX + width - m[6]) / m[0];

    Vector at{picture->drawX, picture->drawY};
    if (picture->isRestoringCutTransparency()) {
        at.x += texture->quadOffsets[size_t(quad)].x;
        at.y += texture->quadOffsets[size_t(quad)].y;
    }
    const Rectangle whole = texture->quadRects[size_t(quad)];
    // The part of the picture inside the band.
    const float left = std::max(std::min(x0, x1), at.x), right = std::min(std::max(x0, x1), at.x + whole.width);
    const float top = std::max(std::min(y0, y1), at.y), bottom = std::min(std::max(y0, y1), at.y + whole.height);
    if (right <= left || bottom <= top) return;
    const Quad2D tc =
        texture->getTextureCoordinates(quad, Rectangle{left - at.x, top - at.y, right - left, bottom - top});

    // The opacity of a row: full at the band's opaque edge, none at the
    // other.
    auto opacity = [&](float localY) {
        const float y = localY * m[4] + m[7];
        const float fromClear = opaqueAtBottom ? y - bandTop : bandBottom - y;
        return height > 0 ? std::clamp(fromClear / height, 0.0f, 1.0f) : 0.0f;
    };

    if (picture->hasTransform()) lGLBatch.applyAndPushMatrix(m);
    const RGBAColor c = picture->color;
    lGLBatch.applyAndPushColor(picture->premultiplyColor ? RGBAColor{c.r * c.a, c.g * c.a, c.b * c.a, c.a} : c);
    const int savedMode = ElementBlend::currentMode();
    if (picture->blendMode != BLEND_KEEP) ElementBlend::applyMode(picture->blendMode);
    // The colour of a row at that opacity: under a source factor of alpha
    // the alpha alone scales the picture's share, under a source factor of
    // one the whole (premultiplied) colour does.
    const int mode = ElementBlend::currentMode();
    const bool alphaOnly = mode == BLEND_SRC_ALPHA_ONE_MINUS_SRC_ALPHA || mode == BLEND_SRC_ALPHA_ONE;
    const RGBAColor inForce = lGLBatch.getColor();
    auto faded = [&](float f) {
        return alphaOnly ? RGBAColor{inForce.r, inForce.g, inForce.b, inForce.a * f}
                         : RGBAColor{inForce.r * f, inForce.g * f, inForce.b * f, inForce.a * f};
    };
    const RGBAColor upper = faded(opacity(top)), lower = faded(opacity(bottom));

    const Vector corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    const Vector uv[4] = {tc.tl, tc.tr, tc.bl, tc.br};
    const RGBAColor colours[4] = {upper, upper, lower, lower};
    drawColoredTexturedPolygonWOBorder(corners, colours, uv, 4, texture->name, DRAW_TRIANGLE_STRIP);

    if (picture->blendMode == BLEND_OFF) ElementBlend::enableBlending();
    if (picture->blendMode != BLEND_KEEP && savedMode >= 0 && savedMode <= 5) ElementBlend::applyMode(savedMode);
    lGLBatch.popColor();
    if (picture->hasTransform()) lGLBatch.popMatrix();
}
