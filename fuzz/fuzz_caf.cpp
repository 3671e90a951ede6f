// Sound files come from the bundle and may be damaged in any way: the CAF
// reader must refuse them cleanly, and whatever it accepts must decode to a
// sound whose size agrees with its description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/CafFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    caf::Info info;
    const caf::Error parsed = caf::parse(data, size, info);
    caf::Pcm pcm;
    const caf::Error decoded = caf::decode(data, size, pcm);
    if (parsed != decoded && decoded != caf::Error::TooLarge) std::abort();
    if (decoded != caf::Error::None) {
        if (!pcm.bytes.empty()) std::abort();
        return 0;
    }
    if (info.dataOffset + info.dataByteCount > size) std::abort();
    const uint64_t channels = info.desc.channelsPerFrame;
    if (uint64_t(pcm.channels) != channels) std::abort();
    const uint64_t frames =
        info.desc.formatId == caf::FORMAT_IMA4 ? info.packetCount * 64 : info.packetCount;
    if (pcm.frames() != frames) std::abort();
    return 0;
}
