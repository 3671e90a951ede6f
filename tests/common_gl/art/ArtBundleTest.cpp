// The game's pictures and element trees as the asset build leaves them in
// the bundle: every atlas quad has something to show at both resolutions,
// the wall tiles stack without a seam, and every timeline of every element
// tree plays to its end and says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../art_support/ArtBundle.h"
#include "../art_support/AwningRows.h"
#include "classes/helpers/banners/PromoBanner.h"
#include "classes/base/LTResourceMgr.h"
#include "res_gen/Resources.h"
#include "gfx/ScreenSizeMgr.h"
#include "support_gl/GLTestSupport.h"
#include "visual/Timeline.h"
#include "visual/flashproto/ElementSerialization.pb.h"
#include "visual/images/FlashAnimation.h"

namespace {

using lfart::Atlas;

// ---------------------------------------------------------------- atlases

TEST(ArtAtlases, EveryQuadShowsSomethingAtBothResolutions) {
    int atlases = 0;
    for (int id = 0; id < RES_COUNT; ++id) {
        for (int e = 0; e < RES_DATA[id].count; ++e) {
            if (RES_DATA[id].entries[e].type != 0) continue;
            SCOPED_TRACE(lfart::entryName(id, e));
            Atlas a;
            std::string error;
            ASSERT_TRUE(a.load(id, e, &error)) << error;
            ++atlases;
            const ImageInfo* info = a.info();
            ASSERT_GT(info->quadCount, 0);
            for (int q = 0; q < info->quadCount; ++q) {
                const lfart::Rect r = a.quad(q);
                EXPECT_GT(r.w, 0);
                EXPECT_GT(r.h, 0);
                EXPECT_LE(r.x + r.w, a.width()) << "quad " << q << " leaves the atlas";
                EXPECT_LE(r.y + r.h, a.height()) << "quad " << q << " leaves the atlas";
                int drawn = 0;
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x) drawn += a.alpha(x, y) > 0;
                EXPECT_GT(drawn, 0) << "quad " << q << " is empty";
            }
        }
    }
    // 34 atlases, two entries each.
    EXPECT_EQ(atlases, 68);
}

// A wall segment is tile _1 above tile _2, and segments repeat: the bottom
// row of each tile must continue into the top row of the tile below it.
TEST(ArtAtlases, WallTilesStackWithoutASeam) {
    const int walls[] = {RES_IMG_BACK_WALLS_01, RES_IMG_BACK_WALLS_02, RES_IMG_BACK_WALLS_03};
    // quad indices of the 1_x and 2_x tiles: near left, near right, far left, far right
    struct Pair {
        int upper, lower;
        const char* what;
    } pairs[] = {{5, 4, "near left"}, {7, 6, "near right"}, {1, 0, "far left"}, {3, 2, "far right"}};
    for (int id : walls) {
        for (int e = 0; e < 2; ++e) {
            SCOPED_TRACE(lfart::entryName(id, e));
            Atlas a;
            std::string error;
            ASSERT_TRUE(a.load(id, e, &error)) << error;
            for (const Pair& p : pairs) {
                const lfart::Rect up = a.quad(p.upper), lo = a.quad(p.lower);
                ASSERT_EQ(up.w, lo.w) << p.what;
                // both joins: _1 onto _2, and _2 onto the next segment's _1
                const struct {
                    lfart::Rect top, bottom;
                } joins[] = {{up, lo}, {lo, up}};
                for (const auto& j : joins) {
                    int worst = 0;
                    double sum = 0;
                    for (int x = 0; x < up.w; ++x) {
                        const int yb = j.top.y + j.top.h - 1, yt = j.bottom.y;
                        for (int c = 0; c < 4; ++c) {
                            const int d = std::abs(a.channel(j.top.x + x, yb, c) - a.channel(j.bottom.x + x, yt, c));
                            worst = std::max(worst, d);
                            sum += d;
                        }
                    }
                    const double mean = sum / (4.0 * up.w);
                    EXPECT_LE(mean, 6.0) << p.what << ": rows differ on average by " << mean;
                    EXPECT_LE(worst, 64) << p.what << ": a texel differs by " << worst;
                }
                // The walls scroll, so the tiles are drawn at fractional
                // places and filtering reaches half a texel past their top
                // and bottom: the atlas row there must repeat the edge row,
                // or a faint line shows between tiles.
                for (const lfart::Rect& t : {up, lo}) {
                    const struct {
                        int edge, beyond;
                    } rows[] = {{t.y, t.y - 1}, {t.y + t.h - 1, t.y + t.h}};
                    for (const auto& r : rows) {
                        if (r.beyond < 0 || r.beyond >= a.height()) continue;
                        int differ = 0;
                        for (int x = 0; x < t.w; ++x)
                            for (int c = 0; c < 4; ++c)
                                differ += a.channel(t.x + x, r.edge, c) != a.channel(t.x + x, r.beyond, c);
                        EXPECT_EQ(differ, 0) << p.what << ": the row next to texel row " << r.edge
                                             << " does not repeat it";
                    }
                }
            }
        }
    }
}

// The large entry's quads are drawn at their texels over the scale of its
// resolution: each quad must come out at its size in the small entry (to a
// texel or so, for the odd sizes a little under twice the small ones), or
// it draws larger than its place.
TEST(ArtAtlases, EveryQuadDrawsAtOneSizeAtBothResolutions) {
    LTResourceMgr* m = LTResourceMgr::create();
    ASSERT_NE(m, nullptr);
    int checked = 0;
    for (int id = 0; id < RES_COUNT; ++id) {
        if (RES_DATA[id].entries[0].type != 0 || RES_DATA[id].count < 2) continue;
        SCOPED_TRACE(lfart::entryName(id, 1));
        const ResEntry& small = RES_DATA[id].entries[0];
        const ResEntry& large = RES_DATA[id].entries[1];
        const auto* a = static_cast<const ImageInfo*>(small.info);
        const auto* b = static_cast<const ImageInfo*>(large.info);
        ASSERT_EQ(a->quadCount, b->quadCount);
        const float sa = m->getNormalScaleX(small), sb = m->getNormalScaleX(large);
        ASSERT_GT(sb, sa);
        for (int q = 0; q < a->quadCount; ++q) {
            EXPECT_NEAR(b->quads[4 * q + 2] / sb, a->quads[4 * q + 2] / sa, 1.0f) << "width of quad " << q;
            EXPECT_NEAR(b->quads[4 * q + 3] / sb, a->quads[4 * q + 3] / sa, 1.0f) << "height of quad " << q;
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);
}

// The curtain's awning as the game puts it together, from the bundle's
// art, as wide as screens of several shapes make it, at both resolutions:
// its stripes and scallops run on evenly from one end to the other, with
// no stripe doubled or cut to a sliver beside either end.
class ArtAwning : public lftest::GLTest {};

TEST_F(ArtAwning, StripesAndScallopsRunOnEvenlyBetweenTheEndsAtEveryWidth) {
    lfart::useBuiltBundle();
    struct Surface {
        int w, h;
    };
    // 640 x 960 logic units fitted: the curtain is 640, 660, 700 and 768
    // units wide; the large surfaces load the large entries.
    for (const Surface& c : {Surface{640, 960}, Surface{660, 960}, Surface{700, 960}, Surface{768, 960},
                             Surface{1536, 2304}, Surface{1608, 2304}, Surface{1680, 2304}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        useSurface(c.w, c.h);
        setUpScreen(640, 960);
        LTResourceMgr* mgr = LTResourceMgr::create();
        ASSERT_NE(mgr, nullptr);
        mgr->retain();
        mgr->initLoading();
        mgr->addResourceToLoadQueue(RES_IMG_COMMON_PROMO);
        mgr->loadImmediately(true);
        const Vector offset = ScreenSizeMgr::SCREEN_OFFSET;
        const float full = ScreenSizeMgr::FULL_SCREEN.x, ratio = ScreenSizeMgr::ASPECT_RATIO.x;
        BaseElement* awning = PromoBanner::createAwning(full);
        ASSERT_NE(awning, nullptr);
        awning->x = -offset.x;
        awning->y = 200;
        awning->draw();
        const std::vector<uint8_t> rgba = readPixels();
        lfart::AwningPlace place;
        place.left = 0;
        place.right = float(width());
        place.top = (200 + offset.y) * ratio;
        place.scale = ratio;
        const lfart::AwningReading r = lfart::readAwning(lfart::AwningFrame{rgba.data(), width(), height()}, place);
        EXPECT_TRUE(r.seen);
        for (const std::string& f : r.faults) ADD_FAILURE() << full << " units wide: " << f;
        mgr->release();
    }
}

// ---------------------------------------------------------------- packs

// The atlas resource of every image of a compiled element tree.
void imageSources(const ElementSerialization::BaseElement& e, std::vector<std::pair<std::string, int>>* out) {
    if (e.type() == ElementSerialization::BaseElement::IMAGE) out->emplace_back(e.name(), e.resourceid());
    for (const auto& c : e.children()) imageSources(c, out);
}

// A tree's images take their textures from the resource manager when the
// tree is loaded, so each atlas must already be there: earlier in the
// tree's own pack, or in a pack the game has loaded before it and keeps.
// Launch loads PACK_STARTUP and then PACK_COMMON and keeps both; the menu's
// and the game's packs come after them and are never loaded together.
TEST(ArtPacks, EveryTreeImageUsesATextureLoadedBeforeTheTree) {
    struct Stage {
        const char* name;
        const int* pack;
        std::vector<const int*> loadedBefore;
    } stages[] = {
        {"PACK_STARTUP", PACK_STARTUP, {}},
        {"PACK_COMMON", PACK_COMMON, {PACK_STARTUP}},
        {"PACK_MENU", PACK_MENU, {PACK_STARTUP, PACK_COMMON}},
        {"PACK_GAME", PACK_GAME, {PACK_STARTUP, PACK_COMMON}},
        {"PACK_GAME_BOX_01", PACK_GAME_BOX_01, {PACK_STARTUP, PACK_COMMON, PACK_GAME}},
        {"PACK_GAME_BOX_02", PACK_GAME_BOX_02, {PACK_STARTUP, PACK_COMMON, PACK_GAME}},
        {"PACK_GAME_BOX_03", PACK_GAME_BOX_03, {PACK_STARTUP, PACK_COMMON, PACK_GAME}},
    };
    initResourceCatalogue();
    std::set<int> checkedTrees;
    int imagesChecked = 0;  // (the pressed box card is a tree without pictures of its own)
    for (const Stage& stage : stages) {
        std::set<int> loaded;
        for (const int* pack : stage.loadedBefore)
            for (const int* id = pack; *id != -1; ++id) loaded.insert(*id);
        for (const int* id = stage.pack; *id != -1; ++id) {
            const ResEntry& entry = RES_DATA[*id].entries[0];
            if (entry.type == RES_TYPE_ELEMENT) {
                SCOPED_TRACE(std::string(stage.name) + ", " + lfart::entryName(*id, 0));
                const std::string path = lfart::bundleDir() + "/" + entry.path->asUtf8();
                std::ifstream in(path, std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                ElementSerialization::BaseElement root;
                ASSERT_TRUE(root.ParseFromString(bytes)) << "cannot read " << path;
                std::vector<std::pair<std::string, int>> images;
                imageSources(root, &images);
                imagesChecked += int(images.size());
                for (const auto& image : images) {
                    const int src = image.second;
                    ASSERT_TRUE(src >= 0 && src < RES_COUNT) << image.first << ": no resource " << src;
                    EXPECT_EQ(RES_DATA[src].entries[0].type, RES_TYPE_ATLAS) << image.first << ": resource " << src;
                    EXPECT_TRUE(loaded.count(src))
                        << image.first << " draws from resource " << src << ", which is not loaded before the tree";
                }
                checkedTrees.insert(*id);
            }
            loaded.insert(*id);
        }
    }
    // Every tree of the catalogue sits in one of these packs.
    for (int id = 0; id < RES_COUNT; ++id) {
        if (RES_DATA[id].entries[0].type == RES_TYPE_ELEMENT) {
            EXPECT_TRUE(checkedTrees.count(id)) << "tree " << id;
        }
    }
    EXPECT_EQ(checkedTrees.size(), lfart::trees().size());
    EXPECT_GT(imagesChecked, 100);
}

// ---------------------------------------------------------------- trees

struct Finish : TimelineDelegate {
    std::vector<Timeline*> finished;
    void timelineFinished(Timeline* t) override { finished.push_back(t); }
};

class ArtTrees : public lftest::GLTest {
protected:
    void SetUp() override {
        lfart::useBuiltBundle();
        GLTest::SetUp();
        useSurface(640, 960);
        setUpScreen(640, 960);
        mgr_ = LTResourceMgr::create();
        ASSERT_NE(mgr_, nullptr);
        mgr_->retain();
        mgr_->initLoading();
        for (const int* pack : {PACK_COMMON, PACK_GAME, PACK_MENU}) mgr_->loadPack(pack);
        mgr_->loadImmediately(true);
    }
    void TearDown() override {
        if (mgr_) mgr_->release();
        GLTest::TearDown();
    }
    LTResourceMgr* mgr_ = nullptr;
};

// The longest track end among an element's descendants for timeline id.
float partsLength(BaseElement* e, int id) {
    float longest = 0;
    for (int i = 0; e->children && i <= e->children->lastIndex(); ++i) {
        BaseElement* c = e->children->objectAtIndex(i);
        if (!c) continue;
        if (Timeline* t = c->getTimeline(id)) longest = std::max(longest, t->getLength());
        longest = std::max(longest, partsLength(c, id));
    }
    return longest;
}

TEST_F(ArtTrees, EveryTimelinePlaysToItsEndAndReportsIt) {
    for (const lfart::TreeInfo& tree : lfart::trees()) {
        for (int id = 0; id < tree.timelines; ++id) {
            SCOPED_TRACE(std::string(tree.name) + " timeline " + std::to_string(id));
            FlashAnimation* a = FlashAnimation::createWithRes(tree.resource, true);
            ASSERT_NE(a, nullptr);
            Timeline* own = a->getTimeline(id);
            ASSERT_NE(own, nullptr) << "the animation has no timeline of its own";
            const float length = own->getLength();
            EXPECT_GT(length, 0.0f);
            // no part may still move when the animation reports its end
            EXPECT_LE(partsLength(a, id), length + 1e-4f);
            Finish f;
            a->setDelegate(&f);
            a->playTimeline(id);
            const float step = 1.0f / 60;
            float played = 0;
            while (f.finished.empty() && played < length + 1.0f) {
                a->update(step);
                played += step;
            }
            ASSERT_EQ(f.finished.size(), 1u);
            EXPECT_EQ(f.finished[0], own);
            EXPECT_NEAR(played, length, step * 1.5f);
            // a looping use replays it from the start and ends again
            if (tree.looped(id)) {
                f.finished.clear();
                a->playTimeline(id);
                for (float t = 0; t < length + step && f.finished.empty(); t += step) a->update(step);
                EXPECT_EQ(f.finished.size(), 1u) << "a second round does not end";
            }
        }
    }
}

// The compiled tree of an element-tree resource, as the bundle holds it.
bool readTree(int resource, ElementSerialization::BaseElement* root) {
    const std::string path = lfart::bundleDir() + "/" + RES_DATA[resource].entries[0].path->asUtf8();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return root->ParseFromString(bytes);
}

// Walks a compiled tree and the element loaded from it side by side and
// checks, for timeline id, that every part starts as the tree says: the
// visibility and turning centre set by the first actions of its timeline.
// (The loaders keep an action group only when a later one follows or it
// lies after the start, so a track whose actions all sit at time 0 loses
// them: a part meant to be hidden shows, a pivot is ignored.)
void expectStartPose(const ElementSerialization::BaseElement& m, BaseElement* e, int id, const std::string& path,
                     int* checked) {
    namespace ES = ElementSerialization;
    for (const ES::Timeline& t : m.timelines()) {
        if (t.id() != id) continue;
        for (const ES::Timeline_Track& track : t.tracks()) {
            if (track.type() != ES::Timeline_Track_Type_ACTION) continue;
            for (const ES::Timeline_KeyFrame& k : track.keyframes()) {
                if (k.time() > 0) break;  // the first group: what the part starts with
                if (k.action() == ES::Timeline_KeyFrame_ActionType_SET_VISIBLE) {
                    EXPECT_EQ(e->visible, k.value2() != 0) << path << " starts " << (e->visible ? "shown" : "hidden");
                    ++*checked;
                } else if (k.action() == ES::Timeline_KeyFrame_ActionType_SET_ROTATION_CENTER) {
                    EXPECT_EQ(e->rotationCenterX, k.value1()) << path << ": turning centre";
                    EXPECT_EQ(e->rotationCenterY, k.value2()) << path << ": turning centre";
                }
            }
        }
    }
    LArray<BaseElement>* children = e->children.get();
    for (int i = 0; i < m.children_size(); ++i) {
        BaseElement* c = children ? children->objectAtIndex(i) : nullptr;
        ASSERT_NE(c, nullptr) << path << ": child " << i << " was not loaded";
        expectStartPose(m.children(i), c, id, path + "/" + (m.children(i).name().empty() ? std::to_string(i) : m.children(i).name()), checked);
    }
}

TEST_F(ArtTrees, EveryPartStartsEachTimelineShownOrHiddenAsTheTreeSays) {
    int checked = 0;
    for (const lfart::TreeInfo& tree : lfart::trees()) {
        ElementSerialization::BaseElement root;
        ASSERT_TRUE(readTree(tree.resource, &root)) << tree.name;
        for (int id = 0; id < tree.timelines; ++id) {
            FlashAnimation* a = FlashAnimation::createWithRes(tree.resource, true);
            ASSERT_NE(a, nullptr) << tree.name;
            // a part left visible or hidden by another timeline must not pass by chance
            for (int other = 0; other < tree.timelines; ++other) {
                if (other == id) continue;
                a->playTimeline(other);
                a->update(0.25f);
                a->stopAllTimelines();
            }
            a->playTimeline(id);
            expectStartPose(root, a, id, std::string(tree.name) + " timeline " + std::to_string(id), &checked);
        }
    }
    EXPECT_GT(checked, 100);
}

// A popped bubble is removed when its pop ends, so nothing of it may be
// left on screen then; before the pop the bubble is plainly there.
TEST_F(ArtTrees, BubbleBurstsLeaveNothingBehind) {
    for (int pop : {FX_BUBBLE_BUBBLE_POP, FX_BUBBLE_BUBBLE_POP_2, FX_BUBBLE_BUBBLE_POP_3}) {
        SCOPED_TRACE("pop timeline " + std::to_string(pop));
        FlashAnimation* a = FlashAnimation::createWithRes(RES_FX_BUBBLE, true);
        ASSERT_NE(a, nullptr);
        a->setAnchors(18, 18);
        a->x = 0;
        a->y = 0;
        BaseElement* stage = BaseElement::create();
        stage->width = 640;
        stage->height = 960;
        stage->addChild(a);
        a->playTimeline(FX_BUBBLE_BUBBLE_IDLE);
        a->update(0.5f);
        setUpScreen(640, 960);
        stage->draw();
        const int before = lfart::coveredPixels(readPixels());
        EXPECT_GT(before, 5000) << "the idle bubble is hardly visible";
        // as the bubble does when it bursts: stop everything, then play one pop
        a->stopAllTimelines();
        a->playTimeline(pop);
        Finish f;
        a->setDelegate(&f);
        for (int i = 0; i < 120 && f.finished.empty(); ++i) a->update(1.0f / 60);
        ASSERT_EQ(f.finished.size(), 1u);
        setUpScreen(640, 960);
        stage->draw();
        EXPECT_EQ(lfart::coveredPixels(readPixels()), 0) << "something of the bubble stays after its pop";
        EXPECT_TRUE(noGLError());
    }
}


// ---------------------------------------------------------------- result screen tree

// Drawn: the element and every ancestor are visible.
bool shown(BaseElement* e) {
    for (; e; e = e->parent)
        if (!e->visible) return false;
    return true;
}

BaseElement* part(BaseElement* tree, const char* name) { return tree->getChildWithName(LString::createWithAscii(name)); }

// The result screen clones its tree twice, as the screen does: one clone
// plays the card (and the new record), the other the character falling and
// then sleeping. Each clone must show only its own half, or the character's
// copy of the card covers the card's texts and buttons.
TEST_F(ArtTrees, ResultCardAndCharacterClonesShowOnlyTheirOwnParts) {
    for (bool record : {false, true}) {
        SCOPED_TRACE(record ? "new record" : "no record");
        FlashAnimation* card = FlashAnimation::createWithRes(RES_FX_RESULT_SCREEN, true);
        FlashAnimation* character = FlashAnimation::createWithRes(RES_FX_RESULT_SCREEN, true);
        ASSERT_NE(card, nullptr);
        ASSERT_NE(character, nullptr);
        BaseElement* stage = BaseElement::create();
        stage->width = 640;
        stage->height = 960;
        for (BaseElement* a : {static_cast<BaseElement*>(card), static_cast<BaseElement*>(character)}) {
            a->setAnchors(18, 18);
            stage->addChild(a);
        }
        if (record) card->playTimelineRecursively(FX_RESULT_SCREEN_NEW_RECORD);
        card->playTimelineRecursively(FX_RESULT_SCREEN_RESULT_SCREEN);
        character->playTimelineRecursively(FX_RESULT_SCREEN_CHAR_FALLING);
        for (int i = 0; i < 75; ++i) stage->update(1.0f / 60);
        character->stopTimelineRecursively(FX_RESULT_SCREEN_CHAR_FALLING);
        character->setTimelineLoopTypeRecursively(FX_RESULT_SCREEN_CHAR_IDLE, TIMELINE_REPLAY);
        character->playTimelineRecursively(FX_RESULT_SCREEN_CHAR_IDLE);
        // into the second round of the sleeping loop
        for (int i = 0; i < 150; ++i) stage->update(1.0f / 60);

        struct Row {
            const char* name;
            bool onCard;  // a part of the card's half
        };
        for (const Row& r : {Row{"_txt_score_text", true}, Row{"_txt_best_textbox", true}, Row{"_btn_home", true},
                             Row{"_btn_replay", true}, Row{"obj_bubble_01", true}, Row{"char_body", false},
                             Row{"char_head", false}, Row{"obj_pillow", false}, Row{"obj_pillow_shadow", false}}) {
            SCOPED_TRACE(r.name);
            BaseElement* inCard = part(card, r.name);
            BaseElement* inCharacter = part(character, r.name);
            ASSERT_NE(inCard, nullptr);
            ASSERT_NE(inCharacter, nullptr);
            EXPECT_EQ(shown(inCard), r.onCard);
            EXPECT_EQ(shown(inCharacter), !r.onCard);
        }
        EXPECT_EQ(shown(part(card, "obj_crown")), record);
        EXPECT_FALSE(shown(part(character, "obj_crown")));

        // What the player sees: the character's clone alone leaves the
        // card's area (below the pillow, above the buttons) empty.
        card->visible = false;
        setUpScreen(640, 960);
        stage->draw();
        std::vector<uint8_t> px = readPixels();
        std::vector<uint8_t> cardArea;
        for (int y = 350; y < 750; ++y) {
            const size_t row = size_t(y) * 640 * 4;
            cardArea.insert(cardArea.end(), px.begin() + row + 80 * 4, px.begin() + row + 560 * 4);
        }
        EXPECT_EQ(lfart::coveredPixels(cardArea), 0) << "the character's clone draws over the card";
        card->visible = true;
        EXPECT_TRUE(noGLError());
    }
}

}  // namespace
