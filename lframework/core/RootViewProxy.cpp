#include "core/RootViewProxy.h"

#include "core/Application.h"
#include "core/GLFrame.h"
#include "buildconfig/LBuildConfig.h"
#include "core/View.h"
#include "gfx/LGLBatch.h"
#include "gfx/ScreenSizeMgr.h"
#include "ios/LString.h"

// The meter draws with the text element and its font when those are built.
#if __has_include("visual/Text.h") && __has_include("visual/fonts/FontGeneric.h")
#include "visual/Text.h"
#include "visual/fonts/FontGeneric.h"
#define LF_PROXY_HAVE_TEXT 1
#endif

namespace LF {

RootViewProxy::RootViewProxy() : fpsEnabled_(LBuildConfig::enableFPSIndicator) {}

RootViewProxy::~RootViewProxy() {
#ifdef LF_PROXY_HAVE_TEXT
    if (fpsText_) fpsText_->release();
    if (fpsFont_) fpsFont_->release();
#endif
    fpsText_ = nullptr;
    fpsFont_ = nullptr;
}

void RootViewProxy::update(float dt) {
    Application* app = Application::existingInstance();
    if (app && app->getRootView()) app->getRootView()->update(dt);
    if (fpsEnabled_) calculateFPS(dt);
}

void RootViewProxy::draw() {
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
    GLFrame::setViewport(0, int(ScreenSizeMgr::COLLAPSE.y), int(ScreenSizeMgr::PHYSICAL_SCREEN.x),
                         int(ScreenSizeMgr::PHYSICAL_SCREEN.y));
    lGLBatch.setDefaultProjectionAndColor();
}

void RootViewProxy::initFPSMeterWithFont(FontGeneric* font) {
#ifdef LF_PROXY_HAVE_TEXT
    if (fpsText_) fpsText_->release();
    if (fpsFont_) fpsFont_->release();
    fpsText_ = nullptr;
    fpsFont_ = font;
    if (fpsFont_) fpsFont_->retain();
    Text* text = new Text;
    if (text->initWithFont(font)) {
        fpsText_ = text;
        fpsText_->setPos(Vector{5.0f, 5.0f});
    } else {
        text->release();
    }
#else
    (void)font;
#endif
}

void RootViewProxy::calculateFPS(float dt) {
    if (!fpsText_) return;
    ++framesCounted_;
    timeAccumulated_ += dt;
    if (framesCounted_ % 5 == 0) {
        lastFps_ = timeAccumulated_ > 0.0f ? int(float(framesCounted_) / timeAccumulated_) : 0;
        framesCounted_ = 0;
        timeAccumulated_ = 0.0f;
#ifdef LF_PROXY_HAVE_TEXT
        fpsText_->setString(LString::createFromInt(lastFps_));
#endif
    }
}

void RootViewProxy::drawFPS() {
    if (!fpsFont_ || !fpsText_) return;
    GLFrame::enableAlphaBlending();
#ifdef LF_PROXY_HAVE_TEXT
    fpsText_->draw();
#endif
}

}  // namespace LF
