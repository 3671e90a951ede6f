/*
 * Stores key/value pairs in a doubly linked list of heap Pairs, each holding strong references to
 * its key and value through utility::shared. addPair links a pair at the head (newest). removePair
 * unlinks and deletes a pair, keeping head_, tail_ and count_ in step. setObjectforKey uses both,
 * so pairs added through it keep keys unique. Lookups walk from head_ along older links, comparing
 * by identity and then isEquals, so their cost grows with the count. Creators run alloc, an
 * initialiser, then autorelease or release. Conversion to and from the JSON platform type maps
 * strings and numbers to LString and LNumber.
 */
#include "ios/LDictionary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "ios/LNumber.h"
#include "ios/LString.h"

namespace {

// Releases the new object when its initialiser returned null, otherwise autoreleases it for the
// caller.
LDictionary* finish(LDictionary* d, LDictionary* initialised) {
    if (!initialised) {
        d->release();
        return nullptr;
    }
    d->autorelease();
    return d;
}

}  // namespace

// head_, tail_ and count_ start as null and zero through the zero-filling allocation; no
// initialiser runs.
LDictionary* LDictionary::allocAndAutorelease() {
    LDictionary* d = new LDictionary;
    d->autorelease();
    return d;
}

LDictionary* LDictionary::dictionary() {
    LDictionary* d = new LDictionary;
    return finish(d, static_cast<LDictionary*>(d->init()));
}

LDictionary* LDictionary::create() { return dictionary(); }

LDictionary* LDictionary::dictionaryWithDictionary(LDictionary* other) {
    LDictionary* d = new LDictionary;
    return finish(d, d->initWithDictionary(other));
}

LDictionary* LDictionary::dictionaryWithNSDictionary(const LPlatformDictionary& source) {
    LDictionary* d = new LDictionary;
    return finish(d, d->initWithNSDictionary(source));
}

// init also clears, and every initialiser calls it first, so reinitialising replaces the pairs
// instead of merging into them.
LObject* LDictionary::init() {
    removeAllObjects();
    return this;
}

LDictionary* LDictionary::initWithCapacity(unsigned) {
    init();
    return this;
}

LDictionary* LDictionary::initWithDictionary(LDictionary* other) {
    init();
    if (other && other != this) {
        // Each pair copied becomes the newest here, which is why the copy's order comes out
        // reversed.
        for (Pair* p = other->head_; p; p = p->older) setObjectforKey(p->value.get(), p->key.get());
    }
    return this;
}

LDictionary* LDictionary::initWithObjectsforKeyscount(LObject* const* objects, LObject* const* keys, unsigned n) {
    init();
    // Null arrays with a nonzero n leave the dictionary empty but still count as success.
    if (n > 0 && (!objects || !keys)) return this;
    for (unsigned i = 0; i < n; ++i) setObjectforKey(objects[i], keys[i]);
    return this;
}

LDictionary* LDictionary::initWithObjectsforKeys(LArray<LObject>* objects, LArray<LObject>* keys) {
    init();
    if (!objects || !keys) return this;
    // Pairs beyond the end of a shorter keys array are left out.
    const int n = std::min(objects->count(), keys->count());
    for (int i = 0; i < n; ++i) setObjectforKey(objects->objectAtIndex(i), keys->objectAtIndex(i));
    return this;
}

LDictionary* LDictionary::initWithObjectsAndKeys(int n, LObject* const* items) {
    init();
    if (!items) return this;
    // An odd n ignores the last word: n = 5 takes items 0 to 3 as two pairs; n below 2 adds
    // nothing.
    for (int i = 0; i + 1 < n; i += 2) setObjectforKey(items[i], items[i + 1]);
    return this;
}

LDictionary* LDictionary::initWithNSDictionary(const LPlatformDictionary& source) {
    init();
    // init has already cleared the pairs, so a non-object source leaves this dictionary empty and
    // returns null.
    if (!source.is_object()) return nullptr;
    for (auto it = source.begin(); it != source.end(); ++it) {
        const LPlatformDictionary& v = it.value();
        LObject* value = nullptr;
        if (v.is_string()) {
            value = LString::createFromStdString(v.get_ref<const std::string&>());
        } else if (v.is_number()) {
            double x = 0;
            if (v.is_number_unsigned()) {
                x = static_cast<double>(v.get<uint64_t>());
            } else if (v.is_number_integer()) {
                x = static_cast<double>(v.get<int64_t>());
            } else {
                x = v.get<double>();
            }
            // Whole numbers that single precision holds exactly become
            // integers; everything else stays a double.
            if (std::fabs(x) < 9.2e18 && x == static_cast<double>(std::ceil(static_cast<float>(x)))) {
                value = LNumber::numberWithInt64(static_cast<long long>(x));
            } else {
                value = LNumber::numberWithDouble(x);
            }
        } else if (v.is_object()) {
            // A nested object recurses; the pair's handle keeps the autoreleased child alive.
            value = LDictionary::dictionaryWithNSDictionary(v);
        } else if (v.is_array()) {
            std::fputs("-array\n", stderr);
        }
        // JSON null, booleans and arrays leave value null, so their keys are skipped.
        if (!value) continue;
        setObjectforKey(value, LString::createFromStdString(it.key()));
    }
    return this;
}

void LDictionary::addPair(Pair* pair) {
    // The new pair goes in front of the current head; the first pair added becomes both head and
    // tail.
    pair->older = head_;
    pair->newer = nullptr;
    if (head_) head_->newer = pair;
    head_ = pair;
    if (!tail_) tail_ = pair;
    ++count_;
}

int LDictionary::removePair(Pair* pair) {
    if (!pair) return count_;
    // A pair with no newer neighbour is the head and one with no older neighbour is the tail, so
    // each case moves the matching end. Deleting the pair releases its key and value through the
    // handles.
    if (pair->newer) pair->newer->older = pair->older;
    else head_ = pair->older;
    if (pair->older) pair->older->newer = pair->newer;
    else tail_ = pair->newer;
    --count_;
    delete pair;
    return count_;
}

LDictionary::Pair* LDictionary::findPair(LObject* key) {
    // Identity comes first, so a null key matches a stored null key; a stored null key never
    // matches a non-null one.
    for (Pair* p = head_; p; p = p->older) {
        if (p->key.get() == key) return p;
        if (p->key && p->key->isEquals(key)) return p;
    }
    return nullptr;
}

void LDictionary::setObjectforKey(LObject* value, LObject* key) {
    // The new pair takes its references first: the value or key may be held
    // only by the pair that is about to be removed.
    Pair* pair = new Pair{key, value, nullptr, nullptr};
    // Removing before adding keeps one pair per key, and the replacement becomes the newest, so
    // updating a key moves it to the front.
    if (Pair* old = findPair(key)) removePair(old);
    addPair(pair);
}

LObject* LDictionary::objectForKey(LObject* key) {
    Pair* p = findPair(key);
    return p ? p->value.get() : nullptr;
}

// The value is cast without a type check, so callers use these only for keys known to hold an
// LString or an LNumber.
LString* LDictionary::stringForKey(LObject* key) { return static_cast<LString*>(objectForKey(key)); }
LNumber* LDictionary::numberForKey(LObject* key) { return static_cast<LNumber*>(objectForKey(key)); }

int LDictionary::removeObjectForKey(LObject* key) {
    Pair* p = findPair(key);
    return p ? removePair(p) : 0;
}

// Removes from the head until the list is empty; each removal releases that pair's key and value.
void LDictionary::removeAllObjects() {
    while (head_) removePair(head_);
}

void LDictionary::removeObjectsForKeys(LArray<LObject>* keys) {
    if (!keys) return;
    for (int i = 0; i < keys->count(); ++i) removeObjectForKey(keys->objectAtIndex(i));
}

void LDictionary::addEntriesFromDictionary(LDictionary* other) {
    // Adding from itself is refused: setObjectforKey would delete the pair this loop is standing
    // on.
    if (!other || other == this) return;
    for (Pair* p = other->head_; p; p = p->older) setObjectforKey(p->value.get(), p->key.get());
}

void LDictionary::setDictionary(LDictionary* other) {
    if (other == this) return;
    // Keep the source alive even if this dictionary held its last reference.
    if (other) other->retain();
    // Clearing first makes this a replacement, not a merge; the source's pairs arrive in reverse
    // order.
    removeAllObjects();
    addEntriesFromDictionary(other);
    LSafeRelease(other);
}

int LDictionary::count() { return count_; }

void LDictionary::getObjectsandKeys(LObject** objects, LObject** keys) {
    int i = 0;
    // The caller's arrays need count() entries; either may be null to skip it.
    for (Pair* p = head_; p; p = p->older, ++i) {
        if (objects) objects[i] = p->value.get();
        if (keys) keys[i] = p->key.get();
    }
}

bool LDictionary::isEqualToDictionary(LDictionary* other) {
    if (!other) return false;
    if (other == this) return true;
    // With equal counts, each pair here is looked up in other, and the values must be the same
    // object or answer isEquals with true; a null value stored in other is a mismatch.
    if (count_ != other->count_) return false;
    for (Pair* p = head_; p; p = p->older) {
        Pair* q = other->findPair(p->key.get());
        if (!q || !q->value) return false;
        if (q->value.get() != p->value.get() && !q->value->isEquals(p->value.get())) return false;
    }
    return true;
}

LArray<LObject>* LDictionary::allKeys() {
    LArray<LObject>* a = LArray<LObject>::create();
    for (Pair* p = head_; p; p = p->older) a->addObject(p->key.get());
    return a;
}

LArray<LObject>* LDictionary::allValues() {
    LArray<LObject>* a = LArray<LObject>::create();
    for (Pair* p = head_; p; p = p->older) a->addObject(p->value.get());
    return a;
}

LArray<LObject>* LDictionary::allKeysForObject(LObject* value) {
    LArray<LObject>* a = LArray<LObject>::create();
    // A null value matches nothing; otherwise the given value's isEquals decides, so matching
    // follows that value's class.
    if (!value) return a;
    for (Pair* p = head_; p; p = p->older)
        if (value->isEquals(p->value.get())) a->addObject(p->key.get());
    return a;
}

LPlatformDictionary LDictionary::getNSDictionary() {
    // Starting from an empty JSON object makes an empty dictionary convert to {} rather than JSON
    // null.
    LPlatformDictionary out = LPlatformDictionary::object();
    for (Pair* p = head_; p; p = p->older) {
        if (LValuable::valueTypeOf(p->key.get()) != LValuable::kTypeString) continue;
        const std::string key = static_cast<LString*>(p->key.get())->asUtf8();
        switch (LValuable::valueTypeOf(p->value.get())) {
            case LValuable::kTypeInteger:
                out[key] = static_cast<LNumber*>(p->value.get())->int64Value();
                break;
            case LValuable::kTypeDouble:
                out[key] = static_cast<LNumber*>(p->value.get())->doubleValue();
                break;
            case LValuable::kTypeString:
                out[key] = static_cast<LString*>(p->value.get())->asUtf8();
                break;
            default:
                break;
        }
    }
    return out;
}

void LDictionary::dealloc() {
    // The pairs are released before LObject::dealloc deletes the object.
    removeAllObjects();
    LObject::dealloc();
}
