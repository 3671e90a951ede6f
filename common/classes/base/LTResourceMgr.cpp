/*
 * Sets up the game's resource manager. init registers per-code scale factors and the generated
 * resource table, then picks a resolution and its fallback list from the physical screen's pixel
 * count. chooseResolution is static, so the static decodeAhead can pick the same atlas entry and
 * start decoding it before any manager exists; the member overload uses the manager's own lookup
 * instead. Particle presets are parsed from bundle JSON once into a function-local map, and a bad
 * preset is reported through the current manager's load-failure record.
 */
#include "classes/base/LTResourceMgr.h"

#include <iterator>
#include <map>
#include <string>

#include "gfx/ScreenSizeMgr.h"
#include "gfx/Texture2D.h"
#include "math/LRandom.h"
#include "ios/LData.h"
#include "ios/LString.h"
#include "res_gen/Resources.h"
#include "visual/particles/ParticlePresets.h"

LTResourceMgr* LTResourceMgr::create() { return LCreate<LTResourceMgr>(); }

LObject* LTResourceMgr::init() {
    if (!ResourceMgr::init()) return nullptr;
    setNormalScale(1, 0.5f);
    setNormalScale(2, 1.0f);
    setNormalScale(4, 1.5f);
    setNormalScale(5, 2.0f);
    // The catalogue's strings exist from program start; making them here
    // too keeps a manager usable when the start-up step was skipped.
    initResourceCatalogue();
    // The table must be registered before the resolution is set, since the resolution selects
    // entries from it.
    setResList(RES_DATA);
    ResolutionChoice choice =
        chooseResolution(ScreenSizeMgr::PHYSICAL_SCREEN.x, ScreenSizeMgr::PHYSICAL_SCREEN.y);
    setResolution(choice.resolution);
    setFallBackRes(choice.fallbacks);
    return this;
}

LTResourceMgr::ResolutionChoice LTResourceMgr::chooseResolution(float physicalWidth, float physicalHeight) {
    // The float product is truncated to whole pixels before comparing, so fractional sizes round
    // down.
    const long long pixels = (long long)(physicalWidth * physicalHeight);
    // Boundaries differ in strictness. 480×320 gives 153600, which is at most 153600, so the
    // result is 1 with fallback 2. 1024×768 gives 786432, which is not below 786432, so the result
    // is 3 with fallbacks 2 then 1.
    if (pixels <= 153600) return {1, {2}};
    if (pixels < 786432) return {2, {1}};
    if (pixels < 3145728) return {3, {2, 1}};
    return {5, {3, 2, 1}};
}

namespace {

// Starts decoding the entry's picture when it is an atlas picture.
void decodeEntryAhead(const ResEntry& entry) {
    // Non-atlas entries and entries lacking a path or image info are ignored, so decodeAhead is
    // harmless for other ids.
    if (entry.type != RES_TYPE_ATLAS || !entry.path || !entry.info) return;
    if (LString* path = ResourceMgr::getBundlePath(entry.path))
        Texture2D::decodeAhead(path->asUtf8(),
                               Texture2DPixelFormat(static_cast<const ImageInfo*>(entry.info)->pixelFormat));
}

}  // namespace

void LTResourceMgr::decodeAhead(int id, float physicalWidth, float physicalHeight) {
    // Called before any manager may exist, so the catalogue strings are made here too.
    initResourceCatalogue();
    // Out-of-range ids do nothing rather than index past RES_DATA.
    if (id < 0 || id >= int(std::size(RES_DATA))) return;
    const ResolutionChoice choice = chooseResolution(physicalWidth, physicalHeight);
    // Uses the same resolution and fallback order that init would give a manager on that screen,
    // so the decoded picture matches what loading later asks for.
    decodeEntryAhead(entryAtResolution(RES_DATA[id], choice.resolution, choice.fallbacks));
}

void LTResourceMgr::decodeAhead(int id) { decodeEntryAhead(getResourceEntry(id, RESOLUTION_ANY)); }

void LTResourceMgr::setFallBackRes(const std::vector<Resolution>& codes) {
    setFallbackResolutions(codes.data(), codes.size());
}

void LTResourceMgr::loadFonts() {
    // Each pack is an id list ended by -1.
    for (const int* pack : {PACK_BIG_FONTS, PACK_SMALL_FONTS})
        for (const int* id = pack; *id != -1; ++id)
            if (!hasResource(*id)) addResourceToLoadQueue(*id);
    if (!hasResource(RES_TTF_NOTO_JAPANESE)) addResourceToLoadQueue(RES_TTF_NOTO_JAPANESE);
}

bool LTResourceMgr::readFxPresets(std::map<int, LF::ParticleSystem::SystemParams>* params, std::string* damaged) {
    bool allRead = true;
    for (int i = 0; i < PARTICLE_PRESET_COUNT; ++i) {
        const std::string name = std::string("particles/") + PARTICLE_PRESET_NAMES[i] + ".zps";
        // operator[] creates the slot, so every preset index has an entry even when its file
        // fails.
        LF::ParticleSystem::SystemParams& preset = (*params)[i];
        LData* data = ResourceMgr::getBundleFile(LString::createWithUtf8(name.c_str()));
        std::string error;
        // A preset without layers shows nothing: a file emptied down to
        // "{}" is as damaged as one that is no JSON at all.
        const bool usable =
            data && data->bytes() &&
            preset.parse(std::string_view(reinterpret_cast<const char*>(data->bytes()), size_t(data->length())),
                         &error) &&
            !preset.layers.empty();
        if (usable) continue;
        // Anything partly parsed is discarded, leaving default parameters.
        preset = LF::ParticleSystem::SystemParams{};
        // Only the first bad file is named; later failures just clear allRead.
        if (allRead && damaged) *damaged = name;
        allRead = false;
    }
    return allRead;
}

LF::ParticleSystem::SystemParams& LTResourceMgr::getFxParams(PFx fx) {
    static std::map<int, LF::ParticleSystem::SystemParams> params;
    static bool read = false;
    // read is set before reading, so a failed read is never retried and later calls get the empty
    // parameters.
    if (!read) {
        read = true;
        std::string damaged;
        ResourceMgr* resources = ResourceMgr::current();
        // The failure is recorded with id -1 and the file name; with no current manager it goes
        // unrecorded.
        if (!readFxPresets(&params, &damaged) && resources) resources->recordLoadFailure(-1, damaged);
    }
    // An fx value outside the preset indexes inserts and returns default parameters.
    return params[int(fx)];
}

int LTResourceMgr::getRandomTapSound() {
    // A draw of 0 or 1 picks between the two tap sounds.
    return LRandom::uniformInt(0, 1) == 0 ? RES_SND_MENU_BUTTON_TAP_01 : RES_SND_MENU_BUTTON_TAP_02;
}
