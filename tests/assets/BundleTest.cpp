/*
 * Checks the built asset bundle and the asset compiler that makes it. The first tests load every
 * pack through an LTResourceMgr at two resolutions, then check atlases against their raw files,
 * element trees for their timelines and names, and particle presets. The later tests run the
 * compiler as a child process through popen. One rebuild is compared with the bundle byte for
 * byte. A small fixture of sources is built unchanged, as an opaque atlas stored in 16 bits, and
 * with single edits that must stop the compiler with a file and line. Every run writes into fresh
 * temporary folders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "classes/base/LTResourceMgr.h"
#include "gfx/Texture2D.h"
#include "gfx/image/PictureDecoder.h"
#include "media/OALSound.h"
#include "media/linux/ALState.h"
#include "ios/LString.h"
#include "res_gen/Resources.h"
#include "support/TestDirs.h"
#include "visual/BaseElement.h"
#include "visual/particles/ParticlePresets.h"

namespace fs = std::filesystem;

namespace {

// LF_BUILT_BUNDLE_DIR comes from the build; name is a path relative to the bundle folder, as the
// catalogue's entries store it.
std::string bundleFile(const std::string& name) { return std::string(LF_BUILT_BUNDLE_DIR) + "/" + name; }

// Reads the whole file as bytes; a file that cannot be opened gives an empty string without
// throwing, so the comparisons that use it fail instead of stopping.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isSound(int id) {
    // Only the first entry's type is looked at; any of the three sound types counts.
    int t = RES_DATA[id].entries[0].type;
    return t == RES_TYPE_SOUND || t == RES_TYPE_SOUND_2 || t == RES_TYPE_SOUND_3;
}

// Sounds load through the sound layer's loader (decoded into OpenAL
// buffers; the tests run OpenAL Soft's null output).
struct SoundLoaderInstall {
    SoundLoaderInstall() {
        // The default device; without one the context stays null, which EveryPackLoads asserts
        // against, though the loader is still installed.
        device = alcOpenDevice(nullptr);
        context = device ? alcCreateContext(device, nullptr) : nullptr;
        lf_audio::setActive(context, device);
        ResourceMgr::setSoundLoader(&OALSound::loadFromBundle);
    }
    // Undone in reverse: the loader is removed first, then the active context is cleared before
    // the context is destroyed and the device is closed.
    ~SoundLoaderInstall() {
        ResourceMgr::setSoundLoader(nullptr);
        lf_audio::setActive(nullptr, nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// Stays 0 x 0 when the raw header does not parse.
struct StoredSize {
    int width = 0, height = 0;
};

// Size of the picture in an atlas entry's raw file.
StoredSize storedSizeOf(const ResEntry& e) {
    const std::string bytes = slurp(bundleFile(e.path->asUtf8()));
    LImage::RawHeader header;
    // A header that fails to parse gives 0 x 0, so the caller's size checks fail instead of the
    // test stopping here.
    if (LImage::parseRawHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), header) !=
        LImage::LoadStatus::Ok)
        return {};
    return {header.width, header.height};
}

// Resolution 5 falls back to 3, 2 and 1 and has normal scale 2; every other resolution falls back
// to 1 with scale 1. For example, managerAt(2) reads resolution 2 and falls back to 1.
LTResourceMgr* managerAt(Resolution r) {
    LTResourceMgr* m = LTResourceMgr::create();
    m->setResolution(r);
    m->setFallBackRes(r == 5 ? std::vector<Resolution>{3, 2, 1} : std::vector<Resolution>{1});
    m->setNormalScale(r, r == 5 ? 2.0f : 1.0f);
    return m;
}

// Each pack is an id list ended by -1.
const int* const kPacks[] = {PACK_STARTUP,     PACK_COMMON,      PACK_MENU,      PACK_GAME,       PACK_GAME_BOX_01,
                             PACK_GAME_BOX_02, PACK_GAME_BOX_03, PACK_BIG_FONTS, PACK_SMALL_FONTS};

class BundleAtResolution : public ::testing::TestWithParam<Resolution> {};

// Every pack (and the font face, which no pack holds) loads completely
// through the resource manager, sounds and music included, with every
// resource present afterwards.
TEST_P(BundleAtResolution, EveryPackLoads) {
    const Resolution r = GetParam();
    SoundLoaderInstall sounds;
    // Without a context the sound loader has nothing to decode into, so the test stops here.
    ASSERT_NE(sounds.context, nullptr);
    LTResourceMgr* m = managerAt(r);
    std::vector<std::vector<int>> packs;
    for (const int* pack : kPacks) {
        std::vector<int> ids;
        // Copies the ids up to the -1 end marker, which itself is not queued.
        for (const int* id = pack; *id != -1; ++id) ids.push_back(*id);
        packs.push_back(ids);
    }
    // The font face is loaded as a pack of its own, after the others.
    packs.push_back({RES_TTF_NOTO_JAPANESE});
    for (const std::vector<int>& ids : packs) {
        // Each pack is queued and loaded on its own and checked before the next one starts, so the
        // percentage and presence checks speak of that pack.
        m->initLoading();
        for (int id : ids)
            m->addResourceToLoadQueue(id);
        m->loadImmediately(false);
        // The pack is named in the message by its first id.
        EXPECT_FLOAT_EQ(m->getPercentLoaded(), 100.0f) << "pack starting with " << ids[0] << " at " << r;
        for (int id : ids) EXPECT_TRUE(m->hasResource(id)) << "resource " << id << " at resolution " << r;
    }
    // The atlases have their stored picture's size (padded to even texels),
    // the table's quad count and design size, and the entry of the chosen
    // resolution was read.
    for (int id = 0; id < RES_COUNT; ++id) {
        // Only atlases are checked here, and the type is read from entry 0 whatever the
        // resolution.
        if (RES_DATA[id].entries[0].type != RES_TYPE_ATLAS) continue;
        auto* t = dynamic_cast<Texture2D*>(m->getResource(id));
        ASSERT_NE(t, nullptr) << id;
        // Resolution 5 uses entry 1 and every other resolution entry 0, so the raw file compared
        // is the one the manager should have read.
        const ResEntry& e = RES_DATA[id].entries[r == 5 ? 1 : 0];
        const auto* info = static_cast<const ImageInfo*>(e.info);
        const StoredSize stored = storedSizeOf(e);
        // (w + 1) & ~1 rounds up to even: a stored width of 253 gives 254, and 254 stays 254.
        EXPECT_EQ(t->width, (stored.width + 1) & ~1) << id;
        EXPECT_EQ(t->height, (stored.height + 1) & ~1) << id;
        EXPECT_EQ(t->quadsCapacity, info->quadCount) << id;
        // The texture's preCutWidth times its scaleX must give the table's untrimmed width; for
        // example, 320 at scale 2 matches 640.
        EXPECT_FLOAT_EQ(t->preCutWidth * t->scaleX, info->untrimmedWidth) << id;
        EXPECT_FLOAT_EQ(t->preCutHeight * t->scaleY, info->untrimmedHeight) << id;
    }
    // Strings: the named achievement titles and the reminder text.
    EXPECT_EQ(m->getString(STR_STRINGS_ACHIEV_TITLE_NOVICE_FLOATER)->asUtf8(), "Novice Floater");
    EXPECT_EQ(m->getString(STR_STRINGS_ACHIEV_TITLE_MOUNTAIN_OF_CANDIES)->asUtf8(), "Mountain of Candies");
    for (int i = 0; i < 76; ++i) {
        // The 76 consecutive ids from 53 * 65536 (3473408) must each give a non-empty string; the
        // ASSERT leaves the test at the first missing one.
        LString* s = m->getString(53 * 65536 + i);
        ASSERT_NE(s, nullptr) << "string " << i;
        EXPECT_GT(s->length(), 0) << "string " << i;
    }
}

// Values 2 and 5 take both branches of managerAt and of the entry choice.
INSTANTIATE_TEST_SUITE_P(Resolutions, BundleAtResolution, ::testing::Values(2, 5));

// Each raw file holds what its quads take and no more: no larger than the
// table's design size, reaching one texel (the extruded border) past the
// right-most and the lowest quad, rounded up to even sides, or up to the
// design edge; it is stored in the format the table gives; every texel of
// an RGBA atlas is premultiplied (no colour above its alpha) and every quad
// draws something (an RGB 565 atlas has no alpha: its quads are not all
// black).
TEST(BundleAtlases, RawFilesArePremultipliedAndNoQuadIsEmpty) {
    // The catalogue is set up before RES_DATA's paths and infos are read; no manager is used in
    // this test.
    initResourceCatalogue();
    for (int id = 0; id < RES_COUNT; ++id) {
        if (RES_DATA[id].entries[0].type != RES_TYPE_ATLAS) continue;
        // Both entries of every atlas are checked, k = 0 and 1, whichever resolution would load
        // them.
        for (int k = 0; k < 2; ++k) {
            const ResEntry& e = RES_DATA[id].entries[k];
            const auto* info = static_cast<const ImageInfo*>(e.info);
            std::string bytes = slurp(bundleFile(e.path->asUtf8()));
            LImage::RawHeader header;
            ASSERT_EQ(LImage::parseRawHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), header),
                      LImage::LoadStatus::Ok)
                << e.path->asUtf8();
            // The quads' extent: info->quads holds four floats a quad (x, y, width, height), and
            // int() cuts the sums down.
            int right = 0, bottom = 0;
            for (int q = 0; q < info->quadCount; ++q) {
                const float* rc = info->quads + 4 * q;
                right = std::max(right, int(rc[0] + rc[2]));
                bottom = std::max(bottom, int(rc[1] + rc[3]));
            }
            // One texel past the furthest edge, rounded up to even, then capped at the design
            // size. A right edge of 100 or 101 gives 102, and an edge of 128 in a 128-wide design
            // gives min(130, 128) = 128.
            EXPECT_EQ(header.width, std::min((right + 2) & ~1, int(info->untrimmedWidth))) << e.path->asUtf8();
            EXPECT_EQ(header.height, std::min((bottom + 2) & ~1, int(info->untrimmedHeight))) << e.path->asUtf8();
            LImage::Picture p;
            ASSERT_EQ(LImage::decodeRaw(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, p),
                      LImage::LoadStatus::Ok);
            // The decoded format must match the table's pixelFormat number and be one of the two
            // formats that the reads below understand.
            ASSERT_EQ(int(p.format), info->pixelFormat) << e.path->asUtf8();
            ASSERT_TRUE(p.format == Texture2DPixelFormat::RGBA8888 || p.format == Texture2DPixelFormat::RGB565)
                << e.path->asUtf8();
            const bool rgba = p.format == Texture2DPixelFormat::RGBA8888;
            const int w = p.width;
            // Rows are p.width texels apart, at 4 bytes a texel for RGBA and 2 for RGB 565.
            auto texel = [&](int x, int y) -> const unsigned char* {
                return p.pixels.get() + (size_t(y) * w + x) * (rgba ? 4 : 2);
            };
            long bad = 0;
            // The rgba test in the loop condition skips the scan for RGB 565, whose bad count
            // stays 0.
            for (int y = 0; rgba && y < header.height; ++y)
                for (int x = 0; x < header.width; ++x) {
                    const unsigned char* t = texel(x, y);
                    // A texel counts once however many of its colours exceed its alpha.
                    bad += t[0] > t[3] || t[1] > t[3] || t[2] > t[3];
                }
            EXPECT_EQ(bad, 0) << e.path->asUtf8() << ": texels with a colour above their alpha";
            for (int q = 0; q < info->quadCount; ++q) {
                const float* rc = info->quads + 4 * q;
                bool drawn = false;
                // Stops at the first drawn texel; a quad whose width or height cuts to zero has no
                // texels and is reported empty.
                for (int y = int(rc[1]); y < int(rc[1] + rc[3]) && !drawn; ++y)
                    for (int x = int(rc[0]); x < int(rc[0] + rc[2]) && !drawn; ++x)
                        drawn = rgba ? texel(x, y)[3] != 0 : (texel(x, y)[0] | texel(x, y)[1]) != 0;
                EXPECT_TRUE(drawn) << e.path->asUtf8() << " quad " << q << " is empty";
            }
        }
    }
}

// A tree's resource id, the timeline ids it must have and the element names it must contain.
struct TreeSpec {
    int id;
    std::vector<int> timelines;
    std::vector<LString*> names;
};

// Every element tree: its timelines at the catalogue's indices (a flash
// animation plays one id on all its parts) and every listed name.
TEST(BundleTrees, TimelinesAndNamesOfEveryTree) {
    initResourceCatalogue();
    const TreeSpec trees[] = {
        {RES_FX_BUBBLE,
         {FX_BUBBLE_BUBBLE_IDLE, FX_BUBBLE_BUBBLE_POP, FX_BUBBLE_BUBBLE_POP_2, FX_BUBBLE_BUBBLE_POP_3,
          FX_BUBBLE_BUBBLE_COLLISION},
         {FX_BUBBLE_bubble, FX_BUBBLE_bubble_blink1, FX_BUBBLE_drop7, FX_BUBBLE_spot, FX_BUBBLE_little_drop6}},
        {RES_FX_NIBBLO,
         {FX_NIBBLO_NIBBLO_IDLE, FX_NIBBLO_NIBBLO_FALL_DOWN, FX_NIBBLO_NIBBLO_CHEW, FX_NIBBLO_NIBBLO_SPIDER_COLLISION,
          FX_NIBBLO_NIBBLO_EMPTY_BUBBLE},
         {FX_NIBBLO_leg_left, FX_NIBBLO_tongue, FX_NIBBLO_eyes_closed}},
        {RES_FX_SPIDER,
         {FX_SPIDER_SPIDER_IDLE, FX_SPIDER_SPIDER_CHEW, FX_SPIDER_SPIDER_LICK, FX_SPIDER_SPIDER_FALLING,
          FX_SPIDER_SPIDER_NIBBLO_COLLISION},
         {FX_SPIDER_cheek_right, FX_SPIDER_spider_leg_01_copy_3, FX_SPIDER_spider_fist_01_copy_6, FX_SPIDER_mouth_closed}},
        {RES_FX_PROMO_ARROW,
         {FX_PROMO_ARROW_DISAPPEAR, FX_PROMO_ARROW_APPEAR, FX_PROMO_ARROW_ATTENTION},
         {FX_PROMO_ARROW_promo, FX_PROMO_ARROW_arrow}},
        {RES_FX_RESULT_SCREEN,
         {FX_RESULT_SCREEN_CHAR_FALLING, FX_RESULT_SCREEN_CHAR_IDLE, FX_RESULT_SCREEN_RESULT_SCREEN,
          FX_RESULT_SCREEN_NEW_RECORD, FX_RESULT_SCREEN_RESULT_SCREEN_SHORT},
         {FX_RESULT_SCREEN_obj_bubble_21, FX_RESULT_SCREEN_obj_bubble_01, FX_RESULT_SCREEN__txt_score_text,
          FX_RESULT_SCREEN_char_falling}},
        {RES_FX_REVIVE_NIBBLO,
         {FX_REVIVE_NIBBLO_NIBBLO_1, FX_REVIVE_NIBBLO_NIBBLO_2},
         {FX_REVIVE_NIBBLO__nibblo, FX_REVIVE_NIBBLO_eyes_closed}},
        {RES_FX_BOX_LOCKED, {FX_BOX_LOCKED_LOCK_OPENS}, {FX_BOX_LOCKED_padlock}},
        {RES_FX_BOX_PRESSED, {FX_BOX_PRESSED_LEVEL_PRESSED}, {FX_BOX_PRESSED__level}},
        {RES_FX_FEVER_TIME, {FX_FEVER_TIME_FEVER_TIME},
         {FX_FEVER_TIME_sfx_dark, FX_FEVER_TIME_obj_sun, FX_FEVER_TIME_ui_die_left, FX_FEVER_TIME__txt_fever_time}},
        {RES_FX_SUPER_EAT_CANDY, {FX_SUPER_EAT_CANDY_FX_SUPER_CANDY}, {FX_SUPER_EAT_CANDY_glow, FX_SUPER_EAT_CANDY_circle}},
        {RES_FX_TUTORIAL, {FX_TUTORIAL_TAP},
         {FX_TUTORIAL_shadow, FX_TUTORIAL_wave_2, FX_TUTORIAL_body, FX_TUTORIAL_point, FX_TUTORIAL_finger_01}},
    };
    // Only the non-sound resources of three packs are loaded at resolution 2, since no sound
    // loader is installed in this test.
    LTResourceMgr* m = managerAt(2);
    // The trees' pictures come from the atlases of their packs.
    for (const int* pack : {PACK_COMMON, PACK_MENU, PACK_GAME}) {
        m->initLoading();
        for (const int* id = pack; *id != -1; ++id)
            if (!isSound(*id)) m->addResourceToLoadQueue(*id);
        m->loadImmediately(false);
    }
    for (const TreeSpec& t : trees) {
        auto* root = dynamic_cast<BaseElement*>(m->getResource(t.id));
        ASSERT_NE(root, nullptr) << t.id;
        ASSERT_GT(root->childrenCount(), 0) << t.id;
        for (int timeline : t.timelines) {
            // A timeline counts when the root or one of its direct children has it; deeper
            // elements are not searched.
            bool found = root->getTimeline(timeline) != nullptr;
            for (int c = 0; c < root->childrenCount() && !found; ++c)
                found = root->getChild(c) && root->getChild(c)->getTimeline(timeline);
            EXPECT_TRUE(found) << "tree " << t.id << " timeline " << timeline;
        }
        for (LString* name : t.names) {
            // A null name stops the test, since there would be nothing to look up.
            ASSERT_NE(name, nullptr);
            EXPECT_NE(root->getChildWithName(name), nullptr) << "tree " << t.id << " element " << name->asUtf8();
        }
    }
}

TEST(BundlePresets, EveryPresetReadsWithLayers) {
    for (PFx fx : {PFX_BGR, PFX_BUBBLE_POP, PFX_FALL, PFX_NIBBLO_FALL}) {
        // The presets are read through a static call, with no manager set up.
        const LF::ParticleSystem::SystemParams& p = LTResourceMgr::getFxParams(fx);
        EXPECT_FALSE(p.layers.empty()) << fx;
        // Each layer of the four presets must take its image id from [0, 5).
        for (const auto& layer : p.layers) {
            // Particles show quads of the particle atlas.
            EXPECT_GE(layer.particleParams.imageId.value, 0);
            EXPECT_LT(layer.particleParams.imageId.value, 5);
        }
    }
    EXPECT_EQ(LTResourceMgr::getFxParams(PFX_NIBBLO_FALL).name, "nibblo_fall");
}

// ---- the asset compiler ----

struct ToolRun {
    int status;
    std::string output;
};

// Runs the compiler through the shell with stderr merged into stdout, so its messages land in
// output. The status is -1 when popen fails or the process did not exit normally.
ToolRun runAssetc(const std::string& args) {
    std::string cmd = std::string(LF_ASSETC_PATH) + " " + args + " 2>&1";
    ToolRun r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int st = pclose(p);
    // pclose gives a wait status, unpacked with the same macros as waitpid's.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A second run of the compiler writes the same bytes as the build.
TEST(AssetCompiler, TwoRunsGiveIdenticalFiles) {
    // Rebuilds into a fresh folder with the same commands and compares every file it writes with
    // the bundle's copy.
    std::string out = lftest::makeTempDir("bundle2");
    const std::string src = LF_ASSETS_SOURCE_DIR;
    ASSERT_EQ(runAssetc("catalogue " + src + " " + out).status, 0);
    ASSERT_EQ(runAssetc("data " + src + " " + out).status, 0);
    ASSERT_EQ(runAssetc("strings " + src + " " + out).status, 0);
    for (const char* stem : {"candies", "buttons", "coin", "back_walls", "promobanner", "gameplay"})
        ASSERT_EQ(runAssetc(std::string("atlas ") + src + " " + stem + " " + out).status, 0) << stem;
    for (const char* tree : {"bubble.pb", "result_screen.pb"})
        ASSERT_EQ(runAssetc(std::string("tree ") + src + " " + tree + " " + out).status, 0) << tree;
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) continue;
        std::string rel = fs::relative(entry.path(), out).string();
        // rfind at position 0 is a prefix test: generated sources under res_gen/ are left out.
        if (rel.rfind("res_gen/", 0) == 0) continue;
        EXPECT_EQ(slurp(entry.path().string()), slurp(bundleFile(rel))) << rel;
        ++compared;
    }
    // The count keeps a nearly empty output folder from passing the loop with little or nothing
    // compared.
    EXPECT_GE(compared, 20);
}

// A small set of asset sources of the tests' own: one atlas of two quads
// drawn from one template, one element tree showing a quad of it, strings,
// a particle preset and a configuration file. Line numbers in the expected
// messages below count lines of these texts.
const std::vector<std::pair<std::string, std::string>>& fixtureSources() {
    static const std::vector<std::pair<std::string, std::string>> files = {
        {"manifest.xml",
         "<manifest>\n"
         "  <resource id=\"0\" set=\"SET_IMG_DOTS\" type=\"atlas\" file=\"dots\" pack=\"PACK_MAIN\" quads=\"2\" "
         "size=\"64x32\" size_hd=\"128x64\"/>\n"
         "  <resource id=\"1\" set=\"SET_FX_BLOB\" type=\"tree\" file=\"blob.pb\" pack=\"PACK_MAIN\">\n"
         "    <timeline index=\"0\" name=\"BLOB_IDLE\"/>\n"
         "    <element name=\"spot\"/>\n"
         "  </resource>\n"
         "  <resource id=\"2\" set=\"SET_STR_TEXTS\" type=\"strings\" file=\"strings.xml\" pack=\"PACK_MAIN\" "
         "entries=\"2\"/>\n"
         "  <pack name=\"PACK_MAIN\" ids=\"0 2 1\"/>\n"
         "  <font-characters>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!.</font-characters>\n"
         "  <particles index=\"0\" name=\"puff\"/>\n"
         "</manifest>\n"},
        {"art/dots.xml",
         "<atlas>\n"
         "  <quad name=\"dot_a\" w=\"20\" h=\"20\" template=\"dot\" params=\"fill=#e94e77\"/>\n"
         "  <quad name=\"dot_b\" w=\"24\" h=\"24\" template=\"dot\" params=\"fill=#4aa3ff\"/>\n"
         "</atlas>\n"},
        {"art/templates/dot.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${w}\" height=\"${h}\" viewBox=\"0 0 ${w} ${h}\">\n"
         "  <circle cx=\"${w}\" cy=\"${h}\" r=\"${w}\" transform=\"scale(0.5)\" fill=\"${fill}\"/>\n"
         "</svg>\n"},
        {"trees/blob.xml",
         "<FlashAnimation name=\"blob\" width=\"40\" height=\"40\">\n"
         "  <Image name=\"spot\" src=\"0\" quadToDraw=\"dot_b\">\n"
         "    <Timeline ID=\"0\"><Pos>8,8@0+8,4@0.5</Pos></Timeline>\n"
         "  </Image>\n"
         "</FlashAnimation>\n"},
        {"strings/strings.xml",
         "<strings locales=\"en\">\n"
         "  <string key=\"HELLO\"><en>Hello!</en></string>\n"
         "  <string key=\"BYE\"><en>Bye.</en></string>\n"
         "</strings>\n"},
        {"particles/puff.zps", "{\n \"layers\": [ { \"additive\": false } ]\n}\n"},
        {"maps/config.xml", "<config>\n  <boxes/>\n</config>\n"},
    };
    return files;
}

// The fixture written to a fresh folder, with the first `from` in `file`
// replaced by `to` (no change when `file` is empty).
std::string fixtureWith(const std::string& file, const std::string& from, const std::string& to) {
    // A new folder on every call, so no case sees another case's sources.
    std::string dir = lftest::makeTempDir("assets");
    // True from the start for an empty file name, so the unchanged fixture passes the check at the
    // end.
    bool changed = file.empty();
    for (const auto& f : fixtureSources()) {
        std::string text = f.second;
        if (f.first == file) {
            size_t at = text.find(from);
            // A from text that is not in the file is a mistake in the test; the file is then
            // written unchanged.
            EXPECT_NE(at, std::string::npos) << file << ": " << from;
            // Only the first occurrence is replaced.
            if (at != std::string::npos) text.replace(at, from.size(), to);
            changed = true;
        }
        // Makes subfolders such as art/templates before each file is written.
        fs::create_directories(fs::path(dir + "/" + f.first).parent_path());
        lftest::writeFile(dir + "/" + f.first, text);
    }
    EXPECT_TRUE(changed) << file << " is not a fixture file";
    return dir;
}

// The fixture itself builds: every command succeeds and writes its files.
// (Without this the failures below could come from a broken fixture.)
TEST(AssetCompiler, FixtureSourcesBuild) {
    std::string src = fixtureWith("", "", "");
    std::string out = lftest::makeTempDir("out");
    // Each command's status is checked on its own, so one failure does not hide the others; the
    // output is printed with it.
    for (const std::string& args : {"catalogue " + src + " " + out, "atlas " + src + " dots " + out,
                                    "tree " + src + " blob.pb " + out, "strings " + src + " " + out,
                                    "data " + src + " " + out}) {
        ToolRun r = runAssetc(args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.output;
    }
    // Both raw entries of the dots atlas, the tree, the strings and the copied data files must
    // exist.
    for (const char* f : {"res_gen/Resources.h", "dots_640_960.raw", "dots_1536_2048.raw", "blob.pb", "strings.xml",
                          "particles/puff.zps", "maps/config.xml"})
        EXPECT_TRUE(fs::is_regular_file(out + "/" + f)) << f;
    // The generated header must name the atlas's second quad as IMG_DOTS_dot_b.
    EXPECT_NE(slurp(out + "/res_gen/Resources.h").find("IMG_DOTS_dot_b"), std::string::npos);
}

// Texels of an atlas entry as RGBA bytes: RGBA as stored, RGB 565 words
// widened as the renderer reads them.
std::vector<int> widenedTexels(const std::string& rawPath, int& width, int& height, Texture2DPixelFormat& format) {
    const std::string bytes = slurp(rawPath);
    LImage::Picture p;
    EXPECT_EQ(LImage::decodeRaw(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, p),
              LImage::LoadStatus::Ok)
        << rawPath;
    // The size returned is the image's own (imageWidth, imageHeight), while the row stride below
    // is p.width.
    width = p.imageWidth, height = p.imageHeight, format = p.format;
    std::vector<int> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* t = p.pixels.get() + (size_t(y) * p.width + x) * (format == Texture2DPixelFormat::RGB565 ? 2 : 4);
            if (format == Texture2DPixelFormat::RGB565) {
                // The two stored bytes form the word low byte first.
                const int word = t[0] | t[1] << 8;
                // Each channel is widened with rounding: red 31 gives (31*255 + 15) / 31 = 255,
                // red 16 gives 4095 / 31 = 132, and green 63 gives 255. Alpha is 255 for every
                // texel.
                out.insert(out.end(), {((word >> 11) * 255 + 15) / 31, (((word >> 5) & 63) * 255 + 31) / 63,
                                        ((word & 31) * 255 + 15) / 31, 255});
            } else {
                out.insert(out.end(), {t[0], t[1], t[2], t[3]});
            }
        }
    return out;
}

// An opaque atlas marked rgb565 is stored in 16 bits a texel and looks as
// the RGBA one does: each texel within one step of 5 or 6 bits, and a
// gradient keeps its mean over every 4 x 4 block (no bands), at both
// entries; the catalogue gives the texture the 16-bit format.
TEST(AssetCompiler, AnOpaqueAtlasStoredIn16BitsKeepsItsGradients) {
    // Replacing <atlas> with itself only writes the fixture out; dots.xml is then overwritten with
    // two 30 x 30 quads drawn from a gradient template.
    std::string src = fixtureWith("art/dots.xml", "<atlas>", "<atlas>");
    lftest::writeFile(src + "/art/dots.xml",
                      "<atlas>\n"
                      "  <quad name=\"dot_a\" w=\"30\" h=\"30\" template=\"ramp\" params=\"top=#8fd4ff;low=#ffe0ef\"/>\n"
                      "  <quad name=\"dot_b\" w=\"30\" h=\"30\" template=\"ramp\" params=\"top=#20304a;low=#9fe0a8\"/>\n"
                      "</atlas>\n");
    // The gradient runs from ${top} to ${low} along a slanted line, so both colour channels and
    // rows change across the quad.
    lftest::writeFile(src + "/art/templates/ramp.svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${w}\" height=\"${h}\" viewBox=\"0 0 ${w} ${h}\">\n"
                      "  <defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0.3\" y2=\"1\">\n"
                      "    <stop offset=\"0\" stop-color=\"${top}\"/><stop offset=\"1\" stop-color=\"${low}\"/>\n"
                      "  </linearGradient></defs>\n"
                      "  <rect width=\"${w}\" height=\"${h}\" fill=\"url(#g)\"/>\n"
                      "</svg>\n");
    const std::string full = lftest::makeTempDir("rgba"), half = lftest::makeTempDir("rgb565");
    // The RGBA build uses the source as it is before the format attribute is added below.
    ToolRun r = runAssetc("atlas " + src + " dots " + full);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string art = slurp(src + "/art/dots.xml");
    // The same quads with format rgb565, built into the second folder.
    lftest::writeFile(src + "/art/dots.xml", art.replace(art.find("<atlas>"), 7, "<atlas format=\"rgb565\">"));
    r = runAssetc("atlas " + src + " dots " + half);
    ASSERT_EQ(r.status, 0) << r.output;
    // The catalogue is written only into the 16-bit folder, for the Resources.cpp check.
    r = runAssetc("catalogue " + src + " " + half);
    ASSERT_EQ(r.status, 0) << r.output;
    // The info record's third field is the pixel format: 1, RGB 565.
    EXPECT_NE(slurp(half + "/res_gen/Resources.cpp").find(" = {{-1, -1}, 1, 4,"), std::string::npos);

    for (const char* file : {"/dots_640_960.raw", "/dots_1536_2048.raw"}) {
        SCOPED_TRACE(file);
        int w = 0, h = 0, w2 = 0, h2 = 0;
        Texture2DPixelFormat f = Texture2DPixelFormat::RGBA8888, f2 = f;
        // Both builds are widened to RGBA bytes, so texels can be compared by index.
        const std::vector<int> a = widenedTexels(full + file, w, h, f), b = widenedTexels(half + file, w2, h2, f2);
        ASSERT_EQ(f, Texture2DPixelFormat::RGBA8888);
        ASSERT_EQ(f2, Texture2DPixelFormat::RGB565);
        ASSERT_EQ(w, w2);
        ASSERT_EQ(h, h2);
        LImage::RawHeader hf, hh;
        const std::string fb = slurp(full + file), hb = slurp(half + file);
        ASSERT_EQ(LImage::parseRawHeader(reinterpret_cast<const unsigned char*>(fb.data()), fb.size(), hf),
                  LImage::LoadStatus::Ok);
        ASSERT_EQ(LImage::parseRawHeader(reinterpret_cast<const unsigned char*>(hb.data()), hb.size(), hh),
                  LImage::LoadStatus::Ok);
        // Two bytes a texel against four: the 16-bit file unpacks to exactly half.
        EXPECT_EQ(hh.unpackedSize * 2, hf.unpackedSize);
        // Inside the quads (the first 30 x 30 texels of the entry's scale
        // hold dot_a or dot_b wholly: the packer puts them side by side).
        const int side = w >= 120 ? 60 : 30;
        int worstTexel = 0;
        double worstBlock = 0;
        // Only whole 4 x 4 blocks are used. For side 30 that is x0 = 0 to 24, 7 blocks a row,
        // leaving texels 28 and 29 out; for side 60 it is 15 blocks covering every texel.
        for (int y0 = 0; y0 + 4 <= side; y0 += 4)
            for (int x0 = 0; x0 + 4 <= side; x0 += 4)
                for (int c = 0; c < 3; ++c) {
                    double sumA = 0, sumB = 0;
                    for (int y = y0; y < y0 + 4; ++y)
                        for (int x = x0; x < x0 + 4; ++x) {
                            // Four ints a texel in rows of w texels, as widenedTexels lays them
                            // out.
                            const size_t at = (size_t(y) * w + x) * 4 + c;
                            worstTexel = std::max(worstTexel, std::abs(a[at] - b[at]));
                            sumA += a[at], sumB += b[at];
                        }
                    // The difference of the block sums over 16 is the difference of the block
                    // means.
                    worstBlock = std::max(worstBlock, std::abs(sumA - sumB) / 16);
                }
        // One 5-bit step is 255 / 31, about 8.2, so 9 leaves room for rounding.
        EXPECT_LE(worstTexel, 9) << "a texel further than one 5-bit step from its colour";
        EXPECT_LE(worstBlock, 2.0) << "a 4 x 4 block whose mean colour moved: banding";
    }
}

// Bad sources stop the compiler with the file and line, and leave no
// output behind.
TEST(AssetCompiler, BadSourcesNameFileAndLineAndWriteNothing) {
    // Each case edits one fixture file with fixtureWith, runs one command and expects exit status
    // 1, the expected text somewhere in the output, and no regular file in the output folder.
    struct Case {
        const char* command;
        const char* file;
        const char* from;
        const char* to;
        // Matched as a substring anywhere in the merged output.
        const char* expected;  // in the message
    } cases[] = {
        {"atlas %s dots %s", "art/dots.xml", "name=\"dot_b\" w=\"24\"", "name=\"dot_b\" w=\"240\"",
         "art/dots.xml:3: atlas dots: quad 1 'dot_b'"},
        {"atlas %s dots %s", "art/dots.xml", "params=\"fill=#e94e77\"", "params=\"\"", "dot.svg:2:"},
        {"atlas %s dots %s", "art/dots.xml", "template=\"dot\" params=\"fill=#4", "template=\"nosuch\" params=\"fill=#4",
         "art/dots.xml:3:"},
        {"atlas %s dots %s", "art/dots.xml", "fill=#4aa3ff", "fill=<b>", "art/dots.xml:3:"},
        {"atlas %s dots %s", "art/dots.xml", "<atlas>", "<atlas format=\"rgb565\">",
         "art/dots.xml:2: quad 'dot_a' has a texel that is not opaque"},
        {"catalogue %s %s", "art/dots.xml", "<atlas>", "<atlas format=\"rgb555\">", "art/dots.xml:1: format must be"},
        {"catalogue %s %s", "art/dots.xml", "</atlas>", "", "art/dots.xml:"},
        {"catalogue %s %s", "art/dots.xml", "  <quad name=\"dot_b\"", "  <quad name=\"dot_a\"",
         "art/dots.xml:3: quad name used twice"},
        {"catalogue %s %s", "strings/strings.xml", "<en>Bye.</en>", "<en>Bye?</en>", "strings.xml:3: character '?'"},
        {"catalogue %s %s", "manifest.xml", "id=\"2\"", "id=\"3\"", "manifest.xml:7:"},
        {"catalogue %s %s", "manifest.xml", "ids=\"0 2 1\"", "ids=\"0 1\"", "manifest.xml:"},
        {"tree %s blob.pb %s", "trees/blob.xml", "name=\"spot\"", "name=\"spots\"", "no element is named 'spot'"},
        {"tree %s blob.pb %s", "trees/blob.xml", "quadToDraw=\"dot_b\"", "quadToDraw=\"nosuch\"",
         "trees/blob.xml:2:"},
        {"tree %s blob.pb %s", "trees/blob.xml", "<Pos>8,8@0+8,4@0.5</Pos>", "<Pos>8,8@0+8@0.5</Pos>",
         "trees/blob.xml:3:"},
        {"data %s %s", "particles/puff.zps", "{", "[", "puff.zps:1:"},
        {"data %s %s", "maps/config.xml", "</config>", "", "config.xml:"},
    };
    for (const Case& c : cases) {
        // Fresh source and output folders for each case, so files from an earlier case cannot
        // break the nothing-written check.
        std::string src = fixtureWith(c.file, c.from, c.to);
        std::string out = lftest::makeTempDir("out");
        char args[2048];
        // The command's first %s takes the source folder and the second the output folder.
        std::snprintf(args, sizeof args, c.command, src.c_str(), out.c_str());
        ToolRun r = runAssetc(args);
        // Exactly 1: a crash, or a status runAssetc could not read, gives -1 and fails here too.
        EXPECT_EQ(r.status, 1) << args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << args << "\n" << r.output;
        // Nothing written (apart from folders).
        for (const auto& entry : fs::recursive_directory_iterator(out))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
}

}  // namespace
