#pragma once
// Per-frame work around the root view: updates and draws it, clears the
// screen, sets premultiplied blending and the default projection, and keeps
// an optional frame-rate meter.

#include "ios/LObject.h"

class FontGeneric;
class Text;

namespace LF {

class RootViewProxy {
public:
    RootViewProxy();
    virtual ~RootViewProxy();

    virtual void onBeforeDraw();
    virtual void onAfterDraw();
    virtual void calculateFPS(float dt);
    virtual void drawFPS();
    virtual void setDefaultProjection();

    void update(float dt);
    void draw();
    void initFPSMeterWithFont(FontGeneric* font);

    bool fpsMeterEnabled() const { return fpsEnabled_; }
    void setFpsMeterEnabled(bool on) { fpsEnabled_ = on; }
    int lastFps() const { return lastFps_; }
    int framesCounted() const { return framesCounted_; }

protected:
    bool fpsEnabled_;
    int framesCounted_ = 0;
    int lastFps_ = 0;
    float timeAccumulated_ = 0.0f;
    utility::shared<FontGeneric> fpsFont_;
    utility::shared<Text> fpsText_;
};

}  // namespace LF
