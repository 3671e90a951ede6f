#pragma once
// The framework's object model: reference-counted objects with zero-filled
// allocation, per-thread autorelease lists, growable arrays of retained
// objects and a strong handle for plain members and standard containers.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

class LObject;

// Per-thread pending-release lists. One process-wide instance.
class LAutoReleasePool {
public:
    struct Node {
        LObject* object;
        Node* next;
    };

    static LAutoReleasePool* instance();

    // Pushes the object at the head of the calling thread's list.
    LObject* addToAutorelease(LObject* object);
    // Drains the calling thread's list until it is empty; with release true
    // each object is released once, otherwise it is only forgotten.
    void clearPool(bool release);
    void performAutorelease() { clearPool(true); }
    void doneForThread() { clearPool(true); }
    // The calling thread's head cell, created (holding null) on first use.
    Node** getRootNodePtr();
    // Number of pending entries of the calling thread (diagnostics, tests).
    size_t pendingCount();

    ~LAutoReleasePool();

private:
    LAutoReleasePool() = default;
};

class LObject {
public:
    LObject() : refCount_(1) {}
    virtual const char* className() const { return "LObject"; }
    virtual ~LObject() = default;
    virtual LObject* init() { return this; }
    // Destroys the object; classes that own other objects override it,
    // release what they hold and end by calling LObject::dealloc().
    virtual void dealloc() { delete this; }
    virtual bool isEquals(LObject* other) { return other == this; }
    virtual uint32_t hash() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }

    void retain() { refCount_.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        // A count already at zero counts as one.
        int32_t before = refCount_.fetch_sub(1, std::memory_order_acq_rel);
        if (before <= 1) {
            dealloc();
        }
    }
    LObject* autorelease() {
        LAutoReleasePool::instance()->addToAutorelease(this);
        return this;
    }
    int32_t retainCount() const { return refCount_.load(std::memory_order_relaxed); }

    // Zero-filling allocation: every field of every derived class starts as
    // zero, null or false before its initialiser runs.
    static void* operator new(size_t size) {
        void* p = ::operator new[](size);
        std::memset(p, 0, size);
        return p;
    }
    static void operator delete(void* p) {
        if (p) ::operator delete[](p);
    }
    static void* operator new[](size_t) = delete;
    static void operator delete[](void*) = delete;

protected:
    void setRetainCount(int32_t n) { refCount_.store(n, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> refCount_;
};

// Typed autorelease: returns the same pointer with its static type.
template <class T>
inline T* LAutorelease(T* o) {
    if (o) o->autorelease();
    return o;
}

// Releases the object when not null.
inline void LSafeRelease(LObject* o) {
    if (o) o->release();
}

// Stores p into *slot, retaining p first and then releasing the old value,
// so that storing the object a slot already holds keeps it alive.
template <class T, class U>
inline void LAssignRetained(T*& slot, U* p) {
    if (p) p->retain();
    T* old = slot;
    slot = p;
    if (old) old->release();
}

// Keeps an object alive for a scope, across calls that may release it (a
// callback that removes an element or replaces a transition, for example).
class LRetainScope {
public:
    explicit LRetainScope(LObject* o) : obj(o) {
        if (obj) obj->retain();
    }
    ~LRetainScope() {
        if (obj) obj->release();
    }
    LRetainScope(const LRetainScope&) = delete;
    LRetainScope& operator=(const LRetainScope&) = delete;
    LObject* obj;
};

// Runs the standard creation sequence: a zero-filled object with count 1.
// The caller calls an initialiser next.
template <class T>
inline T* LAlloc() {
    return new T;
}

// A new T initialised by its init() and autoreleased; null when init fails
// (the object is released then).
template <class T>
inline T* LCreate() {
    T* o = LAlloc<T>();
    if (!o->init()) {
        o->release();
        return nullptr;
    }
    return LAutorelease(o);
}

// Growable array of retained object pointers. Slots may hold null; ids
// (indices) never move except through removeObjectAtIndex.
template <class T>
class LArray : public LObject {
public:
    const char* className() const override { return "LArray<T>"; }

    static LArray* create() {
        LArray* a = new LArray;
        if (!a->init()) {
            a->release();
            return nullptr;
        }
        a->autorelease();
        return a;
    }
    static LArray* allocAndAutorelease() {
        LArray* a = new LArray;
        a->autorelease();
        return a;
    }
    static LArray* arrayWithObjectscount(T* const* objects, unsigned n) {
        LArray* a = new LArray;
        if (!a->initWithObjectscount(objects, n)) {
            a->release();
            return nullptr;
        }
        a->autorelease();
        return a;
    }

    LObject* init() override {
        if (!initWithCapacity(10)) return nullptr;
        growthStep_ = 10;
        return this;
    }
    LArray* initWithCapacity(int n) {
        if (n < 0) n = 0;
        capacity_ = n;
        lastIndex_ = -1;
        growthStep_ = 0;
        autoreleaseOnRemove_ = false;
        freeHint_ = 0;
        std::free(items_);
        items_ = static_cast<T**>(std::calloc(n > 0 ? n : 1, sizeof(T*)));
        allocated_ = items_ ? (n > 0 ? n : 1) : 0;
        if (!items_) return nullptr;
        return this;
    }
    LArray* initWithObjectscount(T* const* objects, unsigned n) {
        if (!init()) return nullptr;
        for (unsigned i = 0; i < n; ++i) addObject(objects[i]);
        return this;
    }

    void setObjectAt(T* object, int index) {
        if (index < 0) return;
        if (index >= capacity_) {
            int64_t want = int64_t(index) + growthStep_ + 1;
            if (want > INT32_MAX) return;
            if (want > allocated_) {
                // The block itself grows by at least half its size, so that
                // appending one element at a time moves the block only a
                // logarithmic number of times; the slack stays zeroed and the
                // capacity seen by callers still follows the growth step.
                int64_t slots = std::max<int64_t>(want, int64_t(allocated_) + allocated_ / 2);
                if (slots > INT32_MAX) slots = want;
                T** grown = static_cast<T**>(std::realloc(items_, size_t(slots) * sizeof(T*)));
                if (!grown) return;
                std::memset(grown + allocated_, 0, size_t(slots - allocated_) * sizeof(T*));
                items_ = grown;
                allocated_ = int(slots);
            }
            capacity_ = int(want);
        }
        if (object) object->retain();
        T* old = items_[index];
        items_[index] = object;
        if (index > lastIndex_) lastIndex_ = index;
        if (!object) noteHole(index);
        letGo(old);
    }
    void addObject(T* object) { setObjectAt(object, lastIndex_ + 1); }
    T* objectAtIndex(int index) const { return items_[index]; }
    T* operator[](int index) const { return items_[index]; }
    // Bounds-checked read: null outside 0..count-1.
    T* safeObjectAtIndex(int index) const {
        return (index >= 0 && index <= lastIndex_) ? items_[index] : nullptr;
    }
    int count() const { return lastIndex_ + 1; }
    int capacity() const { return capacity_; }
    int lastIndex() const { return lastIndex_; }
    void setLastIndex(int i) {
        lastIndex_ = i;
        noteHole(i + 1);
    }
    int growthStep() const { return growthStep_; }
    void setGrowthStep(int s) { growthStep_ = s; }
    bool autoreleaseOnRemove() const { return autoreleaseOnRemove_; }
    void setAutoreleaseOnRemove(bool f) { autoreleaseOnRemove_ = f; }

    void replaceObjectAtIndexWithObject(unsigned index, T* object) {
        if (int64_t(index) >= capacity_) return;
        if (object) object->retain();
        T* old = items_[index];
        items_[index] = object;
        if (!object) noteHole(int(index));
        letGo(old);
    }
    void unsetObjectAtIndex(int index) {
        if (index < 0 || index >= capacity_) return;
        T* old = items_[index];
        items_[index] = nullptr;
        noteHole(index);
        letGo(old);
    }
    void unsetAll() {
        for (int i = 0; i <= lastIndex_; ++i)
            if (items_[i]) unsetObjectAtIndex(i);
    }
    // unsetAll and forget every slot, ready for reuse.
    void removeAll() {
        unsetAll();
        lastIndex_ = -1;
    }
    void removeObjectAtIndex(int index) {
        if (index < 0 || index > lastIndex_) return;
        T* old = items_[index];
        for (int i = index; i < lastIndex_; ++i) items_[i] = items_[i + 1];
        items_[lastIndex_] = nullptr;
        --lastIndex_;
        noteHole(index);
        letGo(old);
    }
    int removeObject(T* object) {
        int i = indexOfObject(object);
        if (i >= 0) removeObjectAtIndex(i);
        return i;
    }
    // Lowest index holding this very pointer, or -1.
    int indexOfObject(const T* object) const {
        for (int i = 0; i <= lastIndex_; ++i)
            if (items_[i] == object) return i;
        return -1;
    }
    // Lowest empty slot (a hole), or count() when there is none. Every slot
    // below freeHint_ is known to be filled, so filling an array one slot
    // after the other costs constant time per slot.
    int firstFreeIndex() const {
        int i = freeHint_ < 0 ? 0 : freeHint_;
        while (i <= lastIndex_ && items_[i]) ++i;
        freeHint_ = i;
        return i <= lastIndex_ ? i : lastIndex_ + 1;
    }

    void dealloc() override {
        for (int i = 0; i <= lastIndex_; ++i) {
            T* o = items_[i];
            items_[i] = nullptr;
            letGo(o);
        }
        std::free(items_);
        items_ = nullptr;
        capacity_ = 0;
        allocated_ = 0;
        lastIndex_ = -1;
        freeHint_ = 0;
        LObject::dealloc();
    }

    T** begin() const { return items_; }
    T** end() const { return items_ + lastIndex_ + 1; }

private:
    // A slot at or below index may have become empty.
    void noteHole(int index) {
        if (index < freeHint_) freeHint_ = index < 0 ? 0 : index;
    }
    void letGo(T* o) {
        if (!o) return;
        if (autoreleaseOnRemove_)
            o->autorelease();
        else
            o->release();
    }

    T** items_;
    int capacity_;
    int allocated_ = 0;  // slots in the block; capacity_ <= allocated_
    int lastIndex_;
    int growthStep_;
    bool autoreleaseOnRemove_;
    mutable int freeHint_;
};

namespace utility {

// Strong handle: holds one reference to an LObject subclass.
template <class T>
class shared {
public:
    shared() = default;
    shared(T* p) { acquire(p); }
    shared(const shared& o) { acquire(o.p_); }
    shared(shared&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~shared() {
        if (p_) p_->release();
    }
    shared& operator=(T* p) {
        acquire(p);
        return *this;
    }
    shared& operator=(const shared& o) {
        acquire(o.p_);
        return *this;
    }
    shared& operator=(shared&& o) noexcept {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    // Retains p first, then releases the previous object, so assigning the
    // object already held keeps it alive.
    void acquire(T* p) {
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    // Takes over the one reference a new object comes with (from new,
    // alloc or copy) without adding another, and releases the object held
    // before: the handle then keeps the new object alone. Null empties the
    // handle.
    void adopt(T* p) {
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const shared& o) const { return p_ == o.p_; }

private:
    T* p_ = nullptr;
};

}  // namespace utility
