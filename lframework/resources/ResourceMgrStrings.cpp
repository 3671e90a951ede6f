// The strings-file resource and string lookups by string id.

#include "prefs/LocalizedStrings.h"
#include "resources/ResourceMgr.h"
#include "ios/LData.h"
#include "ios/XMLDocument.h"

// Null is returned for a null path, an unreadable file, XML that fails to parse or has no root, or
// strings that fail to init.
LObject* ResourceMgr::loadStringsInfo(LString* path, const void*) {
    if (!path) return nullptr;
    LData* bytes = getBundleFile(path);
    if (!bytes) return nullptr;
    XMLDocument* doc = XMLDocument::create();
    if (!doc || !doc->parseData(bytes) || !doc->root()) return nullptr;
    Strings* strings = LAlloc<Strings>();
    if (!strings->initWithXML(doc->root())) {
        strings->release();
        return nullptr;
    }
    return LAutorelease(strings);
}

LString* ResourceMgr::getString(int stringId) {
    // The high 16 bits name the strings resource and the low 16 bits the entry. For example,
    // 0x00030005 reads entry 5 of resource 3.
    Strings* strings = dynamic_cast<Strings*>(getResource(stringId >> 16));
    if (!strings) return nullptr;
    return strings->getString(stringId & 0xFFFF);
}
