/*
 * Keeps a cache of typed values over NativePreferences and shows alerts when saving fails. Getters
 * read through the cache: a hit is converted to the asked type, and a miss is loaded from the
 * native store and cached without saving. Setters change the cache and may save; a save copies
 * every cached entry into the native store and writes once. SaveBatch puts saves off until the
 * outermost batch ends. A recursive mutex guards all state, so locked methods may call each other.
 */
#include "prefs/Preferences.h"

#include "buildconfig/LBuildIdentifiers.h"
#include "prefs/NativePreferences.h"
#include "native/AlertPresenter.h"
#include "native/MainQueue.h"
#include "sys/Thread.h"

namespace {
LString* makeKey(const char* text) {
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

// The alert has no delegate and is autoreleased after it is shown.
void showSaveAlert(const char* text) {
    AlertPresenter* alert = new AlertPresenter;
    alert->showPopupWithTitle(LString::createWithUtf8("Progress not saved"), LString::createWithUtf8(text), nullptr);
    alert->autorelease();
}

// Tells the player that saving fails now (the alert is made on the main
// thread, whichever thread saved).
void tellSavesFail() {
    static const char kText[] =
        "The game cannot save your progress, so what you do now may be lost when it ends. Check that the disk "
        "has free space and that the game's data folder can be written.";
    // Off the main thread, the alert is posted to the main queue.
    if (LSys::isProcessMainThread())
        showSaveAlert(kText);
    else
        LNative::MainQueue::post([] { showSaveAlert(kText); });
}
}  // namespace

// The key strings are made during static initialization and are never released.
LString* const PREFS_LOCALE = makeKey("PREFS_LOCALE");
LString* const PREFS_LAUNCHES_COUNT = makeKey("PREFS_LAUNCHES_COUNT");
LString* const PREFS_ADS_SESSION_NUMBER = makeKey("PREFS_ADS_SESSION_NUMBER");

Preferences* Preferences::myInstance = nullptr;

Preferences* Preferences::alloc() { return new Preferences; }

// For example, a game-service id is ACHIEVEMENT_PREFIX, then ACHIEVEMENTS_APP_ID, then "." and the
// name. Any other type gives APP_ID, "." and the name. A null name leaves the id ending in ".".
LString* Preferences::_makeid(const LString* name, ID_TYPE type) {
    std::string id;
    if (type == ID_GAME_SERVICE) {
        id = LBuildConfig::ACHIEVEMENT_PREFIX;
        id += LBuildConfig::ACHIEVEMENTS_APP_ID;
    } else {
        id = LBuildConfig::APP_ID;
    }
    id += '.';
    if (name) id += name->asUtf8();
    LString* s = new LString;
    s->initWithUtf8(id.c_str(), int(id.size()));
    return s;
}

LObject* Preferences::init() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    clearCache();
    myInstance = this;
    // Read before this launch's own save, which clears the failure note.
    LString* failure = NativePreferences::_previousSaveFailure();
    // The count is read through the store, raised by one and saved at once, so the first launch
    // stores 1. This save's result sets lastSaveOk_, which the check below reads.
    setIntForKey(getIntForKey(PREFS_LAUNCHES_COUNT) + 1, PREFS_LAUNCHES_COUNT, true);
    if (failure) {
        previousSaveFailure_ = failure;
        // When this launch cannot save either, the player has just been
        // told so; one alert says enough.
        if (lastSaveOk_)
            showSaveAlert("The game could not save your progress the last time it ran, so the most recent changes "
                          "may be missing. Check that the disk has free space.");
    }
    return this;
}

LString* Preferences::previousSaveFailure() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return previousSaveFailure_.get();
}

void Preferences::dealloc() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (myInstance == this) myInstance = nullptr;
        clearCache();
        previousSaveFailure_ = nullptr;
    }
    LObject::dealloc();
}

void Preferences::releaseValue(Entry& e) {
    // Zeroing the union and dropping the held string lets an entry be retyped without keeping an
    // old string.
    e.record.value.l = 0;
    e.string = nullptr;
}

void Preferences::clearCache() { cache_.clear(); }

// Entries are kept by key hash; keys whose hashes collide are told apart by string equality.
Preferences::Entry* Preferences::find(const LString* key) {
    if (!key) return nullptr;
    uint32_t h = const_cast<LString*>(key)->hash();
    auto range = cache_.equal_range(h);
    for (auto it = range.first; it != range.second; ++it) {
        LValuable* k = it->second.key.get();
        if (k && k->isString() && static_cast<LString*>(k)->isEqualToString(key)) return &it->second;
    }
    return nullptr;
}

// An existing entry is cleared and retyped in place. Otherwise a fresh zeroed entry that holds the
// key is inserted. The returned reference stays valid until that entry is erased.
Preferences::Entry& Preferences::entryFor(const LString* key, int type) {
    Entry* e = find(key);
    if (e) {
        releaseValue(*e);
        e->record.type = type;
        return *e;
    }
    LString* k = const_cast<LString*>(key);
    Entry fresh;
    fresh.key = k;
    fresh.record.type = type;
    fresh.record.value.l = 0;
    auto it = cache_.emplace(k->hash(), std::move(fresh));
    return it->second;
}

void Preferences::setIntForKey(int value, const LString* key, bool save) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    recordFor(key, LPreferencesRecord::TYPE_INT).value.i = value;
    if (save) savePreferences();
}

void Preferences::setInt64ForKey(long long value, const LString* key, bool save) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    recordFor(key, LPreferencesRecord::TYPE_INT64).value.l = value;
    if (save) savePreferences();
}

void Preferences::setFloatForKey(float value, const LString* key, bool save) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    recordFor(key, LPreferencesRecord::TYPE_FLOAT).value.f = value;
    if (save) savePreferences();
}

void Preferences::setDoubleForKey(double value, const LString* key, bool save) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    recordFor(key, LPreferencesRecord::TYPE_DOUBLE).value.d = value;
    if (save) savePreferences();
}

void Preferences::setBooleanForKey(bool value, const LString* key, bool save) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    recordFor(key, LPreferencesRecord::TYPE_BOOL).value.b = value;
    if (save) savePreferences();
}

void Preferences::setStringForKey(const LString* value, const LString* key, bool save) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Hold the new string before the old one is let go: it may be the same.
    utility::shared<LString> v(const_cast<LString*>(value));
    Entry& e = entryFor(key, LPreferencesRecord::TYPE_STRING);
    e.record.value.s = v.get();
    e.string = std::move(v);
    if (save) savePreferences();
}

// Only the first matching cache entry is erased. The save flag is passed to the native delete.
void Preferences::deleteKey(const LString* key, bool save) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    uint32_t h = const_cast<LString*>(key)->hash();
    auto range = cache_.equal_range(h);
    for (auto it = range.first; it != range.second; ++it) {
        LValuable* k = it->second.key.get();
        if (k && k->isString() && static_cast<LString*>(k)->isEqualToString(key)) {
            cache_.erase(it);
            break;
        }
    }
    NativePreferences::_deleteKey(key, save);
}

// Clears the cache and the native store alike.
void Preferences::deleteAllKeys(bool save) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    clearCache();
    NativePreferences::_deleteAllKeys(save);
}

namespace {
// Converts any numeric record to long long, truncating toward zero: 2.7 gives 2. NaN and values at
// or beyond ±9.2e18 give 0, which keeps the cast within the long long range of about ±9.22e18.
// Strings give 0.
long long recordAsInt64(const LPreferencesRecord& r) {
    switch (r.type) {
        case LPreferencesRecord::TYPE_INT: return r.value.i;
        case LPreferencesRecord::TYPE_INT64: return r.value.l;
        case LPreferencesRecord::TYPE_BOOL: return r.value.b ? 1 : 0;
        case LPreferencesRecord::TYPE_FLOAT: {
            float f = r.value.f;
            if (!(f == f) || f >= 9.2e18f || f <= -9.2e18f) return 0;
            return static_cast<long long>(f);
        }
        case LPreferencesRecord::TYPE_DOUBLE: {
            double d = r.value.d;
            if (!(d == d) || d >= 9.2e18 || d <= -9.2e18) return 0;
            return static_cast<long long>(d);
        }
        default: return 0;
    }
}
// Float and double records are read as stored; integers and booleans go through recordAsInt64.
double recordAsDouble(const LPreferencesRecord& r) {
    switch (r.type) {
        case LPreferencesRecord::TYPE_FLOAT: return r.value.f;
        case LPreferencesRecord::TYPE_DOUBLE: return r.value.d;
        case LPreferencesRecord::TYPE_STRING: return 0;
        default: return double(recordAsInt64(r));
    }
}
}  // namespace

int Preferences::getIntForKey(const LString* key) {
    if (!key) return 0;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A cached value of another type is converted: for example, a double 3.9 read here gives 3.
    if (Entry* e = find(key)) return static_cast<int>(recordAsInt64(e->record));
    int v = NativePreferences::_getIntForKey(key);
    // The loaded value is cached under this getter's type, without a save.
    setIntForKey(v, key, false);
    return v;
}

long long Preferences::getInt64ForKey(const LString* key) {
    if (!key) return 0;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (Entry* e = find(key)) return recordAsInt64(e->record);
    long long v = NativePreferences::_getInt64ForKey(key);
    setInt64ForKey(v, key, false);
    return v;
}

float Preferences::getFloatForKey(const LString* key) {
    if (!key) return 0;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (Entry* e = find(key)) return static_cast<float>(recordAsDouble(e->record));
    float v = NativePreferences::_getFloatForKey(key);
    setFloatForKey(v, key, false);
    return v;
}

double Preferences::getDoubleForKey(const LString* key) {
    if (!key) return 0;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (Entry* e = find(key)) return recordAsDouble(e->record);
    double v = NativePreferences::_getDoubleForKey(key);
    setDoubleForKey(v, key, false);
    return v;
}

bool Preferences::getBooleanForKey(const LString* key) {
    if (!key) return false;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Any nonzero number is true, for example 0.5.
    if (Entry* e = find(key)) return recordAsDouble(e->record) != 0;
    bool v = NativePreferences::_getBooleanForKey(key);
    setBooleanForKey(v, key, false);
    return v;
}

LString* Preferences::getStringForKey(const LString* key) {
    if (!key) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (Entry* e = find(key))
        return e->record.type == LPreferencesRecord::TYPE_STRING ? e->record.value.s : nullptr;
    LString* v = NativePreferences::_getStringForKey(key);
    if (!v) return nullptr;  // nothing cached: the next call asks the store again
    setStringForKey(v, key, false);
    return v;
}

void Preferences::savePreferences() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Inside a batch, the save is only marked as due.
    if (batchDepth_ > 0) {
        batchSaveDue_ = true;
        return;
    }
    // Every cached entry is written to the native store without syncing, and then the store is
    // written out once.
    for (auto& [hash, entry] : cache_) {
        (void)hash;
        const LString* key = static_cast<LString*>(entry.key.get());
        const LPreferencesRecord& r = entry.record;
        switch (r.type) {
            case LPreferencesRecord::TYPE_INT: NativePreferences::_setIntForKey(r.value.i, key, false); break;
            case LPreferencesRecord::TYPE_INT64: NativePreferences::_setInt64ForKey(r.value.l, key, false); break;
            case LPreferencesRecord::TYPE_FLOAT: NativePreferences::_setFloatForKey(r.value.f, key, false); break;
            case LPreferencesRecord::TYPE_DOUBLE: NativePreferences::_setDoubleForKey(r.value.d, key, false); break;
            case LPreferencesRecord::TYPE_BOOL: NativePreferences::_setBooleanForKey(r.value.b, key, false); break;
            case LPreferencesRecord::TYPE_STRING: NativePreferences::_setStringForKey(r.value.s, key, false); break;
            default: break;
        }
    }
    noteSaveResult(NativePreferences::_savePreferences());
}

// Records the result for lastSaveSucceeded and tells the player about the first failure of the
// run.
void Preferences::noteSaveResult(bool ok) {
    lastSaveOk_ = ok;
    // Saves that fail keep failing (a full disk, a folder that cannot be
    // written): the player hears of it once per run, at the first.
    if (!ok && !toldSaveFailure_) {
        toldSaveFailure_ = true;
        tellSavesFail();
    }
}

// Writes the native store as it stands; unlike savePreferences, it does not copy the cached
// entries first.
void Preferences::savePreferencesSync() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (batchDepth_ > 0) {
        batchSaveDue_ = true;
        return;
    }
    noteSaveResult(NativePreferences::_savePreferencesSync());
}

// The batch holds the mutex for its whole life, so other threads wait. Because the mutex is
// recursive, nested batches and calls on the same thread still work. For example, two nested
// batches with three saving setters cause one save, when the outer batch ends.
Preferences::SaveBatch::SaveBatch(Preferences* prefs) : prefs_(prefs) {
    if (!prefs_) return;
    prefs_->mutex_.lock();
    ++prefs_->batchDepth_;
}

Preferences::SaveBatch::~SaveBatch() {
    if (!prefs_) return;
    // Only the outermost batch saves, and only if a save was asked for inside it.
    if (--prefs_->batchDepth_ == 0 && prefs_->batchSaveDue_) {
        prefs_->batchSaveDue_ = false;
        prefs_->savePreferences();
    }
    prefs_->mutex_.unlock();
}

void Preferences::updateLeaderbord() {}

int Preferences::getTimesPlayed() { return getIntForKey(PREFS_LAUNCHES_COUNT); }

int Preferences::getCurrentAdSession() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return NativePreferences::_getCurrentAdSession();
}

void Preferences::incrementAdSessionNumber() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    NativePreferences::_incrementAdSessionNumber();
}

// Every parameter reads as 0.
int Preferences::getApplicationSystemParameter(LAppSystemParameterType) { return 0; }

int Preferences::cachedCount() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<int>(cache_.size());
}

bool Preferences::lastSaveSucceeded() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return lastSaveOk_;
}
