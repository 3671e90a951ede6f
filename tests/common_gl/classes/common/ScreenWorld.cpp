#include "ScreenWorld.h"

#include "classes/common/GameQuads.h"
#include "core/Application.h"
#include "gfx/LGLBatch.h"
#include "gfx/Texture2D.h"

// These tests run without an application object.
LF::Application* LF::Application::create() { return nullptr; }

namespace screentest {

namespace {

using namespace GameQuads;

// Sizes and drawing offsets of the made-up atlases (logic units). Quads
// whose place matters to a test get offsets; the rest sit at (0, 0).
const std::vector<QuadDef>& quads() {
    static const std::vector<QuadDef> table = {
        // Busy overlay: caption place, candy, highlight.
        {RES_PROCESSING, 0, 200, 40, 220, 560},
        {RES_PROCESSING, 1, 100, 100, 270, 430},
        {RES_PROCESSING, 2, 30, 30, 280, 440},
        // Buttons.
        {RES_BUTTONS, 0, 200, 200, 0, 0},
        {RES_BUTTONS, 1, 200, 200, 0, 0},
        {RES_BUTTONS, 2, 80, 80, 0, 0},
        {RES_BUTTONS, 3, 120, 120, 0, 0},
        {RES_BUTTONS, 4, 120, 120, 0, 0},
        {RES_BUTTONS, 5, 60, 60, 30, 30},
        {RES_BUTTONS, 6, 10, 10, 0, 0},
        {RES_BUTTONS, 7, 50, 50, 35, 35},
        {RES_BUTTONS, 8, 50, 50, 35, 35},
        {RES_BUTTONS, 9, 60, 60, 30, 30},
        {RES_BUTTONS, 10, 50, 50, 35, 35},
        {RES_BUTTONS, 11, 50, 50, 35, 35},
        {RES_BUTTONS, 12, 70, 70, 0, 0},
        {RES_BUTTONS, 13, 70, 70, 0, 0},
        {RES_BUTTONS, 14, 40, 40, 15, 15},
        {RES_BUTTONS, 15, 240, 90, 0, 0},
        {RES_BUTTONS, 16, 240, 90, 0, 0},
        {RES_BUTTONS, 17, 10, 10, 0, 0},
        {RES_BUTTONS, 18, 10, 10, 0, 0},
        {RES_BUTTONS, 19, 200, 80, 0, 0},
        {RES_BUTTONS, 20, 200, 80, 0, 0},
        {RES_BUTTONS, 21, 10, 10, 0, 0},
        {RES_BUTTONS, 22, 10, 10, 0, 0},
        {RES_BUTTONS, 23, 10, 10, 0, 0},
        // Popup art: middle, bottom, top, OK place, close place, text.
        {RES_POPUP, 0, 10, 10, 0, 0},
        {RES_POPUP, 1, 400, 20, 0, 120},
        {RES_POPUP, 2, 400, 100, 0, 300},
        {RES_POPUP, 3, 400, 120, 0, 0},
        {RES_POPUP, 4, 240, 90, 80, 310},
        {RES_POPUP, 5, 10, 10, 0, 0},
        {RES_POPUP, 6, 70, 70, 340, -10},
        {RES_POPUP, 7, 360, 100, 20, 60},
        // HUD: frame, score label, pause button, coin.
        {RES_HUD, 0, 768, 1136, 0, 0},
        {RES_HUD, 1, 150, 60, 500, 110},
        {RES_HUD, 2, 90, 90, 80, 100},
        {RES_HUD, 3, 50, 50, 440, 115},
        // Pause: background, button frame, music, effects, restart, menu, resume.
        {RES_PAUSE, 0, 768, 1136, 0, 0},
        {RES_PAUSE, 1, 640, 960, 64, 88},
        {RES_PAUSE, 2, 120, 120, 170, 700},
        {RES_PAUSE, 3, 120, 120, 478, 700},
        {RES_PAUSE, 4, 120, 120, 170, 500},
        {RES_PAUSE, 5, 120, 120, 478, 500},
        {RES_PAUSE, 6, 200, 200, 284, 250},
        // Dimming background, smaller than the screen.
        {RES_SETTINGS_BGRS, 0, 266, 336, 0, 0},
        // The design frame.
        {RES_SCREEN, 0, 768, 1136, 0, 0},
        // Result art: background wider than high.
        {RES_RESULT, 0, 1000, 300, 0, 0},
        {RES_COIN, 0, 88, 88, 0, 0},
    };
    return table;
}

Texture2D* makeAtlas(int resource) {
    std::vector<const QuadDef*> mine;
    for (const QuadDef& q : quads())
        if (q.resource == resource) mine.push_back(&q);
    // Quads side by side in one row.
    int w = 0, h = 0;
    for (const QuadDef* q : mine) {
        w += int(q->w);
        h = std::max(h, int(q->h));
    }
    w += w % 2;
    h += h % 2;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
    int x0 = 0;
    for (const QuadDef* q : mine) {
        const Rgba c = colourOf(quad(q->resource, q->index));
        for (int y = 0; y < int(q->h); ++y)
            for (int x = x0; x < x0 + int(q->w); ++x) {
                uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        x0 += int(q->w);
    }
    Texture2D* t = new Texture2D;
    t->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, unsigned(w), unsigned(h), false, true);
    t->minFilter = t->magFilter = Texture2D::kNearest;
    t->setQuadsCapacity(int(mine.size()));
    x0 = 0;
    for (const QuadDef* q : mine) {
        const Rectangle r{float(x0), 0, q->w, q->h};
        t->setQuadAt(&r, false, q->index);
        t->quadOffsets[q->index] = Vector{q->ox, q->oy};
        x0 += int(q->w);
    }
    return t;
}

}  // namespace

Rgba colourOf(int quadId) {
    const unsigned h = unsigned(quadId) * 2654435761u;
    return Rgba{uint8_t(40 + (h >> 8) % 200), uint8_t(40 + (h >> 16) % 200), uint8_t(40 + (h >> 24) % 200), 255};
}

void ScreenWorldTest::SetUp() {
    GLTest::SetUp();
    // Surface pixels and logic units coincide.
    useSurface(640, 960);
    setUpScreen(640, 960);
    res = lftest::FakeResourceMgr::make();
    for (int r : {RES_PROCESSING, RES_BUTTONS, RES_POPUP, RES_HUD, RES_PAUSE, RES_SETTINGS_BGRS, RES_SCREEN,
                  RES_RESULT, RES_COIN})
        res->objects[r] = makeAtlas(r);
    for (int f : {FONT_BIG, FONT_SMALL, FONT_SMALL_DARK, FONT_BIG_DARK}) {
        lftest::FakeFont* font = lftest::newFakeFont();
        fonts.push_back(font);
        res->objects[f] = font;
    }
    res->strings[STR_OK] = "ok";
    res->strings[STR_PROCESSING] = "wait";
    res->strings[STR_CLOUD_QUESTION] = "load progress";
    res->strings[STR_CLOUD_LOADED] = "loaded";
    res->strings[STR_CLOUD_FAILED] = "failed";
    res->strings[STR_NO_VIDEO] = "no video";
    sound = new RecordingSoundMgr;
    if (!sound->init()) {
        // No audio device: the recorder still records.
        sound->release();
        sound = nullptr;
    }
}

void ScreenWorldTest::TearDown() {
    LAutoReleasePool::instance()->performAutorelease();
    if (root_) root_->release();
    root_ = nullptr;
    LAutoReleasePool::instance()->performAutorelease();
    for (auto& [id, obj] : res->objects)
        if (dynamic_cast<Texture2D*>(obj)) obj->release();
    for (lftest::FakeFont* f : fonts) f->release();
    fonts.clear();
    res->release();
    if (sound) sound->release();
    sound = nullptr;
    LAutoReleasePool::instance()->performAutorelease();
    GLTest::TearDown();
}

BaseElement* ScreenWorldTest::root() {
    if (!root_) {
        root_ = BaseElement::create();
        root_->retain();
        root_->setSize(Vector{640, 960});
    }
    return root_;
}

void ScreenWorldTest::frame(BaseElement* r) {
    setUpScreen(640, 960);
    r->draw();
}

bool ScreenWorldTest::tap(BaseElement* e, float x, float y) {
    const bool down = e->processTouchDown(x, y, 0);
    const bool up = e->processTouchUp(x, y, 0);
    return down || up;
}

int ScreenWorldTest::taps() const {
    if (!sound) return 0;
    int n = 0;
    for (int id : sound->played) n += (id == SND_TAP_1 || id == SND_TAP_2) ? 1 : 0;
    return n;
}

}  // namespace screentest
