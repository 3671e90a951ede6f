#pragma once
// The game's resource manager: registers the generated catalogue
// (res_gen/Resources.h), picks the asset resolution from the screen's pixel
// count, queues the fonts, reads the JSON particle presets once and draws
// the random tap sound.

#include <map>
#include <string>
#include <vector>

#include "resources/ResourceMgr.h"

namespace LF {
namespace ParticleSystem {
struct SystemParams;
}
}  // namespace LF

// Particle presets: the file "particles/<name>.zps" of the bundle.
enum PFx : int {
    PFX_BGR = 0,          // "bgr_fx"
    PFX_BUBBLE_POP = 1,   // "bubble_pop_fx"
    PFX_FALL = 2,         // "fall_fx"
    PFX_NIBBLO_FALL = 3,  // "nibblo_fall"
};

class LTResourceMgr : public ResourceMgr {
public:
    const char* className() const override { return "LTResourceMgr"; }
    static LTResourceMgr* create();

    // ResourceMgr::init, the scale table (code 1: 0.5, 2: 1.0, 4: 1.5,
    // 5: 2.0, others 1.0), the catalogue, and the resolution chosen from
    // ScreenSizeMgr::PHYSICAL_SCREEN.
    LObject* init() override;

    // Stores the fallback resolutions (ended by 0 by the base class).
    void setFallBackRes(const std::vector<Resolution>& codes);

    // Queues the big fonts, the small fonts and the TrueType face (resource
    // 54), skipping those already loaded. Does not start loading.
    void loadFonts();

    // The parameters of a particle preset. The presets are read on the
    // first call (the game screen's) and kept for the process. A preset
    // that is missing, not a valid preset or without layers gives empty
    // parameters and is recorded as a load failure of the current resource
    // manager, naming its file, so that the program ends as for any
    // damaged resource. Main thread only.
    static LF::ParticleSystem::SystemParams& getFxParams(PFx fx);
    // Reads every preset of the bundle into params by index. False when one
    // is missing, is not a valid preset or has no layer (its parameters are
    // then empty); *damaged names the bundle file of the first such preset.
    static bool readFxPresets(std::map<int, LF::ParticleSystem::SystemParams>* params, std::string* damaged);

    // Resource 49 or 50, each with probability one half (the program's
    // random source).
    static int getRandomTapSound();

    // The resolution for a screen of the given physical size and its
    // fallbacks in lookup order.
    struct ResolutionChoice {
        Resolution resolution;
        std::vector<Resolution> fallbacks;
    };
    static ResolutionChoice chooseResolution(float physicalWidth, float physicalHeight);

    // Starts decoding atlas picture id, as a manager would choose it for a
    // screen of this physical size, on a thread of its own
    // (Texture2D::decodeAhead); its loading takes the result. Nothing for
    // an id that is no atlas picture.
    static void decodeAhead(int id, float physicalWidth, float physicalHeight);
    // The same at this manager's resolution.
    void decodeAhead(int id);
};
