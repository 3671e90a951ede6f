#pragma once
// LDictionary: a small map from LObject keys to LObject values. Pairs are
// kept newest first; every iteration runs from the newest pair to the
// oldest; lookups compare keys with isEquals (no hashing).

#include <nlohmann/json_fwd.hpp>

#include "ios/LObject.h"

class LString;
class LNumber;

// The platform's dictionary type on this system: a JSON object.
using LPlatformDictionary = nlohmann::json;

class LDictionary : public LObject {
public:
    struct Pair {
        utility::shared<LObject> key;
        utility::shared<LObject> value;
        Pair* older;
        Pair* newer;
    };

    const char* className() const override { return "LDictionary"; }

    static LDictionary* dictionary();
    static LDictionary* create();
    static LDictionary* allocAndAutorelease();
    static LDictionary* dictionaryWithDictionary(LDictionary* other);
    // Null when the platform value is not an object.
    static LDictionary* dictionaryWithNSDictionary(const LPlatformDictionary& d);

    LObject* init() override;
    virtual LDictionary* initWithCapacity(unsigned capacity);
    // Same keys and values; the copy lists the pairs in reverse order.
    virtual LDictionary* initWithDictionary(LDictionary* other);
    virtual LDictionary* initWithObjectsforKeyscount(LObject* const* objects, LObject* const* keys, unsigned n);
    // As many pairs as objects holds; keys must be at least as long.
    virtual LDictionary* initWithObjectsforKeys(LArray<LObject>* objects, LArray<LObject>* keys);
    // n words alternating value, key: n / 2 pairs.
    virtual LDictionary* initWithObjectsAndKeys(int n, LObject* const* items);
    // Strings, numbers and nested objects are taken; arrays are skipped
    // with "-array" on stderr; other kinds are skipped.
    virtual LDictionary* initWithNSDictionary(const LPlatformDictionary& d);

    // Removes any pair with an equal key, then adds the pair as the newest.
    virtual void setObjectforKey(LObject* value, LObject* key);
    // The newest pair whose stored key answers isEquals(key) with true.
    virtual Pair* findPair(LObject* key);
    LObject* objectForKey(LObject* key);
    virtual LString* stringForKey(LObject* key);
    virtual LNumber* numberForKey(LObject* key);
    // The new count, or 0 when the key is absent.
    virtual int removeObjectForKey(LObject* key);
    virtual int removePair(Pair* pair);
    virtual void addPair(Pair* pair);
    virtual void removeAllObjects();
    virtual void removeObjectsForKeys(LArray<LObject>* keys);
    virtual void addEntriesFromDictionary(LDictionary* other);
    virtual void setDictionary(LDictionary* other);
    virtual int count();
    // Fills both arrays (count() entries each) newest first, not retained.
    virtual void getObjectsandKeys(LObject** objects, LObject** keys);
    virtual bool isEqualToDictionary(LDictionary* other);
    virtual LArray<LObject>* allKeys();
    virtual LArray<LObject>* allKeysForObject(LObject* value);
    virtual LArray<LObject>* allValues();
    // Integers, doubles and strings under string keys; other values left out.
    virtual LPlatformDictionary getNSDictionary();

    Pair* newest() const { return head_; }
    Pair* oldest() const { return tail_; }

    void dealloc() override;

private:
    Pair* head_;  // newest
    Pair* tail_;  // oldest
    int count_;
};
