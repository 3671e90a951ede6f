/*
 * The game side of the cloud accessor. getLocalProgress takes a snapshot of the box statuses,
 * total coins and global tutorial flag as a dictionary. mergeProgresses combines a local and a
 * cloud dictionary, and applyProgress writes a result back into the game in a single preferences
 * save batch. Merging only moves progress forward: statuses and coins take the larger value, and
 * the tutorial flag takes the logical and. showCloudNotificationPopupIfNessesary compares the
 * merged progress with the local one and preference flags set by the popup listener to choose the
 * question popup, the loaded popup or nothing.
 */
#include "classes/helpers/WYVCloudAccessor.h"

#include <algorithm>

#include "classes/helpers/Box.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/GameInfo.h"
#include "prefs/Preferences.h"
#include "ios/LNumber.h"

namespace {

// Stays empty until setTapSound is called, and while empty a press plays nothing.
std::function<void()> g_tapSound;

void playTap() {
    if (g_tapSound) g_tapSound();
}

// A value of any other type under the key counts as absent, so it never takes part in a merge or
// an apply.
LNumber* numberAt(LDictionary* d, LString* key) {
    if (!d || !key) return nullptr;
    LObject* o = d->objectForKey(key);
    return dynamic_cast<LNumber*>(o);
}

// Puts the merged value of key into merged: both sides' numbers combined
// when both have one, the one side's number when only it has one, nothing
// when neither has.
template <class Combine>
void mergeValue(LDictionary* merged, LDictionary* local, LDictionary* cloud, LString* key, Combine combine) {
    LNumber* l = numberAt(local, key);
    LNumber* c = numberAt(cloud, key);
    if (l && c)
        merged->setObjectforKey(combine(l, c), key);
    else if (l || c)
        merged->setObjectforKey(l ? l : c, key);
}

}  // namespace

// ---- popup listener ----

WYVCloudPopupListener& WYVCloudPopupListener::instance() {
    static WYVCloudPopupListener listener;
    return listener;
}

void WYVCloudPopupListener::setTapSound(std::function<void()> play) { g_tapSound = std::move(play); }

void WYVCloudPopupListener::popupClosePressed() {
    if (Preferences::myInstance) Preferences::myInstance->setBooleanForKey(false, PREFS_CLOUD_STORAGE_ON, false);
    playTap();
}

void WYVCloudPopupListener::popupCustomButtonPressed(int button) {
    Preferences* p = Preferences::myInstance;
    if (p) p->setBooleanForKey(true, PREFS_CLOUD_NOTIFICATION_SHOWED, false);
    playTap();
    if (button == 1) {
        if (p) p->setBooleanForKey(true, PREFS_CLOUD_STORAGE_ON, false);
        // The shared accessor syncs the progress at once; nothing happens when no shared accessor
        // exists.
        if (CloudAccessor* a = CloudAccessor::sharedInstance()) a->updateProgress(true);
    } else if (p) {
        p->setBooleanForKey(false, PREFS_CLOUD_STORAGE_ON, false);
    }
}

// ---- accessor ----

WYVCloudAccessor* WYVCloudAccessor::create() {
    WYVCloudAccessor* a = new WYVCloudAccessor;
    a->init();
    a->autorelease();
    return a;
}

LObject* WYVCloudAccessor::init() {
    if (!CloudAccessor::init()) return nullptr;
    return this;
}

// The preferences of the moment, not a pointer kept from init: the
// accessor may outlive a preferences instance.
Preferences* WYVCloudAccessor::prefs() const { return Preferences::myInstance; }

// The source is asked on every use, so the accessor follows whichever box manager it returns at
// that moment. With no source, no boxes are read or restored.
BoxManager* WYVCloudAccessor::boxManager() { return boxManagerSource_ ? boxManagerSource_() : nullptr; }

LDictionary* WYVCloudAccessor::getLocalProgress() {
    LDictionary* d = LDictionary::create();
    if (BoxManager* m = boxManager()) {
        LArray<Box>* boxes = m->getBoxes();
        for (int i = 0; boxes && i < boxes->count(); ++i) {
            Box* box = boxes->objectAtIndex(i);
            if (!box) continue;
            // There is one entry per box, keyed by propKeyForBox. Null boxes are skipped, so the
            // dictionary may lack some box keys.
            d->setObjectforKey(LNumber::numberWithInt(box->getBoxStatus()),
                               propKeyForBox(PROPS_BOX_STATUS, box->getBoxId()));
        }
    }
    d->setObjectforKey(LNumber::numberWithInt(GameInfo::getTotalCoins()), props[PROPS_TOTAL_COINS]);
    d->setObjectforKey(LNumber::numberWithBool(GameInfo::isTutorialNeededGlobal()),
                       props[PROPS_IS_TUTORIAL_NEEDED_GLOBAL]);
    return d;
}

LDictionary* WYVCloudAccessor::mergeProgresses(LDictionary* local, LDictionary* cloud, bool) {
    // When one side is missing, the other side is copied into a new dictionary instead of being
    // returned.
    if (!local && !cloud) return LDictionary::create();
    if (!local) return LDictionary::dictionaryWithDictionary(cloud);
    if (!cloud) return LDictionary::dictionaryWithDictionary(local);
    LDictionary* merged = LDictionary::create();
    // Example: local coins 120 and cloud coins 300 merge to 300.
    const auto larger = [](LNumber* l, LNumber* c) {
        return LNumber::numberWithInt64(std::max(l->int64Value(), c->int64Value()));
    };
    // Only box ids 0 to kBoxCount-1 and the two keys below are merged. Any other key in either
    // dictionary is dropped.
    for (int id = 0; id < kBoxCount; ++id) mergeValue(merged, local, cloud, propKeyForBox(PROPS_BOX_STATUS, id), larger);
    mergeValue(merged, local, cloud, props[PROPS_TOTAL_COINS], larger);
    // The tutorial is needed only while both sides still need it.
    mergeValue(merged, local, cloud, props[PROPS_IS_TUTORIAL_NEEDED_GLOBAL],
               [](LNumber* l, LNumber* c) { return LNumber::numberWithBool(l->boolValue() && c->boolValue()); });
    return merged;
}

void WYVCloudAccessor::applyProgress(LDictionary* progress) {
    if (!progress) return;
    applyProgressValues(progress);
    // The delegate is told after applyProgressValues has returned and its save batch has ended.
    if (delegate_) delegate_->onProgressRestored();
}

void WYVCloudAccessor::applyProgressValues(LDictionary* progress) {
    // The restored boxes, coins and tutorial flag are saved together.
    Preferences::SaveBatch step(prefs());
    if (BoxManager* m = boxManager()) {
        LArray<Box>* boxes = m->getBoxes();
        for (int i = 0; boxes && i < boxes->count(); ++i) {
            Box* box = boxes->objectAtIndex(i);
            if (!box) continue;
            LNumber* v = numberAt(progress, propKeyForBox(PROPS_BOX_STATUS, box->getBoxId()));
            // Only a change from locked to unlocked is applied. Any other stored status, or a box
            // that is already unlocked, stays as it is.
            if (v && box->getBoxStatus() == BOX_STATUS_LOCKED && v->intValue() == BOX_STATUS_UNLOCKED)
                box->changeBoxStatus(BOX_STATUS_UNLOCKED);
        }
    }
    if (LNumber* v = numberAt(progress, props[PROPS_TOTAL_COINS])) {
        long long a = GameInfo::getTotalCoins();
        // Coins only grow. Example: 500 local and 800 restored adds 300, while 900 local and 800
        // restored adds 0.
        long long add = std::max<long long>(v->int64Value(), a) - a;
        // Coins are ints: a cloud value beyond the range adds up to the limit.
        add = std::min<long long>(add, 0x7fffffffLL - a);
        if (add > 0) GameInfo::addTotalCoins(static_cast<int>(add));
    }
    // The flag can go from needed to not needed, but never back.
    if (LNumber* v = numberAt(progress, props[PROPS_IS_TUTORIAL_NEEDED_GLOBAL]))
        GameInfo::setTutorialNeededGlobal(GameInfo::isTutorialNeededGlobal() && v->boolValue());
}

void WYVCloudAccessor::showRestorePopup(bool success) {
    if (popups_) popups_->showCloudLoaded(success);
}

void WYVCloudAccessor::showCloudNotificationPopup() {
    Preferences* p = prefs();
    if (!p) return;
    // This only marks a notice as pending and saves. showCloudNotificationPopupIfNessesary decides
    // later what to show.
    p->setBooleanForKey(true, PREFS_CLOUD_NOTIFICATION, false);
    p->savePreferences();
}

void WYVCloudAccessor::onCloudDataChanged() {
    // Cloud changes that arrive while the cloud is switched off leave no pending notice.
    if (CloudAccessor::isTurnedOn()) showCloudNotificationPopup();
}

bool WYVCloudAccessor::showCloudNotificationPopupIfNessesary() {
    Preferences* p = prefs();
    if (!p || !p->getBooleanForKey(PREFS_CLOUD_NOTIFICATION) || !CloudAccessor::isTurnedOn()) return false;
    LRetainScope self(this);
    LDictionary* local = getLocalProgress();
    LDictionary* merged = mergeProgresses(local, CloudStorage::getCloudProgress(), false);
    if (!merged) return false;
    // If the merged progress equals the local one, the cloud holds nothing that the device lacks.
    bool differs = !merged->isEqualToDictionary(local);
    bool answered = p->getBooleanForKey(PREFS_CLOUD_NOTIFICATION_SHOWED);
    if (!differs) {
        // No difference and already answered: the pending flag is cleared and nothing is shown.
        if (answered) {
            p->setBooleanForKey(false, PREFS_CLOUD_NOTIFICATION, false);
            p->savePreferences();
            return false;
        }
        // No difference and not yet answered: the question is marked as answered without asking,
        // and the code falls through to the sync below.
        p->setBooleanForKey(true, PREFS_CLOUD_NOTIFICATION_SHOWED, false);
    } else if (!answered) {
        // An unanswered difference shows the question and leaves the pending flag set, so the
        // check runs again next time.
        if (popups_) popups_->showCloudQuestion();
        return true;
    }
    // Reached when the question was answered or nothing differs; the progress is synced only while
    // the cloud is on.
    if (CloudAccessor::isTurnedOn()) updateProgress(true);
    if (p->getBooleanForKey(props[PROPS_SHOW_CLOUD_SUCCESS])) {
        // A pending success notice is shown once: it is cleared and saved before the popup
        // appears.
        p->setBooleanForKey(false, props[PROPS_SHOW_CLOUD_SUCCESS], false);
        p->savePreferences();
        if (popups_) popups_->showCloudLoaded(true);
        return true;
    }
    p->setBooleanForKey(false, PREFS_CLOUD_NOTIFICATION, false);
    p->savePreferences();
    return false;
}
