#pragma once
// A small world for the game's widget and screen tests under the headless
// GL fixture: a resource manager answering with made-up atlases (every quad
// a solid colour of its own, with the sizes and offsets of the table in
// ScreenWorld.cpp), fake fonts for the four font ids, a few strings, and a
// sound manager that records what is played.

#include <map>
#include <string>
#include <vector>

#include "classes/base/LTPreferences.h"
#include "lframework/visual/text/FakeFont.h"
#include "lframework/visual/text/FakeResources.h"
#include "media/SoundMgr.h"
#include "support_gl/GLTestSupport.h"

class Texture2D;

namespace screentest {

using lftest::Rgba;

// Records effect and music requests instead of playing them.
class RecordingSoundMgr : public SoundMgr {
public:
    void play(int id, int loops, float volume) override {
        (void)loops;
        (void)volume;
        played.push_back(id);
    }
    void stopMusic() override { ++musicStops; }
    void stopAllSounds() override { ++allStops; }
    std::vector<int> played;
    int musicStops = 0;
    int allStops = 0;
};

struct QuadDef {
    int resource, index;
    float w, h, ox, oy;
};

// The colour every quad is painted with (opaque, distinct per quad).
Rgba colourOf(int quadId);

// A made-up atlas (count 1) of the table's quads of the resource, each
// painted with colourOf, side by side.
Texture2D* makeAtlasFromTable(int resource, const std::vector<QuadDef>& table);

class ScreenWorldTest : public lftest::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logic screen 640 x 960 on the surface, the frame's projection.
    void frame(BaseElement* root);
    // A 640 x 960 root element (retained by the fixture).
    BaseElement* root();
    // A touch down and up at a logic point, through the element.
    static bool tap(BaseElement* e, float x, float y);
    // How many tap sounds were played.
    int taps() const;

    lftest::FakeResourceMgr* res = nullptr;
    RecordingSoundMgr* sound = nullptr;
    std::vector<lftest::FakeFont*> fonts;
    BaseElement* root_ = nullptr;
    LTPreferences* prefs = nullptr;
    std::string dataHome_;
};

}  // namespace screentest
