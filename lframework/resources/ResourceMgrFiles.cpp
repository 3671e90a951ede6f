// Bundle files and the loaders that need nothing but files.

#include <atomic>

#include "resources/BundleDir.h"
#include "resources/ResourceMgr.h"
#include "ios/LData.h"
#include "ios/LString.h"

// The result is the bundle directory joined to the name with '/'. A null name still gets the
// slash, giving just "<dir>/".
LString* ResourceMgr::getBundlePath(LString* name) {
    std::string path = resource_mgr::bundleDirectory();
    path += '/';
    if (name) path += name->asUtf8();
    return LString::createFromStdString(path);
}

LData* ResourceMgr::getBundleFile(LString* name) {
    if (!name) return nullptr;
    return LData::dataWithContentsOfFile(getBundlePath(name));
}

// The resource is the file's bytes as read; the info argument is ignored.
LObject* ResourceMgr::loadBinaryInfo(LString* path, const void*) {
    if (!path) return nullptr;
    return getBundleFile(path);
}

namespace {
// The loader is held atomically, so one set on one thread is seen by loads on others. Null means
// every sound loads as nothing.
std::atomic<ResourceMgr::SoundLoader> soundLoader{nullptr};
}  // namespace

void ResourceMgr::setSoundLoader(SoundLoader loader) { soundLoader.store(loader); }

bool ResourceMgr::hasSoundLoader() { return soundLoader.load() != nullptr; }

LObject* ResourceMgr::loadSoundInfo(LString* path, const void* info, int id) {
    // The pointer is read once, so the null check and the call use the same loader even if it is
    // replaced meanwhile.
    SoundLoader loader = soundLoader.load();
    return loader ? loader(path, info, id) : nullptr;
}

// The font loaders (loadVariableFontInfo, loadTrueTypeFont) are in
// ResourceMgrFonts.cpp.
