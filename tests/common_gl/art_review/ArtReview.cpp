// Pictures for reviewing the art by eye (not part of the test suite; run by
// scripts/art-review.sh): every atlas entry laid on a checkerboard, and every
// element tree at the start, middle and end of each timeline, drawn at
// 640 x 960 over the first box's background.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../art_support/ArtBundle.h"
#include "classes/base/LTResourceMgr.h"
#include "core/linux/PngWriter.h"
#include "res_gen/Resources.h"
#include "support_gl/GLTestSupport.h"
#include "visual/Timeline.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

namespace {

// The output root is LF_ART_REVIEW_DIR when it is set and non-empty, otherwise "art-review"
// relative to the working directory.
std::string outDir() {
    const char* d = std::getenv("LF_ART_REVIEW_DIR");
    return d && *d ? d : "art-review";
}

// The result of mkdir is ignored, so a folder that already exists is not an error.
void makeDir(const std::string& p) { mkdir(p.c_str(), 0755); }

// Blends straight-alpha RGBA over a grey checkerboard of 16-pixel squares and makes every pixel
// opaque. For example, red 255 at alpha 128 over a 240 square gives (255*128 + 240*127) / 255 =
// 247.
std::vector<uint8_t> onCheckerboard(const std::vector<uint8_t>& straight, int w, int h) {
    std::vector<uint8_t> out(straight.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (size_t(y) * w + x) * 4;
            // The parity of the square picks the shade: x=20, y=0 gives 1 + 0, which is odd, so
            // 200.
            const int bg = ((x / 16 + y / 16) % 2) ? 200 : 240;
            const int a = straight[i + 3];
            for (int c = 0; c < 3; ++c) out[i + c] = uint8_t((straight[i + c] * a + bg * (255 - a)) / 255);
            out[i + 3] = 255;
        }
    return out;
}

TEST(ArtReview, AtlasSheets) {
    const std::string dir = outDir() + "/atlases";
    makeDir(outDir());
    makeDir(dir);
    for (int id = 0; id < RES_COUNT; ++id)
        for (int e = 0; e < RES_DATA[id].count; ++e) {
            // Only type 0 entries are atlases, and Atlas::load rejects every other type.
            if (RES_DATA[id].entries[e].type != 0) continue;
            lfart::Atlas a;
            std::string error;
            ASSERT_TRUE(a.load(id, e, &error)) << error;
            const std::string name = RES_DATA[id].entries[e].path->asUtf8();
            // Drops the last four characters of the entry's path, its extension with the dot, and
            // appends .png under the atlases folder.
            const std::string png = dir + "/" + name.substr(0, name.size() - 4) + ".png";
            // The composited vector is a temporary that lives until the end of the full
            // expression, so its data() stays valid for the whole write.
            ASSERT_TRUE(LF::Linux::writePngFile(png, onCheckerboard(a.straightRgba(), a.width(), a.height()).data(), a.width(),
                                     a.height()))
                << png;
        }
}

class ArtReviewTrees : public lftest::GLTest {
protected:
    // The bundle folder is chosen before the GL and resource setup runs, because the resource
    // manager reads LF_BUNDLE_DIR. The packs are then queued and loaded at once, so their images
    // exist before any test draws.
    void SetUp() override {
        lfart::useBuiltBundle();
        GLTest::SetUp();
        useSurface(640, 960);
        mgr_ = LTResourceMgr::create();
        ASSERT_NE(mgr_, nullptr);
        // This reference is held until TearDown releases it.
        mgr_->retain();
        mgr_->initLoading();
        for (const int* pack : {PACK_COMMON, PACK_GAME, PACK_MENU, PACK_GAME_BOX_01}) mgr_->loadPack(pack);
        mgr_->loadImmediately(true);
    }
    void TearDown() override {
        // The null check covers an ASSERT in SetUp that stopped before the manager was created.
        if (mgr_) mgr_->release();
        GLTest::TearDown();
    }
    // Draws the stage (background and the animations) and writes it.
    void shoot(BaseElement* stage, const std::string& png) {
        setUpScreen(640, 960);
        stage->draw();
        // The frame read back is written at the surface's own width and height.
        const std::vector<uint8_t> rgba = readPixels();
        ASSERT_TRUE(LF::Linux::writePngFile(png, rgba.data(), width(), height())) << png;
    }
    LTResourceMgr* mgr_ = nullptr;
};

// Builds a 640 x 960 root with the first box's background. If the background cannot be created,
// the stage holds only what the test adds.
BaseElement* makeStage() {
    BaseElement* stage = BaseElement::create();
    stage->width = 640;
    stage->height = 960;
    Image* bg = Image::createWithQuad(IMG_BGR_01_background);
    if (bg) {
        bg->setAnchors(18, 18);
        stage->addChild(bg);
    }
    return stage;
}

void advance(BaseElement* a, float seconds) {
    const float step = 1.0f / 60;
    // Steps in 1/60 s ticks; the half-step margin keeps float drift from adding a tick. For 0.5 s
    // this gives 30 updates, not 31, and for 0 s it gives none.
    for (float t = 0; t + step / 2 < seconds; t += step) a->update(step);
}

TEST_F(ArtReviewTrees, TimelineShots) {
    const std::string dir = outDir() + "/trees";
    makeDir(outDir());
    makeDir(dir);
    for (const lfart::TreeInfo& tree : lfart::trees()) {
        for (int id = 0; id < tree.timelines; ++id) {
            const char* when[] = {"start", "middle", "end"};
            // Each shot gets a fresh stage and animation, so it starts from frame 0: k=0 is the
            // start, k=1 half the length, k=2 the full length.
            for (int k = 0; k < 3; ++k) {
                BaseElement* stage = makeStage();
                FlashAnimation* a = FlashAnimation::createWithRes(tree.resource, true);
                ASSERT_NE(a, nullptr) << tree.name;
                a->setAnchors(18, 18);
                stage->addChild(a);
                Timeline* own = a->getTimeline(id);
                ASSERT_NE(own, nullptr);
                // The timeline's length sets the times. With a length of 2 s, the middle shot gets
                // 60 updates and the end shot 120.
                const float length = own->getLength();
                a->playTimeline(id);
                advance(a, length * 0.5f * k);
                shoot(stage, dir + "/" + tree.name + "_" + std::to_string(id) + "_" + when[k] + ".png");
            }
        }
    }
}

// The two trees the game shows as a pair of clones, as the game puts them
// together: the revive character inside its floating bubble, and the result
// card with the character on its pillow.
TEST_F(ArtReviewTrees, PairedClones) {
    const std::string dir = outDir() + "/trees";
    // The file suffix is int(t*10), so the three times are written as 0, 6 and 12.
    for (float t : {0.0f, 0.6f, 1.2f}) {
        BaseElement* stage = makeStage();
        FlashAnimation* outer = FlashAnimation::createWithRes(RES_FX_REVIVE_NIBBLO, true);
        FlashAnimation* inner = FlashAnimation::createWithRes(RES_FX_REVIVE_NIBBLO, true);
        ASSERT_TRUE(outer && inner);
        outer->setAnchors(18, 18);
        inner->setAnchors(18, 18);
        // The inner clone is placed in the outer tree's nibblo child, so it is drawn wherever the
        // outer timeline moves that child.
        BaseElement* slot = outer->getChildWithName(FX_REVIVE_NIBBLO__nibblo);
        ASSERT_NE(slot, nullptr);
        slot->addChild(inner);
        stage->addChild(outer);
        inner->playTimeline(FX_REVIVE_NIBBLO_NIBBLO_1);
        outer->playTimeline(FX_REVIVE_NIBBLO_NIBBLO_2);
        advance(outer, t);
        shoot(stage, dir + "/revive_pair_" + std::to_string(int(t * 10)) + ".png");
    }
    // The suffixes here are 3, 8 and 20.
    for (float t : {0.3f, 0.8f, 2.0f}) {
        BaseElement* stage = makeStage();
        FlashAnimation* card = FlashAnimation::createWithRes(RES_FX_RESULT_SCREEN, true);
        FlashAnimation* chr = FlashAnimation::createWithRes(RES_FX_RESULT_SCREEN, true);
        ASSERT_TRUE(card && chr);
        card->setAnchors(18, 18);
        chr->setAnchors(18, 18);
        // Here the two clones are siblings on the stage, so each one is advanced on its own below.
        stage->addChild(card);
        stage->addChild(chr);
        card->playTimeline(FX_RESULT_SCREEN_NEW_RECORD);
        card->playTimeline(FX_RESULT_SCREEN_RESULT_SCREEN);
        chr->playTimeline(FX_RESULT_SCREEN_CHAR_FALLING);
        advance(card, t);
        advance(chr, t);
        shoot(stage, dir + "/result_pair_" + std::to_string(int(t * 10)) + ".png");
    }
}

}  // namespace
