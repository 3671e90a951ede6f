/*
 * Reads the bundle's map files and parses them. LFileMapLoader turns a path under "maps/" into
 * autoreleased bytes. LMapLoader parses those bytes, reports each map's root to its delegate, and
 * reads the sorted list to name, count and step through a pack's levels. The list queries read and
 * parse their file again on every call, while loadMap keeps the last map's document held in
 * document_.
 */
#include "net/MapLoader.h"

#include <vector>

#include "resources/ResourceMgr.h"
#include "native/FileManager.h"

namespace {

LString* U(const char* s) { return LString::createWithUtf8(s); }

LData* readBundleFile(LString* name) {
    std::vector<uint8_t> bytes;
    // An empty file counts as missing, and the byte cap makes a larger file read as a failure.
    if (!name || !LNative::FileManager::readBytes(ResourceMgr::getBundlePath(name)->asUtf8(), bytes,
                                                  XMLDocument::kMaxInputBytes) ||
        bytes.empty())
        return nullptr;
    return LData::dataWithBytes(bytes.data(), int(bytes.size()));
}

}  // namespace

LFileMapLoader* LFileMapLoader::create() {
    LFileMapLoader* l = new LFileMapLoader;
    l->autorelease();
    return l;
}

LData* LFileMapLoader::getAllMaps() { return readBundleFile(U("maps/allmaps.xml")); }
LData* LFileMapLoader::getSortedMaps() { return readBundleFile(U("maps/sortedlist.xml")); }
LData* LFileMapLoader::getMap(LString* name) {
    return name ? readBundleFile(LString::concat(U("maps/"), name)) : nullptr;
}

LMapLoader* LMapLoader::create(LString* project, XMLDomLoaderDelegate* delegate) {
    LMapLoader* l = new LMapLoader;
    l->project_ = project;
    // Until a map is loaded, reloadMap asks for "maps/none".
    l->currentFile_ = U("none");
    l->strategy_ = LFileMapLoader::create();
    l->delegate = delegate;
    l->autorelease();
    return l;
}

XMLDocument* LMapLoader::parse(LData* bytes) {
    XMLDocument* doc = XMLDocument::create();
    if (!doc || !bytes || !doc->parseData(bytes)) return nullptr;
    return doc;
}

void LMapLoader::loadMap(LString* name) {
    // A null name keeps the old current file, but getMap(null) gives no bytes, so the delegate
    // gets a null root and false under the old name.
    if (name) currentFile_ = name;
    XMLDocument* doc = parse(strategy_->getMap(name));
    // Replaced even on failure, which lets go of the previous map's document.
    document_ = doc;
    XMLNode* root = doc ? doc->root() : nullptr;
    // The flag is whether a root was parsed, not any transport status.
    if (delegate) delegate->xmlLoaderFinished(root, currentFile_.get(), root != nullptr);
}

void LMapLoader::loadMap(int pack, int level) {
    // Remembered before the name lookup, so an out-of-range level is kept and reported as a failed
    // load.
    pack_ = pack;
    level_ = level;
    loadMap(getMapName(pack, level));
}

LArray<LString>* LMapLoader::getMapListForPack(int pack) {
    LArray<LString>* list = LArray<LString>::create();
    XMLDocument* doc = parse(strategy_->getSortedMaps());
    if (!doc) return list;
    for (XMLNode* group : *doc->root()->children()) {
        // intAttr falls back to -1, so the hasAttr test stops pack -1 from matching a group with
        // no id.
        if (!group || group->intAttr(U("id"), -1) != pack || !group->hasAttr(U("id"))) continue;
        for (XMLNode* map : *group->children()) {
            if (!map) continue;
            LString* desktop = map->stringAttr(U("desktop"), nullptr);
            // A map without the attribute is kept; any value other than "0" skips it.
            if (desktop && !desktop->isEqualToString(U("0"))) continue;
            LString* shortName = map->stringAttr(U("short"), nullptr);
            if (shortName) list->addObject(shortName);
        }
        // Only the first group with that id is used; later groups with the same id are ignored.
        break;
    }
    return list;
}

LArray<LString>* LMapLoader::getMapListForAllMaps() {
    LArray<LString>* list = LArray<LString>::create();
    XMLDocument* doc = parse(strategy_->getAllMaps());
    if (!doc) return list;
    for (XMLNode* map : *doc->root()->children()) {
        LString* shortName = map ? map->stringAttr(U("short"), nullptr) : nullptr;
        if (shortName) list->addObject(shortName);
    }
    return list;
}

int LMapLoader::getPacksCount() {
    XMLDocument* doc = parse(strategy_->getSortedMaps());
    if (!doc) return 0;
    int n = 0;
    for (XMLNode* group : *doc->root()->children()) {
        LString* id = group ? group->stringAttr(U("id"), nullptr) : nullptr;
        // Groups without an id are counted too.
        if (group && !(id && id->isEqualToString(U("100")))) ++n;
    }
    return n;
}

int LMapLoader::getLevelsCount(int pack) { return getMapListForPack(pack)->count(); }

LString* LMapLoader::getMapName(int pack, int level) {
    return getMapListForPack(pack)->safeObjectAtIndex(level);
}

void LMapLoader::loadNextMap() {
    // With 5 levels and level_ 4, 5 >= 5 stops here.
    if (level_ + 1 >= getLevelsCount(pack_)) return;
    loadMap(pack_, level_ + 1);
}

void LMapLoader::reloadMap() { loadMap(currentFile_.get()); }
