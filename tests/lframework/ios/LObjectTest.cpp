#include <gtest/gtest.h>

#include <thread>

#include "ios/LObject.h"

namespace {

// Counts deallocations so tests can see exactly when an object dies.
struct Probe : LObject {
    int* deaths;
    int a;
    double b;
    void* c;
    static Probe* make(int* counter) {
        Probe* p = new Probe;
        p->deaths = counter;
        return p;
    }
    void dealloc() override {
        if (deaths) ++*deaths;
        LObject::dealloc();
    }
    void zeroCount() { setRetainCount(0); }
};

// A probe whose dealloc autoreleases further objects.
struct Chain : LObject {
    LObject* next;
    int* deaths;
    void dealloc() override {
        ++*deaths;
        if (next) next->autorelease();
        LObject::dealloc();
    }
};

class ObjectModel : public ::testing::Test {
protected:
    void TearDown() override { LAutoReleasePool::instance()->clearPool(true); }
};

TEST_F(ObjectModel, AllocationZeroFillsEveryField) {
    // Dirty the heap first so a zero result is not luck.
    for (int i = 0; i < 50; ++i) {
        char* junk = new char[sizeof(Probe)];
        std::memset(junk, 0xAB, sizeof(Probe));
        delete[] junk;
    }
    Probe* p = new Probe;
    EXPECT_EQ(p->deaths, nullptr);
    EXPECT_EQ(p->a, 0);
    EXPECT_EQ(p->b, 0.0);
    EXPECT_EQ(p->c, nullptr);
    EXPECT_EQ(p->retainCount(), 1);
    p->release();
}

TEST_F(ObjectModel, ReleaseAtOneAndAtZeroDeallocates) {
    int deaths = 0;
    Probe* p = Probe::make(&deaths);
    p->retain();
    p->release();
    EXPECT_EQ(deaths, 0);
    p->release();
    EXPECT_EQ(deaths, 1);

    Probe* q = Probe::make(&deaths);
    // An object whose count already reached zero dies on a single release.
    q->zeroCount();
    q->release();
    EXPECT_EQ(deaths, 2);
}

TEST_F(ObjectModel, BaseIdentityAndClassName) {
    LObject* a = new LObject;
    LObject* b = new LObject;
    EXPECT_TRUE(a->isEquals(a));
    EXPECT_FALSE(a->isEquals(b));
    EXPECT_FALSE(a->isEquals(nullptr));
    EXPECT_STREQ(a->className(), "LObject");
    EXPECT_EQ(a->hash(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a)));
    EXPECT_STREQ(LArray<LObject>::create()->className(), "LArray<T>");
    a->release();
    b->release();
}

TEST_F(ObjectModel, ArrayGrowthAndHoles) {
    int deaths = 0;
    auto* arr = LArray<Probe>::create();
    EXPECT_EQ(arr->count(), 0);
    EXPECT_EQ(arr->lastIndex(), -1);
    Probe* x = Probe::make(&deaths);
    EXPECT_EQ(arr->removeObject(x), -1);

    arr->setObjectAt(x, 5);
    EXPECT_EQ(arr->count(), 6);
    EXPECT_EQ(arr->capacity(), 10);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(arr->objectAtIndex(i), nullptr) << i;
    arr->setObjectAt(x, 10);
    EXPECT_EQ(arr->capacity(), 21);
    EXPECT_EQ(arr->count(), 11);
    EXPECT_EQ(x->retainCount(), 3);

    // Appending one at a time grows 10 -> 21 -> 32.
    auto* seq = LArray<Probe>::create();
    std::vector<int> caps;
    for (int i = 0; i < 25; ++i) {
        seq->addObject(x);
        if (caps.empty() || caps.back() != seq->capacity()) caps.push_back(seq->capacity());
    }
    EXPECT_EQ(caps, (std::vector<int>{10, 21, 32}));

    // initWithCapacity alone has growth step 0: growth makes index + 1 slots.
    auto* tight = (new LArray<Probe>)->initWithCapacity(2);
    tight->setObjectAt(x, 4);
    EXPECT_EQ(tight->capacity(), 5);
    tight->release();
    x->release();
}

TEST_F(ObjectModel, ArrayUnsetRemoveAndReplace) {
    int deaths = 0;
    Probe* a = Probe::make(&deaths);
    Probe* b = Probe::make(&deaths);
    Probe* c = Probe::make(&deaths);
    Probe* objs[] = {a, b, c};
    auto* arr = LArray<Probe>::arrayWithObjectscount(objs, 3);
    a->release();
    b->release();
    c->release();
    ASSERT_EQ(deaths, 0);

    arr->removeObjectAtIndex(0);
    EXPECT_EQ(deaths, 1);  // a released
    EXPECT_EQ(arr->lastIndex(), 1);
    EXPECT_EQ(arr->objectAtIndex(0), b);
    EXPECT_EQ(arr->objectAtIndex(1), c);

    // Storing the object a slot already holds keeps it alive.
    arr->setObjectAt(b, 0);
    arr->replaceObjectAtIndexWithObject(0, b);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(b->retainCount(), 1);

    arr->unsetAll();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(arr->count(), 2);
    EXPECT_EQ(arr->objectAtIndex(0), nullptr);
    EXPECT_EQ(arr->firstFreeIndex(), 0);
}

TEST_F(ObjectModel, AutoreleaseOnRemoveKeepsObjectsUntilDrain) {
    int deaths = 0;
    auto* arr = LArray<Probe>::create();
    ASSERT_NE(arr, nullptr);
    arr->retain();
    arr->setAutoreleaseOnRemove(true);
    Probe* a = Probe::make(&deaths);
    Probe* b = Probe::make(&deaths);
    arr->addObject(a);
    arr->addObject(b);
    a->release();
    b->release();
    LAutoReleasePool::instance()->clearPool(true);  // drop the array's own pending entry
    arr->removeObjectAtIndex(0);
    arr->replaceObjectAtIndexWithObject(0, nullptr);
    EXPECT_EQ(deaths, 0);
    LAutoReleasePool::instance()->clearPool(true);
    EXPECT_EQ(deaths, 2);
    arr->release();
}

TEST_F(ObjectModel, SharedHandle) {
    int deaths = 0;
    Probe* p = Probe::make(&deaths);
    {
        utility::shared<Probe> h;
        h = p;
        p->release();  // the handle now holds the only reference
        h = h.get();   // self-assignment keeps it alive
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(p->retainCount(), 1);
        utility::shared<Probe> moved(std::move(h));
        EXPECT_FALSE(h);
        EXPECT_EQ(p->retainCount(), 1);
        utility::shared<Probe> copy = moved;
        EXPECT_EQ(p->retainCount(), 2);
    }
    EXPECT_EQ(deaths, 1);
}

TEST_F(ObjectModel, AdoptTakesOverTheNewObjectsOneReference) {
    int deaths = 0;
    Probe* first = Probe::make(&deaths);
    Probe* second = Probe::make(&deaths);
    {
        utility::shared<Probe> h;
        h.adopt(first);  // no second reference: the handle is the only owner
        EXPECT_EQ(first->retainCount(), 1);
        h.adopt(second);  // the object held before is let go
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(h.get(), second);
        EXPECT_EQ(second->retainCount(), 1);
        // Adopting the object already held, with the extra reference its
        // caller hands over, leaves the handle its one reference.
        second->retain();
        h.adopt(second);
        EXPECT_EQ(second->retainCount(), 1);
        EXPECT_EQ(deaths, 1);
        h.adopt(nullptr);
        EXPECT_FALSE(h);
        EXPECT_EQ(deaths, 2);
        Probe* third = Probe::make(&deaths);
        h.adopt(third);
    }
    EXPECT_EQ(deaths, 3);  // the handle's end releases the last one
}

TEST_F(ObjectModel, DrainReleasesObjectsAutoreleasedDuringDrain) {
    int deaths = 0;
    auto* pool = LAutoReleasePool::instance();
    pool->clearPool(true);
    Chain* tail = new Chain;
    tail->deaths = &deaths;
    Chain* mid = new Chain;
    mid->deaths = &deaths;
    mid->next = tail;
    Chain* head = new Chain;
    head->deaths = &deaths;
    head->next = mid;
    head->autorelease();
    pool->clearPool(true);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(pool->pendingCount(), 0u);

    // clearPool(false) forgets without releasing.
    Probe* p = Probe::make(&deaths);
    p->autorelease();
    p->autorelease();
    pool->clearPool(false);
    EXPECT_EQ(pool->pendingCount(), 0u);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(p->retainCount(), 1);
    p->release();
}

TEST_F(ObjectModel, EachThreadHasItsOwnList) {
    int deaths = 0;
    auto* pool = LAutoReleasePool::instance();
    Probe* mainObj = Probe::make(&deaths);
    mainObj->autorelease();
    Probe* kept = Probe::make(&deaths);
    std::thread t([&] {
        EXPECT_EQ(pool->pendingCount(), 0u);  // the main thread's entry is not here
        Probe* w = Probe::make(&deaths);
        w->autorelease();
        pool->clearPool(true);
        EXPECT_EQ(deaths, 1);
        // Autoreleased on a thread that never drains: never released.
        kept->autorelease();
    });
    t.join();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->retainCount(), 1);
    EXPECT_EQ(pool->pendingCount(), 1u);
    pool->clearPool(true);
    EXPECT_EQ(deaths, 2);
    kept->release();
    EXPECT_EQ(deaths, 3);
}

}  // namespace
