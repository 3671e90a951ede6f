#pragma once
// LTPopup: the game's popup. It springs open (scale 0 -> 1.1 -> 0.9 -> 1
// while fading in) and shrinks away when closed, and it dims the whole
// screen behind its panel with a picture that is kept screen-sized while
// the panel itself is scaled.

#include "visual/widgets/Popup.h"

class Image;

class LTPopup : public Popup {
public:
    const char* className() const override { return "LTPopup"; }

    // Timeline ids of the two animations.
    static constexpr int kShowTimeline = 0;
    static constexpr int kHideTimeline = 1;

    void addShowTimelines() override;
    void addHideTimelines() override;
    // The panel of the three pictures over the height, then the dimming
    // background in the bottom layer. Null (release the object) when a
    // picture is missing.
    Popup* initWithTopMiddleBottomHeight(int top, int middle, int bottom, float height) override;
    void update(float dt) override;

    Image* getDimming() const { return dimming; }
    float getCoverScale() const { return coverScale; }

    Image* dimming;  // held by the bottom layer; may be null
    float coverScale;
};
