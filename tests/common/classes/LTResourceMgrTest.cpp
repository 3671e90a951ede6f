/*
 * Tests the resource manager and the generated resource catalogue together. It checks how the
 * screen's pixel count picks a resolution class and its fallbacks, and which atlas file and scale
 * each class then yields. It checks what the loading queue holds after fonts are requested and how
 * damaged or missing particle presets are reported. The catalogue tests walk every row of
 * RES_DATA, the pack lists and the generated quad, string and timeline constants, checking shape
 * rules such as two entries per atlas and no overlapping quads. Several tests set process-wide
 * state (the physical screen size, the random seed, the bundle directory variable), and some put
 * it back at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "classes/base/LTResourceMgr.h"
#include "gfx/ScreenSizeMgr.h"
#include "math/LRandom.h"
#include "ios/LString.h"
#include "res_gen/Resources.h"
#include "support/TestDirs.h"
#include "visual/particles/ParticlePresets.h"

namespace {

// Gives the entry's path as UTF-8, or the text <null> when it has none, so an entry without a path
// fails an equality check with a readable value instead of being dereferenced.
std::string path(const ResEntry& e) { return e.path ? e.path->asUtf8() : std::string("<null>"); }

TEST(LTResourceMgr, ResolutionFollowsThePixelCount) {
    // Each row pairs a screen size with the class chooseResolution should give and its fallbacks
    // in the order listed. 321 x 480 is 154,080 pixels, just past the smallest class, so it
    // already lands in class 2, whose only fallback is 1, while class 1 falls back upward to 2.
    struct Case {
        float w, h;
        Resolution resolution;
        std::vector<Resolution> fallbacks;
    } cases[] = {
        {320, 480, 1, {2}},           // 153,600: the limit of the smallest class
        {321, 480, 2, {1}},           //
        {640, 960, 2, {1}},           // 614,400
        {640, 1136, 2, {1}},          // 727,040
        {1024, 768, 3, {2, 1}},       // 786,432: the first of the middle class
        {1242, 2208, 3, {2, 1}},      // 2,742,336
        {1536, 2048, 5, {3, 2, 1}},   // 3,145,728
        {2048, 2732, 5, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        LTResourceMgr::ResolutionChoice r = LTResourceMgr::chooseResolution(c.w, c.h);
        // Streaming the size names the failing row, since one loop checks every case.
        EXPECT_EQ(r.resolution, c.resolution) << c.w << " x " << c.h;
        EXPECT_EQ(r.fallbacks, c.fallbacks) << c.w << " x " << c.h;
    }
}

// The chosen resolution and its fallbacks decide which atlas file is read:
// the 640 x 960 file for every class below 5, the 1536 x 2048 file for 5.
TEST(LTResourceMgr, InitPicksTheAtlasFileForTheScreen) {
    // The scale field is the normal scale expected for the one-entry strings resource: 0.5 at
    // class 1, 1 at classes 2 and 3, and 2 at class 5.
    struct Case {
        float w, h;
        float scale;
        const char* candies;
    } cases[] = {
        {320, 480, 0.5f, "candies_640_960.raw"},
        {640, 1136, 1.0f, "candies_640_960.raw"},
        {1242, 2208, 1.0f, "candies_640_960.raw"},
        {1536, 2048, 2.0f, "candies_1536_2048.raw"},
    };
    // PHYSICAL_SCREEN is a global that create() reads, so it is saved here and written back after
    // the loop for the tests that follow.
    const Vector saved = ScreenSizeMgr::PHYSICAL_SCREEN;
    for (const Case& c : cases) {
        ScreenSizeMgr::PHYSICAL_SCREEN = Vector{c.w, c.h};
        // Built after the screen size is set, so each case gets a manager for that size.
        LTResourceMgr* m = LTResourceMgr::create();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getResourceCount(), RES_COUNT);
        // Index 0 is resolved through the chosen class and its fallbacks, so 1242 x 2208 (class
        // 3), which has no atlas file of its own, falls back to the resolution 2 file.
        ResEntry e = m->getResourceEntry(RES_IMG_COMMON_CANDIES, 0);
        EXPECT_EQ(path(e), c.candies) << c.w << " x " << c.h;
        // Resolution 2 files scale by 1, resolution 5 files by 2.
        EXPECT_FLOAT_EQ(m->getNormalScaleX(e), e.resolution == 5 ? 2.0f : 1.0f);
        // A one-entry resource gives its entry at any resolution; its scale
        // is the current resolution's.
        ResEntry strings = m->getResourceEntry(RES_STR_STRINGS, 0);
        EXPECT_EQ(path(strings), "strings.xml");
        EXPECT_FLOAT_EQ(m->getNormalScaleX(strings), c.scale);
    }
    // Restores the size saved before the loop.
    ScreenSizeMgr::PHYSICAL_SCREEN = saved;
}

TEST(LTResourceMgr, LoadFontsQueuesBothFontPacksAndTheFace) {
    LTResourceMgr* m = LTResourceMgr::create();
    ASSERT_NE(m, nullptr);
    m->initLoading();
    m->loadFonts();
    // Five is the two resources of each font pack (2 + 2) plus the single face, resource 54, that
    // every font collection points at.
    EXPECT_EQ(m->getQueuedCount(), 5);
}

TEST(LTResourceMgr, TapSoundIsEitherTapAtRandom) {
    // A fixed seed makes the 200 draws repeat exactly, so the count bounds below give the same
    // result on every run.
    LRandom::seed(12345);
    std::set<int> seen;
    int first = 0;
    for (int i = 0; i < 200; ++i) {
        int id = LTResourceMgr::getRandomTapSound();
        ASSERT_TRUE(id == 49 || id == 50) << id;
        seen.insert(id);
        first += id == 49;
    }
    EXPECT_EQ(seen.size(), 2u);
    // A fair pick gives id 49 about 100 times in 200; the window from 61 to 139 allows for the
    // spread yet fails a choice that nearly always takes one id.
    EXPECT_GT(first, 60);
    EXPECT_LT(first, 140);
}

// The catalogue as the rest of the game addresses it.
TEST(ResourceCatalogue, TableRowsAndEntries) {
    // Fills the entries' paths and infos before any of them is read; the pack test reads only the
    // constant id lists and does without it.
    initResourceCatalogue();
    ASSERT_EQ(RES_COUNT, 76);
    int atlases = 0;
    for (int id = 0; id < RES_COUNT; ++id) {
        const ResRecord& r = RES_DATA[id];
        ASSERT_NE(r.entries, nullptr) << id;
        // Only entry 0's type marks an atlas row; such a row must then hold exactly two entries,
        // the resolution 2 one first and the resolution 5 one second.
        if (r.entries[0].type == RES_TYPE_ATLAS) {
            ++atlases;
            ASSERT_EQ(r.count, 2) << id;
            const auto* sd = static_cast<const ImageInfo*>(r.entries[0].info);
            const auto* hd = static_cast<const ImageInfo*>(r.entries[1].info);
            EXPECT_EQ(r.entries[0].resolution, 2);
            EXPECT_EQ(r.entries[1].resolution, 5);
            std::string p0 = path(r.entries[0]), p1 = path(r.entries[1]);
            // The suffixes are 12 and 14 characters long; stripping them must leave one stem, so
            // candies_640_960.raw and candies_1536_2048.raw both give candies.
            EXPECT_EQ(p0.substr(p0.size() - 12), "_640_960.raw") << id;
            EXPECT_EQ(p1.substr(p1.size() - 14), "_1536_2048.raw") << id;
            EXPECT_EQ(p0.substr(0, p0.size() - 12), p1.substr(0, p1.size() - 14)) << id;
            // Both sizes list the same number of quads, so a quad index means the same picture at
            // either resolution.
            ASSERT_EQ(sd->quadCount, hd->quadCount) << id;
            for (const ImageInfo* info : {sd, hd}) {
                EXPECT_EQ(info->reserved0[0], -1);
                EXPECT_EQ(info->reserved1, 4);
                EXPECT_EQ(info->flags, 1);
                EXPECT_EQ(info->scaleWithResolution, 1);
                // Every quad lies inside the atlas and no two overlap.
                for (int i = 0; i < info->quadCount; ++i) {
                    // Quads are four floats each, used here as x, y, width and height, since the
                    // bounds add q[2] to q[0] and q[3] to q[1].
                    const float* q = info->quads + 4 * i;
                    EXPECT_GE(q[0], 0) << id << ":" << i;
                    EXPECT_GE(q[1], 0) << id << ":" << i;
                    EXPECT_LE(q[0] + q[2], info->untrimmedWidth) << id << ":" << i;
                    EXPECT_LE(q[1] + q[3], info->untrimmedHeight) << id << ":" << i;
                    for (int j = 0; j < i; ++j) {
                        const float* o = info->quads + 4 * j;
                        // Two rectangles are apart when one ends at or before the other starts on
                        // either axis, so quads that only share an edge pass.
                        bool apart = q[0] + q[2] <= o[0] || o[0] + o[2] <= q[0] || q[1] + q[3] <= o[1] ||
                                     o[1] + o[3] <= q[1];
                        EXPECT_TRUE(apart) << "atlas " << id << " quads " << j << " and " << i << " overlap";
                    }
                }
            }
        } else {
            EXPECT_EQ(r.count, 1) << id;
        }
    }
    // 34 of the 76 rows are atlases; the other 42 were each checked to hold one entry.
    EXPECT_EQ(atlases, 34);
    // Sample rows of each kind.
    struct Row {
        int id;
        int type;
        int resolution;
        const char* file;
    } rows[] = {
        {1, RES_TYPE_ELEMENT, 2, "promo_arrow.pb"},
        {2, RES_TYPE_TTFONT, 0, "font_collection_FNT_BIG_FONT."},
        {28, RES_TYPE_SOUND, 0, "bubble_break.caf"},
        {32, RES_TYPE_SOUND_2, 0, "plk_gameplay_loop_final.caf"},
        {53, RES_TYPE_STRINGS, 0, "strings.xml"},
        {54, RES_TYPE_BINARY, 0, "GoodDog_New.otf"},
        {73, RES_TYPE_ATLAS, 2, "levels_640_960.raw"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(RES_DATA[r.id].entries[0].type, r.type) << r.id;
        EXPECT_EQ(RES_DATA[r.id].entries[0].resolution, r.resolution) << r.id;
        EXPECT_EQ(path(RES_DATA[r.id].entries[0]), r.file) << r.id;
    }
    // Atlas sizes that are not twice the small entry.
    const auto* buttons = static_cast<const ImageInfo*>(SET_IMG_COMMON_BUTTONS[1].info);
    // The large buttons atlas is 1258 x 1203 and the promo banner a full 1536 x 2048, so large
    // sizes come from the catalogue and cannot be derived by doubling.
    EXPECT_EQ(buttons->untrimmedWidth, 1258);
    EXPECT_EQ(buttons->untrimmedHeight, 1203);
    const auto* banner = static_cast<const ImageInfo*>(SET_IMG_COMMON_PROMOBANNER[1].info);
    EXPECT_EQ(banner->untrimmedWidth, 1536);
    EXPECT_EQ(banner->untrimmedHeight, 2048);
}

TEST(ResourceCatalogue, FontCollections) {
    initResourceCatalogue();
    struct Font {
        int id;
        int kind, x, y;
        float intensity;
    } fonts[] = {{2, 2, 2, 4, 1.0f}, {34, 0, 1, 1, 1.0f}, {3, 2, 0, 4, 0.5f}, {33, 0, 1, 1, 1.0f}};
    for (const Font& f : fonts) {
        // Ids 2 and 34 form the big-font pack and 3 and 33 the small one; they differ in shadow
        // settings but share one face, resource 54 at size 60, and no system font.
        const auto* info = static_cast<const CatalogueFontInfo*>(RES_DATA[f.id].entries[0].info);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->font.shadowKind, f.kind) << f.id;
        EXPECT_EQ(info->font.shadowX, f.x) << f.id;
        EXPECT_EQ(info->font.shadowY, f.y) << f.id;
        EXPECT_FLOAT_EQ(info->font.shadowIntensity, f.intensity) << f.id;
        EXPECT_EQ(info->font.systemFontName, nullptr);
        ASSERT_EQ(info->font.facesEnd - info->font.facesBegin, 1);
        EXPECT_EQ(info->font.facesBegin->fontResourceId, 54);
        EXPECT_FLOAT_EQ(info->font.facesBegin->size, 60.0f);
        ASSERT_NE(info->characters, nullptr);
        // The expected set has 0 both before 1 and after 9, so the digit appears twice.
        EXPECT_EQ(info->characters->asUtf8(),
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567890-_=+!?@#$%^&*():;\"'\\|/<>,.~`[]");
    }
}

TEST(ResourceCatalogue, PacksListEachResourceOnce) {
    struct P {
        const int* ids;
        std::vector<int> expected;
    } packs[] = {
        {PACK_STARTUP, {74, 19}},
        {PACK_COMMON, {42, 12, 75, 10, 11, 57, 24, 18, 35, 22, 5, 25, 0, 49, 50, 53, 1}},
        {PACK_MENU, {47, 73, 9, 23, 51, 38, 46, 45}},
        {PACK_GAME, {16, 15, 48, 17, 14, 56, 36, 26, 59, 39, 66, 32, 28, 37, 43, 44, 8, 31, 60,
                     29, 30, 13, 40, 27, 61, 62, 63, 64, 65, 21, 52, 58, 20, 55, 6,  7,  4,  41}},
        {PACK_GAME_BOX_01, {70, 67}},
        {PACK_GAME_BOX_02, {71, 68}},
        {PACK_GAME_BOX_03, {72, 69}},
        {PACK_BIG_FONTS, {2, 34}},
        {PACK_SMALL_FONTS, {3, 33}},
    };
    std::multiset<int> all;
    for (const P& p : packs) {
        std::vector<int> ids;
        // Each pack is an id array ended by -1; the walk stops at the first -1.
        for (const int* id = p.ids; *id != -1; ++id) ids.push_back(*id);
        EXPECT_EQ(ids, p.expected);
        all.insert(ids.begin(), ids.end());
    }
    // Across all packs each id appears exactly once, except 54, the font face, which no pack lists
    // and which the font test expects loadFonts to queue alongside the font packs.
    for (int id = 0; id < RES_COUNT; ++id) EXPECT_EQ(all.count(id), id == 54 ? 0u : 1u) << id;
}

TEST(ResourceCatalogue, NamedQuadsStringsAndTimelines) {
    struct C {
        int value, expected;
        const char* name;
    } constants[] = {
        {IMG_COMMON_CANDIES_candy_3_1, 11 * 65536 + 0, "candy_3_1"},
        {IMG_COMMON_CANDIES_candy_3_3, 11 * 65536 + 2, "candy_3_3"},
        {IMG_COMMON_CANDIES_candy_2_1, 11 * 65536 + 3, "candy_2_1"},
        {IMG_COMMON_CANDIES_candy_1_3, 11 * 65536 + 8, "candy_1_3"},
        {IMG_COMMON_NATIVE_AD_pic_1, 35 * 65536 + 7, "pic_1"},
        {IMG_COMMON_NATIVE_AD_pic_3, 35 * 65536 + 9, "pic_3"},
        {IMG_BACK_WALLS_01_2_2_left, 67 * 65536 + 0, "walls 01"},
        {IMG_BACK_WALLS_02_1_2_right, 68 * 65536 + 6, "walls 02"},
        {IMG_BACK_WALLS_03_1_1_right, 69 * 65536 + 7, "walls 03"},
        {STR_STRINGS_ACHIEV_TITLE_NOVICE_FLOATER, 53 * 65536 + 20, "first title"},
        {STR_STRINGS_ACHIEV_TITLE_SPIDER_CATCHER_3, 53 * 65536 + 28, "spider title"},
        {STR_STRINGS_ACHIEV_TITLE_MOUNTAIN_OF_CANDIES, 53 * 65536 + 37, "last title"},
        {FX_BUBBLE_BUBBLE_COLLISION, 4, "bubble"},
        {FX_NIBBLO_NIBBLO_EMPTY_BUBBLE, 4, "nibblo"},
        {FX_SPIDER_SPIDER_LICK, 2, "spider"},
        {FX_PROMO_ARROW_ATTENTION, 2, "arrow"},
        {FX_RESULT_SCREEN_NEW_RECORD, 3, "result"},
        {FX_REVIVE_NIBBLO_NIBBLO_2, 1, "revive"},
        {FX_SUPER_EAT_CANDY_FX_SUPER_CANDY, 0, "super candy"},
        {FX_TUTORIAL_TAP, 0, "tutorial"},
    };
    // Quad and string constants hold a resource id in the high 16 bits and an index in the low 16:
    // candy_2_1 is 11 * 65536 + 3, index 3 of resource 11. Timeline constants are plain small
    // indices.
    for (const C& c : constants) EXPECT_EQ(c.value, c.expected) << c.name;

    initResourceCatalogue();
    struct N {
        // Holds each global's address rather than its value, so the pointer is read after
        // initResourceCatalogue has run.
        LString* const* global;
        const char* text;
    } names[] = {
        {&FX_BOX_PRESSED__level, "_level"},
        {&FX_FEVER_TIME__txt_fever_time, "_txt_fever_time"},
        {&FX_SPIDER_spider_fist_01_copy_6, "spider_fist_01_copy_6"},
        {&FX_SPIDER_spider_leg_02, "spider_leg_02"},
        {&FX_RESULT_SCREEN_obj_bubble_01, "obj_bubble_01"},
        {&FX_BUBBLE_little_drop4_copy, "little_drop4_copy"},
        {&FX_REVIVE_NIBBLO__nibblo, "_nibblo"},
    };
    for (const N& n : names) {
        ASSERT_NE(*n.global, nullptr) << n.text;
        EXPECT_EQ((*n.global)->asUtf8(), n.text);
    }
}

// Each preset of the bundle must be a valid preset with at least one
// layer; the first that is not is named, and every bad one reads as empty.
TEST(LTResourceMgr, DamagedPresetsAreNamed) {
    // A minimal valid preset: one layer with an emission time.
    const std::string good = R"({"name": "p", "layers": [{"emissionTime": {"value": 1}}]})";
    struct Case {
        const char* what;
        const char* text;  // of particles/fall_fx.zps; null: no file
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"cut short", R"({"name": "p", "layers": [{"emissi)"},
        {"no layer list", R"({"name": "p"})"},
        {"an empty layer list", R"({"name": "p", "layers": []})"},
        {"a member of the wrong type", R"({"name": "p", "layers": [{"visible": 3}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case, so no file written by an earlier case is seen.
        const std::string dir = lftest::makeTempDir("presets");
        // readFxPresets finds the bundle through this variable; overwrite 1 replaces the previous
        // case's value.
        setenv("LF_BUNDLE_DIR", dir.c_str(), 1);
        std::filesystem::create_directories(dir + "/particles");
        for (int i = 0; i < PARTICLE_PRESET_COUNT; ++i)
            lftest::writeFile(dir + "/particles/" + PARTICLE_PRESET_NAMES[i] + ".zps", good);
        // Reused by both reads, so the second read must clear the layer the first gave PFX_FALL.
        std::map<int, LF::ParticleSystem::SystemParams> params;
        std::string damaged;
        // Every preset is valid here, so this read must succeed before fall_fx.zps is damaged.
        ASSERT_TRUE(LTResourceMgr::readFxPresets(&params, &damaged));
        EXPECT_EQ(params[PFX_FALL].layers.size(), 1u);
        const std::string fall = dir + "/particles/fall_fx.zps";
        if (c.text)
            lftest::writeFile(fall, c.text);
        else
            std::remove(fall.c_str());
        // The damaged file is named by its path inside the bundle, and the other presets, such as
        // PFX_NIBBLO_FALL, still read with their layer.
        EXPECT_FALSE(LTResourceMgr::readFxPresets(&params, &damaged));
        EXPECT_EQ(damaged, "particles/fall_fx.zps");
        EXPECT_TRUE(params[PFX_FALL].layers.empty());
        EXPECT_EQ(params[PFX_NIBBLO_FALL].layers.size(), 1u);
        unsetenv("LF_BUNDLE_DIR");
    }
}

TEST(LTResourceMgr, MissingPresetGivesEmptyParametersAndALoadFailure) {
    // A bundle without presets: every preset reads as no layers, and the
    // current resource manager holds the failure that ends the program,
    // naming the first preset's file.
    std::string dir = lftest::makeTempDir("nobundle");
    setenv("LF_BUNDLE_DIR", dir.c_str(), 1);
    ResourceMgr* resources = ResourceMgr::create();
    ASSERT_TRUE(resources);
    EXPECT_TRUE(LTResourceMgr::getFxParams(PFX_NIBBLO_FALL).layers.empty());
    EXPECT_TRUE(LTResourceMgr::getFxParams(PFX_BGR).layers.empty());
    ResourceMgr::LoadFailure failure;
    ASSERT_TRUE(resources->firstLoadFailure(&failure));
    // The failure carries no catalogue id, -1, and is identified by its path; bgr_fx.zps is the
    // first preset's file.
    EXPECT_EQ(failure.id, -1);
    EXPECT_EQ(failure.path, "particles/bgr_fx.zps");
    unsetenv("LF_BUNDLE_DIR");
    // Drains objects autoreleased by create() and the reads before the next test.
    LAutoReleasePool::instance()->performAutorelease();
}

}  // namespace
