#pragma once
// HitArea: a full-screen element that takes every touch. WyvView: a view
// with a HitArea as its first child, so its own widgets get a touch first
// and nothing under the view can be touched.

#include "core/View.h"
#include "visual/BaseElement.h"

class HitArea : public BaseElement {
public:
    const char* className() const override { return "HitArea"; }
    static HitArea* create();
    // Covers the whole surface (from minus the screen offset, full-screen
    // size) and is touchable.
    LObject* init() override;
    bool processTouchDown(float x, float y, int index) override;
    bool processTouchUp(float x, float y, int index) override;
    bool processTouchMove(float x, float y, int index) override;
};

class WyvView : public View {
public:
    const char* className() const override { return "WyvView"; }
    // View::init, then the hit area.
    LObject* init() override;
    // Adds a new hit area as the first child.
    void addHitArea();
};
