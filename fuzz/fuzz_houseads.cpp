// The house-ad settings file is read from a path the environment names:
// any text must parse over the defaults with every value in its range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "classes/helpers/ad/linux/HouseAdClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto s = HouseAdClient::parseSettings(text);
    fuzzsupport::check(std::isfinite(s.videoSeconds) && s.videoSeconds >= 0.1f && s.videoSeconds <= 120.0f);
    fuzzsupport::check(s.nativeTitle.find('\n') == std::string::npos);
    fuzzsupport::check(s.nativeAction.find('\n') == std::string::npos);
    return 0;
}
