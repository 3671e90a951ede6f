// Achievement progress files come from the disk and may be damaged in any
// way: the reader must refuse them cleanly, and whatever it accepts must
// write back and read again to the same percents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "helpers/gamecenter/AchievementProgressFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    LServices::PercentMap percents;
    if (!LServices::AchievementProgressFile::decode(text, percents)) {
        if (!percents.empty()) std::abort();
        return 0;
    }
    if (percents.size() > LServices::AchievementProgressFile::kMaxEntries) std::abort();
    LServices::PercentMap again;
    if (!LServices::AchievementProgressFile::decode(LServices::AchievementProgressFile::encode(percents), again))
        std::abort();
    if (again != percents) std::abort();
    return 0;
}
