#include "core/RootViewProxy.h"

#include "buildconfig/LBuildConfig.h"
#include "core/Application.h"
#include "core/View.h"
#include "gfx/DrawLayout.h"
#include "gfx/GLFrame.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "ios/LString.h"
#include "visual/fonts/FontGeneric.h"
#include "visual/text/Text.h"

namespace LF {

RootViewProxy::RootViewProxy() : fpsEnabled_(LBuildConfig::enableFPSIndicator) {}

RootViewProxy::~RootViewProxy() = default;

void RootViewProxy::update(float dt) {
    Application* app = Application::existingInstance();
    if (app && app->getRootView()) app->getRootView()->update(dt);
    if (fpsEnabled_) calculateFPS(dt);
}

void RootViewProxy::draw() {
    // The frame is drawn batched: consecutive quads of one texture, shader
    // and state go out in one draw call whichever elements they come from.
    BatchedDrawingScope batched;
    onBeforeDraw();
    Application* app = Application::existingInstance();
    if (app && app->getRootView()) app->getRootView()->draw();
    onAfterDraw();
}

void RootViewProxy::onBeforeDraw() {
    GLFrame::clearToOpaqueBlack();
    GLFrame::enablePremultipliedBlending();
    setDefaultProjection();
}

void RootViewProxy::onAfterDraw() {
    if (fpsEnabled_) drawFPS();
    GLFrame::disableBlending();
}

void RootViewProxy::setDefaultProjection() {
    // The drawn area: the whole surface at launch, the launch surface
    // scaled to fit between bars after the drawable changed size.
    const ScissorBox viewport = drawnViewport();
    GLFrame::setViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    lGLBatch.setDefaultProjectionAndColor();
}

void RootViewProxy::initFPSMeterWithFont(FontGeneric* font) {
    fpsText_ = nullptr;
    fpsFont_ = font;
    utility::shared<Text> text;
    text.adopt(new Text);
    if (text->initWithFont(font)) {
        fpsText_ = text;
        fpsText_->setPos(Vector{5.0f, 5.0f});
    }
}

void RootViewProxy::calculateFPS(float dt) {
    if (!fpsText_) return;
    ++framesCounted_;
    timeAccumulated_ += dt;
    if (framesCounted_ % 5 == 0) {
        lastFps_ = timeAccumulated_ > 0.0f ? int(float(framesCounted_) / timeAccumulated_) : 0;
        framesCounted_ = 0;
        timeAccumulated_ = 0.0f;
        fpsText_->setString(LString::createFromInt(lastFps_));
    }
}

void RootViewProxy::drawFPS() {
    if (!fpsFont_ || !fpsText_) return;
    GLFrame::enableAlphaBlending();
    fpsText_->draw();
}

}  // namespace LF
