/*
 * Builds a fake game world for widget and screen tests. A table of quad sizes and offsets becomes
 * one solid-coloured atlas per image resource, and small element trees stand in for the revive and
 * result animations. SetUp registers these, with fake fonts and a few strings, in a fresh fake
 * resource manager, then creates preferences under a temporary data directory and a recording
 * sound manager. Tests use root() for a lazily made 640 x 960 root, frame() to draw it, tap() to
 * press through it and taps() to count tap sounds. TearDown undoes all of this in a fixed order,
 * draining the autorelease pool before and after the root goes.
 */
#include "ScreenWorld.h"

#include "classes/game/views/EndScreenParts.h"
#include "classes/helpers/GameInfo.h"
#include "prefs/linux/PreferencesFile.h"
#include "gfx/LGLBatch.h"
#include "gfx/Texture2D.h"
#include "helpers/cloud/CloudStorage.h"
#include "res_gen/Resources.h"
#include "support/TestDirs.h"
#include "visual/Timeline.h"
#include "visual/images/FlashAnimation.h"

namespace screentest {

namespace {

// Sizes and drawing offsets of the made-up atlases (logic units). Quads
// whose place matters to a test get offsets; the rest sit at (0, 0).
const std::vector<QuadDef>& quads() {
    // Built once, on first call. Each entry is resource, quad index, width, height, then drawing
    // offset x and y. Indices of one resource may skip numbers (the result art uses 0, 21 and 24);
    // makeAtlasFromTable sizes the quad array for the highest index.
    static const std::vector<QuadDef> table = {
        // Busy overlay: caption place, candy, highlight.
        {RES_IMG_PROCESSING, 0, 200, 40, 220, 560},
        {RES_IMG_PROCESSING, 1, 100, 100, 270, 430},
        {RES_IMG_PROCESSING, 2, 30, 30, 280, 440},
        // Buttons.
        {RES_IMG_COMMON_BUTTONS, 0, 200, 200, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 1, 200, 200, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 2, 80, 80, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 3, 120, 120, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 4, 120, 120, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 5, 60, 60, 30, 30},
        {RES_IMG_COMMON_BUTTONS, 6, 10, 10, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 7, 50, 50, 35, 35},
        {RES_IMG_COMMON_BUTTONS, 8, 50, 50, 35, 35},
        {RES_IMG_COMMON_BUTTONS, 9, 60, 60, 30, 30},
        {RES_IMG_COMMON_BUTTONS, 10, 50, 50, 35, 35},
        {RES_IMG_COMMON_BUTTONS, 11, 50, 50, 35, 35},
        {RES_IMG_COMMON_BUTTONS, 12, 40, 40, 15, 15},
        {RES_IMG_COMMON_BUTTONS, 13, 240, 90, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 14, 240, 90, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 15, 10, 10, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 16, 10, 10, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 17, 200, 80, 0, 0},
        {RES_IMG_COMMON_BUTTONS, 18, 200, 80, 0, 0},
        // The menu's buttons: small button up and down, the top bar's icons.
        {RES_IMG_COMMON_MENU_BUTTONS, 0, 70, 70, 0, 0},
        {RES_IMG_COMMON_MENU_BUTTONS, 1, 70, 70, 0, 0},
        {RES_IMG_COMMON_MENU_BUTTONS, 2, 10, 10, 0, 0},
        {RES_IMG_COMMON_MENU_BUTTONS, 3, 10, 10, 0, 0},
        {RES_IMG_COMMON_MENU_BUTTONS, 4, 10, 10, 0, 0},
        // Popup art: middle, bottom, top, OK place, close place, text.
        {RES_IMG_COMMON_POPUP, 0, 10, 10, 0, 0},
        {RES_IMG_COMMON_POPUP, 1, 400, 20, 0, 120},
        {RES_IMG_COMMON_POPUP, 2, 400, 100, 0, 300},
        {RES_IMG_COMMON_POPUP, 3, 400, 120, 0, 0},
        {RES_IMG_COMMON_POPUP, 4, 240, 90, 80, 310},
        {RES_IMG_COMMON_POPUP, 5, 10, 10, 0, 0},
        {RES_IMG_COMMON_POPUP, 6, 70, 70, 340, -10},
        {RES_IMG_COMMON_POPUP, 7, 360, 100, 20, 60},
        // HUD: frame, score label, pause button, coin, the plate's left
        // cap, centre and right cap.
        {RES_IMG_GAME_HUD, 0, 768, 1136, 0, 0},
        {RES_IMG_GAME_HUD, 1, 150, 60, 500, 110},
        {RES_IMG_GAME_HUD, 2, 90, 90, 80, 100},
        {RES_IMG_GAME_HUD, 3, 50, 50, 440, 115},
        {RES_IMG_GAME_HUD, 4, 30, 60, 0, 0},
        {RES_IMG_GAME_HUD, 5, 8, 60, 0, 0},
        {RES_IMG_GAME_HUD, 6, 30, 60, 0, 0},
        // Pause: background, button frame, music, effects, restart, menu, resume.
        {RES_IMG_GAME_PAUSE, 0, 768, 1136, 0, 0},
        {RES_IMG_GAME_PAUSE, 1, 640, 960, 64, 88},
        {RES_IMG_GAME_PAUSE, 2, 120, 120, 170, 700},
        {RES_IMG_GAME_PAUSE, 3, 120, 120, 478, 700},
        {RES_IMG_GAME_PAUSE, 4, 120, 120, 170, 500},
        {RES_IMG_GAME_PAUSE, 5, 120, 120, 478, 500},
        {RES_IMG_GAME_PAUSE, 6, 200, 200, 284, 250},
        // Dimming background, smaller than the screen.
        {RES_IMG_SETTINGS_BGRS, 0, 266, 336, 0, 0},
        // The design frame.
        {RES_IMG_SCREEN, 0, 768, 1136, 0, 0},
        // Result art: background wider than high; the best and score text
        // sizes.
        {RES_IMG_RESULT_SCREEN, 0, 1000, 300, 0, 0},
        {RES_IMG_RESULT_SCREEN, 21, 200, 40, 0, 0},
        {RES_IMG_RESULT_SCREEN, 24, 200, 40, 0, 0},
        // Revive art: frame, background, timer frame and text, button,
        // its icon and caption place, the character's place, caption and
        // score row.
        {RES_IMG_REVIVE_SCREEN, 0, 768, 1136, 0, 0},
        {RES_IMG_REVIVE_SCREEN, 1, 768, 1136, 0, 0},
        {RES_IMG_REVIVE_SCREEN, 4, 200, 80, 284, 200},
        {RES_IMG_REVIVE_SCREEN, 5, 160, 50, 304, 215},
        {RES_IMG_REVIVE_SCREEN, 6, 240, 90, 264, 800},
        {RES_IMG_REVIVE_SCREEN, 7, 40, 40, 274, 825},
        {RES_IMG_REVIVE_SCREEN, 8, 160, 60, 324, 815},
        {RES_IMG_REVIVE_SCREEN, 9, 200, 200, 284, 450},
        {RES_IMG_REVIVE_SCREEN, 24, 200, 40, 284, 320},
        {RES_IMG_REVIVE_SCREEN, 25, 200, 60, 284, 370},
        {RES_IMG_COMMON_COIN, 0, 88, 88, 0, 0},
    };
    return table;
}

}  // namespace

// Two passes over the same matching entries, in table order: the first paints each quad's columns,
// and the second registers the same columns as quad rectangles. Both passes must keep the same
// order, or a rectangle would point at another quad's colour.
Texture2D* makeAtlasFromTable(int resource, const std::vector<QuadDef>& table) {
    // Pointers into the caller's table, used only during this call.
    std::vector<const QuadDef*> mine;
    for (const QuadDef& q : table)
        if (q.resource == resource) mine.push_back(&q);
    // Quads side by side in one row.
    int w = 0, h = 0;
    for (const QuadDef* q : mine) {
        w += int(q->w);
        h = std::max(h, int(q->h));
    }
    // An odd size is rounded up by one, so a sum of 151 becomes 152. The extra column or row stays
    // zeroed.
    w += w % 2;
    h += h % 2;
    // Zero-filled, so padding and the space under shorter quads are transparent black.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
    int x0 = 0;
    for (const QuadDef* q : mine) {
        // The colour key combines resource and index, so quads of different resources get
        // different keys while indices stay below 65536.
        const Rgba c = colourOf(q->resource * 65536 + q->index);
        for (int y = 0; y < int(q->h); ++y)
            for (int x = x0; x < x0 + int(q->w); ++x) {
                // Row-major RGBA with y = 0 as the first row of the data.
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
    // Nearest filtering makes every sampled pixel exactly its quad's colour, with no blending at
    // quad borders, which pixel checks depend on.
    t->minFilter = t->magFilter = Texture2D::kNearest;
    int capacity = 0;
    // Capacity is the highest index plus one, so skipped indices exist but stay unset.
    for (const QuadDef* q : mine) capacity = std::max(capacity, q->index + 1);
    t->setQuadsCapacity(capacity);
    x0 = 0;
    for (const QuadDef* q : mine) {
        const Rectangle r{float(x0), 0, q->w, q->h};
        t->setQuadAt(&r, false, q->index);
        // Offsets are in logic units and place the quad relative to its element when drawn.
        t->quadOffsets[q->index] = Vector{q->ox, q->oy};
        x0 += int(q->w);
    }
    return t;
}

namespace {

// Every atlas the fixture registers comes from the file's own table.
Texture2D* makeAtlas(int resource) { return makeAtlasFromTable(resource, quads()); }

// The name lets screen code find the element as a named place; the size is what layout reads.
BaseElement* named(const char* name, Vector size) {
    BaseElement* e = BaseElement::create();
    e->setName(LString::createWithAscii(name));
    e->setSize(size);
    return e;
}

// A timeline of the given length that moves nothing visible.
Timeline* still(float length) {
    // Two keyframes, both scale 1, so nothing changes on screen and only the length (the second
    // key's time) matters.
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makeScale(0, 1, 1));
    t->addKeyFrame(KeyFrame::makeScale(length, 1, 1));
    return t;
}

// The revive character: a root with the slot for the inner copy and its
// two looping animations. Element tree resources are flash animations.
BaseElement* makeReviveTree() {
    // Stored in the resource manager and released by id in TearDown, because the texture loop
    // there skips it.
    FlashAnimation* root = new FlashAnimation;
    root->init();
    root->setSize(Vector{200, 200});
    // Only a 100 x 100 named slot, where the screen puts its inner copy of the character.
    root->addChild(named(GameTrees::REVIVE_CHARACTER_SLOT, Vector{100, 100}));
    root->addTimelinewithID(still(1.0f), FX_REVIVE_NIBBLO_NIBBLO_1);
    root->addTimelinewithID(still(1.0f), FX_REVIVE_NIBBLO_NIBBLO_2);
    return root;
}

// The result tree: the named places of texts and buttons, and the four
// animations.
BaseElement* makeResultTree() {
    // A 640 x 960 root so the places below are in design coordinates.
    FlashAnimation* root = new FlashAnimation;
    root->init();
    root->setSize(Vector{640, 960});
    struct Place {
        const char* name;
        float x, y, w, h;
    };
    // x and y are top-left corners, because each child is anchored left-top to left-top.
    for (const Place& p : {Place{GameTrees::RESULT_SCORE_TEXT, 220, 200, 200, 40},
                           Place{GameTrees::RESULT_SCORE_BOX, 220, 250, 200, 60},
                           Place{GameTrees::RESULT_BEST_TEXT, 220, 330, 200, 40},
                           Place{GameTrees::RESULT_BEST_BOX, 220, 380, 200, 50},
                           Place{GameTrees::RESULT_HOME, 150, 700, 120, 120},
                           Place{GameTrees::RESULT_REPLAY, 370, 700, 120, 120}}) {
        BaseElement* e = named(p.name, Vector{p.w, p.h});
        e->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        e->setPos(Vector{p.x, p.y});
        root->addChild(e);
    }
    root->addTimelinewithID(still(1.0f), FX_RESULT_SCREEN_CHAR_FALLING);
    // The idle animation runs 2 s; the others run 1 s.
    root->addTimelinewithID(still(2.0f), FX_RESULT_SCREEN_CHAR_IDLE);
    root->addTimelinewithID(still(1.0f), FX_RESULT_SCREEN_RESULT_SCREEN);
    root->addTimelinewithID(still(1.0f), FX_RESULT_SCREEN_NEW_RECORD);
    root->addTimelinewithID(still(1.0f), FX_RESULT_SCREEN_RESULT_SCREEN_SHORT);
    return root;
}

}  // namespace

// The quad id is multiplied by a fixed odd constant with 32-bit wraparound. Three right-shifts of
// the product, each taken mod 200 and raised by 40, give the channels. Each channel therefore lies
// in 40..239 and alpha is 255, so a quad's colour never equals opaque black or the transparent
// padding.
Rgba colourOf(int quadId) {
    const unsigned h = unsigned(quadId) * 2654435761u;
    return Rgba{uint8_t(40 + (h >> 8) % 200), uint8_t(40 + (h >> 16) % 200), uint8_t(40 + (h >> 24) % 200), 255};
}

// The order matters: surface and screen first, then resources, then the data directory before
// preferences, then sound.
void ScreenWorldTest::SetUp() {
    GLTest::SetUp();
    // Surface pixels and logic units coincide.
    useSurface(640, 960);
    setUpScreen(640, 960);
    // A fresh manager for each test, released in TearDown.
    res = lftest::FakeResourceMgr::make();
    // Only these resources get atlases; any other image id is absent from the manager.
    for (int r :
         {RES_IMG_PROCESSING, RES_IMG_COMMON_BUTTONS, RES_IMG_COMMON_MENU_BUTTONS, RES_IMG_COMMON_POPUP, RES_IMG_GAME_HUD, RES_IMG_GAME_PAUSE,
          RES_IMG_SETTINGS_BGRS, RES_IMG_SCREEN, RES_IMG_RESULT_SCREEN, RES_IMG_COMMON_COIN, RES_IMG_REVIVE_SCREEN})
        res->objects[r] = makeAtlas(r);
    // The same font objects are also kept in fonts, because TearDown releases fonts from that list
    // rather than through the objects map.
    for (int f : {RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, RES_FNT_SMALL_DARK_FONT, RES_FNT_BIG_DARK_FONT}) {
        lftest::FakeFont* font = lftest::newFakeFont();
        fonts.push_back(font);
        res->objects[f] = font;
    }
    res->strings[STR_STRINGS_OK] = "ok";
    res->strings[STR_STRINGS_PLEASE_WAIT] = "wait";
    res->strings[STR_STRINGS_CLOUD_QUESTION] = "load progress";
    res->strings[STR_STRINGS_CLOUD_LOADED] = "loaded";
    res->strings[STR_STRINGS_CLOUD_FAILED] = "failed";
    res->strings[STR_STRINGS_NO_NETWORK] = "no video";
    res->strings[STR_STRINGS_SCORE] = "score";
    res->strings[STR_STRINGS_BEST] = "best";
    res->strings[STR_STRINGS_NEW_SCORE] = "new record";
    res->strings[STR_STRINGS_NEW_BEST] = "old best";
    res->strings[STR_STRINGS_REVIVE] = "revive";
    // Both trees are FlashAnimation roots with named places and timelines for the screens to look
    // up.
    res->objects[RES_FX_REVIVE_NIBBLO] = makeReviveTree();
    res->objects[RES_FX_RESULT_SCREEN] = makeResultTree();

    // XDG_DATA_HOME points at a new temporary directory before the preferences store is reset and
    // preferences are created, so anything they store lands there and not in the user's data.
    dataHome_ = lftest::makeTempDir("screens-data");
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    LNative::PreferencesStore::instance().reset();
    GameInfo::setCurrentBox(nullptr);
    prefs = LTPreferences::alloc();
    prefs->init();

    // A test that needs sounds asserts sound is non-null; taps() returns 0 when it is null.
    sound = new RecordingSoundMgr;
    if (!sound->init()) {
        // No audio device: the recorder still records.
        sound->release();
        sound = nullptr;
    }
}

// Elements autoreleased during the test are drained before the root is released. The pool is
// drained again for anything the root's release hands to it, and only then are textures, trees and
// fonts released.
void ScreenWorldTest::TearDown() {
    LAutoReleasePool::instance()->performAutorelease();
    if (root_) root_->release();
    root_ = nullptr;
    LAutoReleasePool::instance()->performAutorelease();
    // Only textures are released here. Fonts are released through the fonts list and the two trees
    // by id, so nothing is released twice.
    for (auto& [id, obj] : res->objects)
        if (dynamic_cast<Texture2D*>(obj)) obj->release();
    res->objects[RES_FX_REVIVE_NIBBLO]->release();
    res->objects[RES_FX_RESULT_SCREEN]->release();
    // Cleared before the manager's own release, so it holds no released objects.
    res->objects.clear();
    for (lftest::FakeFont* f : fonts) f->release();
    fonts.clear();
    res->release();
    if (sound) sound->release();
    sound = nullptr;
    prefs->release();
    LNative::PreferencesStore::instance().reset();
    // Global stores are reset so the next test starts from empty preferences and cloud state.
    CloudAccessor::resetForTesting();
    LAutoReleasePool::instance()->performAutorelease();
    GLTest::TearDown();
}

// Created on first use and retained, so autorelease drains during a test do not free it; TearDown
// releases it.
BaseElement* ScreenWorldTest::root() {
    if (!root_) {
        root_ = BaseElement::create();
        root_->retain();
        root_->setSize(Vector{640, 960});
    }
    return root_;
}

// The screen is set up before every draw, so each frame uses the 640 x 960 logic screen whatever a
// test changed in between.
void ScreenWorldTest::frame(BaseElement* r) {
    setUpScreen(640, 960);
    r->draw();
}

// Down and up are always both sent, even if down was not handled. The result is true if either was
// handled.
bool ScreenWorldTest::tap(BaseElement* e, float x, float y) {
    const bool down = e->processTouchDown(x, y, 0);
    const bool up = e->processTouchUp(x, y, 0);
    return down || up;
}

// Counts both tap sound ids among all recorded plays; 0 without a sound manager.
int ScreenWorldTest::taps() const {
    if (!sound) return 0;
    int n = 0;
    for (int id : sound->played) n += (id == RES_SND_MENU_BUTTON_TAP_01 || id == RES_SND_MENU_BUTTON_TAP_02) ? 1 : 0;
    return n;
}

}  // namespace screentest
