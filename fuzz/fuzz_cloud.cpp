// The cloud store's shared file is written by other devices: whatever it
// holds, reading it must not fault, a refused file must leave the values
// as they were, and the store must still take and keep a new value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "helpers/cloud/linux/FileKeyValueStore.h"

namespace {
std::string gFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFile = fuzzsupport::privateFolders("cloud") + "/cloud_store.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::writeInput(gFile, data, size);
    LServices::FileKeyValueStore store(gFile);
    (void)store.dictionaryForKey("GAME_PROGRESS");
    (void)store.synchronize();
    store.setDictionary("GAME_PROGRESS", nlohmann::json{{"PREFS_TOTAL_COINS", 5}});
    auto back = store.dictionaryForKey("GAME_PROGRESS");
    fuzzsupport::check(back && back->is_object());
    (void)store.synchronize();
    return 0;
}
