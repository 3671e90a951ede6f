/*
 * Holds one box's fixed data and caches its lock status. getBoxStatus reads the status lazily from
 * the preferences, and changeBoxStatus writes it back and saves it.
 */
#include "classes/helpers/Box.h"

#include "classes/helpers/GameInfo.h"
#include "prefs/Preferences.h"

Box* Box::createWithParams(BoxId id) {
    Box* box = new Box;
    box->id_ = id;
    // The status is left unknown so that the first getBoxStatus reads the preferences.
    box->status_ = BOX_STATUS_UNKNOWN;
    box->statusKey_ = propKeyForBox(PROPS_BOX_STATUS, int(id));
    box->autorelease();
    return box;
}

void Box::setBoxName(LString* name) { name_ = name; }

BoxStatus Box::getBoxStatus() {
    if (status_ != BOX_STATUS_UNKNOWN) return status_;
    Preferences* prefs = Preferences::myInstance;
    int stored = prefs ? prefs->getIntForKey(statusKey_.get()) : 0;
    // Only the two known states are kept; anything else stored (0 for a
    // missing key, or a damaged value) counts as locked.
    status_ = stored == BOX_STATUS_UNLOCKED ? BOX_STATUS_UNLOCKED : BOX_STATUS_LOCKED;
    // Example: for box 0, a stored 1 (locked) or a missing key becomes unlocked and is written
    // back, so later reads of the key agree.
    if (id_ == BOX_ID_FIRST && stored != BOX_STATUS_UNLOCKED) {
        status_ = BOX_STATUS_UNLOCKED;
        if (prefs) prefs->setIntForKey(BOX_STATUS_UNLOCKED, statusKey_.get(), true);
    }
    return status_;
}

void Box::changeBoxStatus(BoxStatus status) {
    status_ = status;
    // Without preferences only the cache changes, so the new status lasts for this run alone.
    if (Preferences* prefs = Preferences::myInstance) prefs->setIntForKey(int(status), statusKey_.get(), true);
}
