#pragma once
// The framework's typed key/value settings: a write-back cache of typed
// records over the platform store (NativePreferences). Reads fill the cache
// from the store on first use; writes change the cache and reach the store
// when the preferences are saved. Every operation holds one recursive lock,
// so the main thread and worker threads may call it and an operation may
// call others.

#include <cstdint>
#include <map>
#include <mutex>

#include "ios/LObject.h"
#include "ios/LString.h"
#include "ios/LValuable.h"

// Framework keys, made at program start.
extern LString* const PREFS_LOCALE;            // string: locale chosen at launch
extern LString* const PREFS_LAUNCHES_COUNT;    // int: launches
extern LString* const PREFS_ADS_SESSION_NUMBER;  // int: ad session, store only

enum LAppSystemParameterType : int { L_APP_SYSTEM_PARAMETER_NONE = 0 };

// One cached value.
struct LPreferencesRecord {
    enum Type : int { TYPE_INT = 0, TYPE_INT64 = 1, TYPE_FLOAT = 2, TYPE_DOUBLE = 3, TYPE_BOOL = 4, TYPE_STRING = 5 };
    int type;
    union {
        int i;
        long long l;
        float f;
        double d;
        bool b;
        LString* s;  // kept alive by the cache entry that holds the record
    } value;
};

class Preferences : public LObject {
public:
    // Kinds of outside identifiers built by _makeid.
    enum ID_TYPE : int {
        ID_STORE_PRODUCT = 0,  // APP_ID "." name
        ID_GAME_SERVICE = 1,   // ACHIEVEMENT_PREFIX ACHIEVEMENTS_APP_ID "." name
    };

    // The live instance: set by init, cleared by dealloc.
    static Preferences* myInstance;

    // A zero-filled object with count 1; init must follow.
    static Preferences* alloc();
    // Builds an outside identifier; a new string the caller owns.
    static LString* _makeid(const LString* name, ID_TYPE type);

    const char* className() const override { return "Preferences"; }
    // Empties the cache, becomes myInstance, and counts this launch
    // (the launch counter + 1, saved with everything else).
    LObject* init() override;
    void dealloc() override;

    virtual void setIntForKey(int value, const LString* key, bool save);
    virtual void setInt64ForKey(long long value, const LString* key, bool save);
    virtual void setFloatForKey(float value, const LString* key, bool save);
    virtual void setDoubleForKey(double value, const LString* key, bool save);
    virtual void setBooleanForKey(bool value, const LString* key, bool save);
    virtual void setStringForKey(const LString* value, const LString* key, bool save);
    virtual void deleteKey(const LString* key, bool save);
    virtual void deleteAllKeys(bool save);
    virtual int getIntForKey(const LString* key);
    virtual long long getInt64ForKey(const LString* key);
    virtual float getFloatForKey(const LString* key);
    virtual double getDoubleForKey(const LString* key);
    virtual bool getBooleanForKey(const LString* key);
    // The cached string (owned by the preferences), or null.
    virtual LString* getStringForKey(const LString* key);
    // Writes every cached record to the store and writes the store out.
    virtual void savePreferences();
    // Writes the store out; cached records are not copied into it.
    virtual void savePreferencesSync();
    virtual void updateLeaderbord();
    virtual int getTimesPlayed();
    virtual int getCurrentAdSession();
    virtual void incrementAdSessionNumber();
    virtual int getApplicationSystemParameter(LAppSystemParameterType type);

    // Number of cached records (diagnostics, tests).
    int cachedCount();
    // Whether the last write of the store succeeded. The first write of a
    // run that fails tells the player with an alert.
    bool lastSaveSucceeded();
    // Why the previous run's last write failed, or null (autoreleased). When
    // it did, init tells the player with an alert.
    LString* previousSaveFailure();

    // Holds back the saves of one step so that the step reaches the store
    // in a single write: while a batch is open, savePreferences (and a
    // setter's save) only notes that a save is due, and the end of the
    // outermost batch saves once when one was. The batch holds the
    // preferences' lock for its lifetime, so no other thread writes a step
    // half done. A null instance makes it do nothing.
    class SaveBatch {
    public:
        explicit SaveBatch(Preferences* prefs);
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;

    private:
        utility::shared<Preferences> prefs_;
    };

    Preferences() = default;

private:
    struct Entry {
        utility::shared<LValuable> key;  // an LString
        LPreferencesRecord record;
        // Holds record.value.s while the record is a string; the record
        // itself stays a plain value.
        utility::shared<LString> string;
    };
    using Cache = std::multimap<uint32_t, Entry>;

    Entry* find(const LString* key);
    // The entry for the key with its value let go and the given type, made
    // (zero value) when absent.
    Entry& entryFor(const LString* key, int type);
    LPreferencesRecord& recordFor(const LString* key, int type) { return entryFor(key, type).record; }
    static void releaseValue(Entry& e);
    void clearCache();
    void noteSaveResult(bool ok);

    Cache cache_;
    std::recursive_mutex mutex_;
    bool lastSaveOk_ = true;
    bool toldSaveFailure_ = false;
    int batchDepth_ = 0;       // open SaveBatch scopes
    bool batchSaveDue_ = false;  // a save was asked for inside them
    utility::shared<LString> previousSaveFailure_;
};
