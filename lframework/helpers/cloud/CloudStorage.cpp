/*
 * Wraps a lazily created platform key/value store that holds the game progress dictionary under
 * GAME_PROGRESS. setup installs one change handler that forwards to whichever delegate was set
 * last. CloudAccessor registers the game's accessor as that delegate. Its updateProgress merges
 * local progress with the cloud copy, saves it with up to three attempts, restores purchases and
 * may apply the result.
 */
#include "helpers/cloud/CloudStorage.h"

#include "prefs/Preferences.h"

namespace {
// The reference from new is never released, so the key lives for the process.
LString* makeKey(const char* text) {
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

std::unique_ptr<LServices::CloudKeyValueStore> g_store;
bool g_observing = false;
CloudStorageDelegate* g_delegate = nullptr;
// The registered accessor, held for the life of the process: the handle is
// never destroyed, so no accessor is taken down by the exit-time teardown.
utility::shared<CloudAccessor>& registeredAccessor() {
    static auto* held = new utility::shared<CloudAccessor>;
    return *held;
}
}  // namespace

LString* const PREFS_CLOUD_STORAGE_ON = makeKey("PREFS_CLOUD_STORAGE_ON");
LString* const PREFS_CLOUD_NOTIFICATION = makeKey("PREFS_CLOUD_NOTIFICATION");
LString* const PREFS_CLOUD_NOTIFICATION_SHOWED = makeKey("PREFS_CLOUD_NOTIFICATION_SHOWED");

const char* const CloudStorage::kProgressKey = "GAME_PROGRESS";

// ---- CloudStorage ----

LServices::CloudKeyValueStore* CloudStorage::store() {
    // Made on first use. If the factory gives null, isAvailable is false and every other call
    // returns early.
    if (!g_store) g_store = LServices::createPlatformCloudStore();
    return g_store.get();
}

void CloudStorage::resetForTesting(std::unique_ptr<LServices::CloudKeyValueStore> store) {
    g_store = std::move(store);
    g_observing = false;
    g_delegate = nullptr;
}

bool CloudStorage::isAvailable() {
    LServices::CloudKeyValueStore* s = store();
    return s && s->isAvailable();
}

void CloudStorage::setup(CloudStorageDelegate* delegate) {
    // With no store available, the delegate is not recorded either.
    if (!isAvailable()) return;
    g_delegate = delegate;
    // The handler is installed once. Later calls only swap g_delegate, which the lambda reads each
    // time it runs.
    if (g_observing) return;
    g_observing = true;
    store()->setExternalChangeHandler([] {
        if (g_delegate) g_delegate->onCloudDataChanged();
    });
}

bool CloudStorage::saveProgressInCloud(LDictionary* progress) {
    if (!isAvailable() || !progress) return false;
    store()->setDictionary(kProgressKey, progress->getNSDictionary());
    // setDictionary only writes locally; success rests on the synchronise result.
    return store()->synchronize();
}

LDictionary* CloudStorage::getCloudProgress() {
    if (!isAvailable()) return nullptr;
    std::optional<nlohmann::json> d = store()->dictionaryForKey(kProgressKey);
    if (!d) return nullptr;
    return LDictionary::dictionaryWithNSDictionary(*d);
}

// ---- CloudAccessor ----

void CloudAccessor::setup(CloudAccessor* accessor, bool turnOn) {
    // The shared handle keeps the new accessor alive and releases the one it replaces.
    registeredAccessor() = accessor;
    // turnOn only switches the preference on; false leaves it unchanged.
    if (turnOn && Preferences::myInstance) Preferences::myInstance->setBooleanForKey(true, PREFS_CLOUD_STORAGE_ON, false);
    CloudStorage::setup(accessor);
}

CloudAccessor* CloudAccessor::sharedInstance() { return registeredAccessor().get(); }

void CloudAccessor::resetForTesting() {
    registeredAccessor() = nullptr;
}

bool CloudAccessor::isTurnedOn() {
    return CloudStorage::isAvailable() && Preferences::myInstance &&
           Preferences::myInstance->getBooleanForKey(PREFS_CLOUD_STORAGE_ON);
}

void CloudAccessor::updateProgress(bool apply) {
    if (!isTurnedOn()) return;
    LRetainScope self(this);
    LDictionary* local = getLocalProgress();
    LRetainScope keepLocal(local);
    LDictionary* result = local;
    constexpr int kAttempts = 3;
    // Each attempt merges the untouched local copy with the newest cloud copy. After a failed
    // third save the loop still stops, and the last merge is used locally.
    for (int attempt = 1;; ++attempt) {
        // The cloud copy as stored now: another device may have written it.
        LDictionary* cloud = CloudStorage::getCloudProgress();
        result = cloud ? mergeProgresses(local, cloud, false) : local;
        LRetainScope keep(result);
        // False after another device wrote in between: merge with its
        // progress and save again.
        if (CloudStorage::saveProgressInCloud(result) || attempt == kAttempts) break;
    }
    // The keep inside the loop ended with it; this one holds the final result through the calls
    // below.
    LRetainScope keep(result);
    tryToRestorePurchases();
    // Purchases are restored whether or not the result is applied.
    if (apply) applyProgress(result);
}
