#include "ios/LObject.h"

#include "sys/Thread.h"

namespace {

// Each thread's head cell lives in a thread-specific slot. When a thread
// exits its cell and any pending nodes are freed without releasing their
// objects (an object autoreleased on a thread that never drains is never
// released).
struct ThreadCell {
    LAutoReleasePool::Node* head = nullptr;
    ~ThreadCell() {
        while (head) {
            LAutoReleasePool::Node* n = head;
            head = n->next;
            delete n;
        }
    }
};

thread_local ThreadCell* t_cell = nullptr;

struct CellOwner {
    ~CellOwner() {
        // The process's main thread ending means the process exits: its
        // pending objects are released, as the pool's own destruction would.
        // Any other thread only frees its cell.
        if (t_cell && LSys::isProcessMainThread()) {
            LAutoReleasePool::instance()->clearPool(true);
        }
        delete t_cell;
        t_cell = nullptr;
    }
};
thread_local CellOwner t_owner;

ThreadCell* cell() {
    if (!t_cell) {
        (void)&t_owner;  // make sure the owner exists for this thread
        t_cell = new ThreadCell;
    }
    return t_cell;
}

}  // namespace

LAutoReleasePool* LAutoReleasePool::instance() {
    static LAutoReleasePool pool;
    return &pool;
}

LAutoReleasePool::~LAutoReleasePool() {
    // At process exit the exiting thread's list is drained with releasing.
    if (t_cell) clearPool(true);
}

LObject* LAutoReleasePool::addToAutorelease(LObject* object) {
    ThreadCell* c = cell();
    c->head = new Node{object, c->head};
    return object;
}

void LAutoReleasePool::clearPool(bool release) {
    ThreadCell* c = cell();
    // Objects autoreleased while draining (by a dealloc) land at the head
    // and are drained by this same loop.
    while (c->head) {
        Node* n = c->head;
        c->head = n->next;
        LObject* o = n->object;
        delete n;
        if (release && o) o->release();
    }
}

LAutoReleasePool::Node** LAutoReleasePool::getRootNodePtr() { return &cell()->head; }

size_t LAutoReleasePool::pendingCount() {
    size_t n = 0;
    for (Node* p = cell()->head; p; p = p->next) ++n;
    return n;
}
