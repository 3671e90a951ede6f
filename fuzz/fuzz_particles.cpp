// Particle presets are files of the bundle and may be damaged in any way:
// the reader must refuse bad text cleanly, and whatever it accepts must
// sample and evaluate without faults, inside its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "visual/particles/ParticlePresets.h"

using namespace LF::ParticleSystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SystemParams preset;
    std::string error;
    if (!preset.parse(text, &error)) {
        if (error.empty() || !preset.layers.empty() || !preset.name.empty()) std::abort();
        return 0;
    }
    if (preset.layers.size() > SystemParams::kMaxLayers) std::abort();
    lparticleRandomGenerator.setState(1);
    for (const Ranged<EmitterParams>& layer : preset.layers) {
        EmitterParams e = layer;
        (void)e.color.at(0.5f);
        (void)e.size.at(1.0f);
        (void)e.position.at(2.0f);
        for (int i = 0; i < 4; ++i) {
            ParticleParams p = e.particleParams;
            const Ranged<int>& id = e.particleParams.imageId;
            const int64_t lo = int64_t(id.value) - LParticleRandomGenerator::kMaxIntDelta;
            const int64_t hi = int64_t(id.value) + LParticleRandomGenerator::kMaxIntDelta;
            if (p.imageId < lo || p.imageId > hi) std::abort();
            (void)p.position.at(p.lifetime);
            (void)p.color.at(0.25f);
            (void)p.scale.at(0.25f);
            (void)e.particleInitialSpeed.sample();
            (void)e.particleInitialDirection.sample();
        }
    }
    return 0;
}
