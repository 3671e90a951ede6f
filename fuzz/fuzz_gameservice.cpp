// The local game service reads its settings file and its list of
// achievement descriptions from the data folder: whatever they hold, the
// settings and the list must read without faulting, and the player
// identifier that comes out must be a safe folder name or nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "helpers/gamecenter/linux/LocalGameService.h"
#include "native/MainQueue.h"

namespace {
std::string gData;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gData = fuzzsupport::privateFolders("gameservice");
    if (std::system(("mkdir -p '" + gData + "/game_service'").c_str()) != 0) std::abort();
    unsetenv("LF_GAME_SERVICE");
    unsetenv("LF_GAME_SERVICE_PLAYER");
    unsetenv("LF_GAME_SERVICE_ONLINE");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using LServices::LocalGameService;
    fuzzsupport::writeInput(gData + "/game_service.json", data, size);
    fuzzsupport::writeInput(gData + "/game_service/descriptions.json", data, size);
    const std::string player = LocalGameService::playerSetting();
    const std::string folder = LocalGameService::playerFolder(player);
    fuzzsupport::check(folder.find("/../") == std::string::npos);
    (void)LocalGameService::onlineSetting();
    (void)LocalGameService::availableSetting();
    LocalGameService service;
    service.loadAchievementDescriptions([](auto&&...) {});
    LNative::MainQueue::drain();
    return 0;
}
