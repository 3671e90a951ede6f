#include "classes/helpers/BoxManager.h"

#include <algorithm>

#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "helpers/cloud/CloudStorage.h"

namespace {

LString* makeTag(const char* text) {
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

constexpr int quadId(int resource, int index) { return resource * 65536 + index; }

// Resources of the boxes in the game's resource catalogue.
constexpr int kStringsResource = 53;
constexpr int kMenuLevelsAtlas = 73;

// The boxes' load packs: background atlas and wall atlas, ended by -1.
const int kPackGameBox01[] = {70, 67, -1};
const int kPackGameBox02[] = {71, 68, -1};
const int kPackGameBox03[] = {72, 69, -1};

struct BoxRecord {
    int nameString;     // entry of the strings file
    const int* pack;
    int menuImageQuad;  // index in the menu levels atlas
    int bgrAtlas;       // background atlas; its quad 1 is the play field
    int wallsAtlas;
};

const BoxRecord kBoxes[kBoxCount] = {
    {0, kPackGameBox01, 2, 70, 67},
    {1, kPackGameBox02, 1, 71, 68},
    {2, kPackGameBox03, 0, 72, 69},
};

// Wall tiles in the play field's order: left 1_1, 1_2, 2_1, 2_2, then the
// same four on the right, as quad indices of a walls atlas.
const int kWallTileQuads[8] = {5, 4, 1, 0, 7, 6, 3, 2};

// A direct child's integer text; false when the element is absent.
bool readPrice(XMLNode* config, LString* tag, int& out) {
    if (!config) return false;
    XMLNode* e = config->findChildWithTagNameRecursively(tag, false);
    if (!e) return false;
    int v = e->text ? e->text->intValue() : 0;
    // A negative price would pay the player for unlocking.
    out = std::max(v, 0);
    return true;
}

}  // namespace

LString* const TAG_BOX_UNLOCK_COINS_MIN = makeTag("box_unlock_coins_min");
LString* const TAG_BOX_UNLOCK_COINS_MIDDLE = makeTag("box_unlock_coins_middle");

BoxManager* BoxManager::createWithConfigXml(XMLNode* config) {
    BoxManager* m = new BoxManager;
    m->oneLockedCount_ = 1;
    m->twoLockedCount_ = 2;
    m->parseConfig(config);
    m->autorelease();
    return m;
}

void BoxManager::parseConfig(XMLNode* config) {
    readPrice(config, TAG_BOX_UNLOCK_COINS_MIN, coinsMin_);
    readPrice(config, TAG_BOX_UNLOCK_COINS_MIDDLE, coinsMiddle_);
}

void BoxManager::createBoxes() {
    LArray<Box>* list = LArray<Box>::create();
    if (!list) return;
    ResourceMgr* resources = ResourceMgr::current();
    for (int i = 0; i < kBoxCount; ++i) {
        const BoxRecord& r = kBoxes[i];
        Box* box = Box::createWithParams(BoxId(i));
        if (resources) box->setBoxName(resources->getString(quadId(kStringsResource, r.nameString)));
        box->setPackGameId(r.pack);
        box->setMenuImageQuadId(quadId(kMenuLevelsAtlas, r.menuImageQuad));
        box->setGameBgrImageQuadId(quadId(r.bgrAtlas, 1));
        std::vector<int> tiles;
        for (int q : kWallTileQuads) tiles.push_back(quadId(r.wallsAtlas, q));
        box->setGameBgrTiles(tiles);
        list->addObject(box);
    }
    boxes_ = list;
}

LArray<Box>* BoxManager::getBoxes() {
    if (!boxes_) createBoxes();
    return boxes_.get();
}

Box* BoxManager::getBoxWithId(int id) {
    LArray<Box>* boxes = getBoxes();
    if (!boxes) return nullptr;
    for (int i = 0; i < boxes->count(); ++i) {
        Box* box = boxes->objectAtIndex(i);
        if (box && int(box->getBoxId()) == id) return box;
    }
    return nullptr;
}

int BoxManager::getLockedBoxesCount() {
    LArray<Box>* boxes = getBoxes();
    int locked = 0;
    if (!boxes) return locked;
    for (int i = 0; i < boxes->count(); ++i) {
        Box* box = boxes->objectAtIndex(i);
        if (box && box->getBoxStatus() == BOX_STATUS_LOCKED) ++locked;
    }
    return locked;
}

int BoxManager::getUnlockedBoxesCount() { return twoLockedCount_ - getLockedBoxesCount(); }

int BoxManager::getTargetCoinsForUnlockBox(int id) {
    (void)id;
    int locked = getLockedBoxesCount();
    if (locked == twoLockedCount_) return coinsMin_;
    if (locked == oneLockedCount_) return coinsMiddle_;
    return coinsMin_;
}

void BoxManager::unlockBox(int id) {
    Box* box = getBoxWithId(id);
    if (!box) return;
    box->changeBoxStatus(BOX_STATUS_UNLOCKED);
    if (CloudAccessor* cloud = CloudAccessor::sharedInstance()) cloud->updateProgress(false);
}

BoxManager::UnlockResult BoxManager::unlockBoxForCoins(int id) {
    Box* box = getBoxWithId(id);
    if (!box) return UNLOCK_NO_SUCH_BOX;
    if (box->getBoxStatus() == BOX_STATUS_UNLOCKED) return UNLOCK_ALREADY_UNLOCKED;
    int target = getTargetCoinsForUnlockBox(id);
    if (GameInfo::getTotalCoins() < target) return UNLOCK_NOT_ENOUGH_COINS;
    {
        // The coins spent and the box they opened are saved together: a
        // crash leaves either both changes on the disk or neither.
        Preferences::SaveBatch step(Preferences::myInstance);
        GameInfo::addTotalCoins(-target);
        unlockBox(id);
    }
    // The remaining locked box now costs the next price.
    tellPricesUpdated();
    return UNLOCK_DONE;
}

void BoxManager::tellPricesUpdated() {
    if (delegate_ && menuActive_ && menuActive_()) delegate_->onPricesUpdated();
}

void BoxManager::onConfigChanged() {
    LRetainScope self(this);
    parseConfig(configSource_ ? configSource_() : ConfigManager::getConfig());
    tellPricesUpdated();
}
