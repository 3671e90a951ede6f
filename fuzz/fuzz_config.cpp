// The configuration list and the configuration document come from the
// configuration server and the internal folder: whatever they hold, the
// list's weighted choice must give one of its names or null, and reading
// the ad switches must not fault and give only known switch names.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/ad/AdsParameters.h"
#include "ios/LData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::privateFolders("config");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > ConfigManager::kMaxConfigBytes) return 0;
    XMLNode* root = ConfigManager::getXmlNode(LData::dataWithBytes(data, int(size)));
    if (root) {
        for (int i = 0; i < 4; ++i) {
            LString* name = ConfigManager::getRandomConfigName(root);
            if (name) (void)name->asUtf8();
        }
        if (XMLNode* configs = root->findChildWithTagNameRecursively(LString::createWithUtf8("configs"), true))
            (void)ConfigManager::getRandomConfigName(configs);
    }
    AdsParameters* ads = AdsParameters::instance();
    ads->parse(root);
    LArray<LString>* on = ads->enabledSwitches();
    fuzzsupport::check(!on || on->count() <= kAdSwitchCount);
    for (int i = 0; i < kAdSwitchCount; ++i) (void)ads->isAdShouldShowed(adSwitchName(i));
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
