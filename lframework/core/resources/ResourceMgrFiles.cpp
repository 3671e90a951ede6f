// Bundle files and the loaders that need nothing but files.

#include "core/resources/BundleDir.h"
#include "core/resources/ResourceMgr.h"
#include "ios/LData.h"
#include "ios/LString.h"

// The bundle directory, a slash, then the name. A null name gives the directory path with its
// trailing slash.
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

// The second argument is not read. The file's raw bytes are the result, and a null path gives
// null.
LObject* ResourceMgr::loadBinaryInfo(LString* path, const void*) {
    if (!path) return nullptr;
    return getBundleFile(path);
}

// These loaders return null whatever they are given.
LObject* ResourceMgr::loadSoundInfo(LString*, const void*, int) { return nullptr; }

LObject* ResourceMgr::loadVariableFontInfo(LString*, const BitmapFontInfo*, float, float, int, bool) {
    return nullptr;
}

LObject* ResourceMgr::loadTrueTypeFont(const TTFontInfo*, bool) { return nullptr; }
