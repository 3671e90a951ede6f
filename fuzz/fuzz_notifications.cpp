// The reminder store is a file in the data folder: whatever it holds,
// reading it must not fault; a store that does not read is set aside and
// the list starts empty, so scheduling afterwards works.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "native/FileManager.h"
#include "native/LocalNotification.h"

using LNative::LocalNotification;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::privateFolders("notifications");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = LocalNotification::storePath();
    fuzzsupport::writeInput(path, data, size);
    const size_t before = LocalNotification::scheduled().size();
    fuzzsupport::check(LocalNotification::schedule(7, LString::createWithUtf8("x"), 60, false));
    fuzzsupport::check(LocalNotification::scheduled().size() <= before + 1);
    LocalNotification::cancel(7);
    LNative::FileManager::remove(path + ".corrupt");
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
