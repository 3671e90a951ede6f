#pragma once
// A resource manager whose resources are set by the test: getResource and
// getString answer from maps. Being initialised last, it is the current
// manager while it lives.
#include <map>

#include "resources/ResourceMgr.h"
#include "ios/LString.h"

namespace lftest {

class FakeResourceMgr : public ResourceMgr {
public:
    static FakeResourceMgr* make() {
        FakeResourceMgr* m = new FakeResourceMgr;
        if (!m->init()) {
            m->release();
            return nullptr;
        }
        return m;
    }
    LObject* getResource(int id) override {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second;
    }
    // As while the loader thread holds the lock: nothing is told loaded.
    bool loaderBusy = false;
    bool hasResourceWithoutWaiting(int id) override { return !loaderBusy && objects.count(id) != 0; }
    LString* getString(int id) override {
        auto it = strings.find(id);
        return it == strings.end() ? nullptr : LString::createWithUtf8(it->second);
    }
    std::map<int, LObject*> objects;  // not retained
    std::map<int, const char*> strings;
};

}  // namespace lftest
