#pragma once
// The player's progress mirrored in the cloud key/value store, so that it
// follows the player to other devices. CloudStorage is the thin front over
// the store: one key, "GAME_PROGRESS", holds the whole progress as a
// dictionary, and a change made by another device is told to one
// CloudStorageDelegate. CloudAccessor is the game's accessor: it reads,
// merges and applies progress; the framework supplies the switch
// "PREFS_CLOUD_STORAGE_ON", the registered accessor and the update step.
//
// Without a store every operation does nothing, isTurnedOn is false and
// getCloudProgress is null.

#include <memory>

#include "helpers/cloud/CloudKeyValueStore.h"
#include "ios/LDictionary.h"
#include "ios/LObject.h"
#include "ios/LString.h"

// bool: cloud progress is on (set to true at the first launch).
extern LString* const PREFS_CLOUD_STORAGE_ON;
// Keys the game's accessor uses for its cloud notice.
extern LString* const PREFS_CLOUD_NOTIFICATION;
extern LString* const PREFS_CLOUD_NOTIFICATION_SHOWED;

class CloudStorageDelegate {
public:
    // The store changed from outside (another device). Main thread.
    virtual void onCloudDataChanged() = 0;
    virtual ~CloudStorageDelegate() = default;
};

class CloudStorage {
public:
    // The key of the progress dictionary.
    static const char* const kProgressKey;  // "GAME_PROGRESS"

    static bool isAvailable();
    // When available: connects to the store once and remembers the delegate
    // (not retained).
    static void setup(CloudStorageDelegate* delegate);
    // When available: writes the dictionary under "GAME_PROGRESS" and
    // synchronises. False when it was not stored, among others because
    // another device changed the progress since it was last read (read it
    // again, merge and save again).
    static bool saveProgressInCloud(LDictionary* progress);
    // When available: the dictionary under "GAME_PROGRESS" (autoreleased),
    // or null when there is none.
    static LDictionary* getCloudProgress();

    // The store in use (made on first need from the platform's).
    static LServices::CloudKeyValueStore* store();
    // Replaces the store and forgets the delegate (tests); null: the
    // platform's store is made again on next need.
    static void resetForTesting(std::unique_ptr<LServices::CloudKeyValueStore> store);
};

class CloudAccessor : public LObject, public CloudStorageDelegate {
public:
    const char* className() const override { return "CloudAccessor"; }

    // Registers the accessor (held for the process); with turnOn sets
    // "PREFS_CLOUD_STORAGE_ON" to true (not saved); then CloudStorage::setup.
    static void setup(CloudAccessor* accessor, bool turnOn);
    static CloudAccessor* sharedInstance();
    // The store is available and "PREFS_CLOUD_STORAGE_ON" is true.
    static bool isTurnedOn();
    // Forgets the registered accessor (tests).
    static void resetForTesting();

    virtual LDictionary* getLocalProgress() = 0;
    virtual LDictionary* mergeProgresses(LDictionary* local, LDictionary* cloud, bool flag) = 0;
    virtual void applyProgress(LDictionary* progress) = 0;
    virtual void tryToRestorePurchases() = 0;
    virtual void showRestorePopup(bool flag) = 0;
    virtual void updatePurchases() = 0;
    virtual void showCloudNotificationPopup() = 0;
    void onCloudDataChanged() override = 0;

    // Reads the local progress, merges it with the cloud copy as stored now
    // when there is one, uploads the result, restores purchases and, with
    // apply, makes the result the local state. When another device wrote
    // in between, the merge is made again with its progress (a few times at
    // most), so its progress is never overwritten. Nothing when the cloud
    // is off.
    void updateProgress(bool apply);
};
