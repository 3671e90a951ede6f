/*
 * Keeps every scheduled timer as an Entry in a process-wide doubly linked list, with the newest at
 * g_root. schedule pushes an entry timed in microseconds from now(), which a test clock can
 * replace. Each fireTimers call walks from newest to oldest and runs the callbacks that are due.
 * It then re-arms repeating entries and unlinks one-shot ones, which stay allocated until their
 * timer's dealloc. invalidate and dealloc destroy the entry. If the entry's callback is running,
 * they instead mark it, and fireTimers destroys it once the callback returns.
 */
#include "ios/LTimer.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace {

// The process-wide list: root is the newest entry, tail the oldest.
LTimer::Entry* g_root = nullptr;
LTimer::Entry* g_tail = nullptr;

// While fireTimers walks the list, the entry it visits next. Unlinking
// that entry moves the cursor on, so a callback may invalidate any timer.
LTimer::Entry* g_cursor = nullptr;
bool g_inFire = false;

std::function<uint64_t()>& clockOverride() {
    static std::function<uint64_t()> f;
    return f;
}

void pushNewest(LTimer::Entry* e) {
    e->older = g_root;
    e->newer = nullptr;
    if (g_root) g_root->newer = e;
    g_root = e;
    if (!g_tail) g_tail = e;
    e->inList = true;
}

void unlink(LTimer::Entry* e) {
    if (!e->inList) return;
    if (g_cursor == e) g_cursor = e->older;
    if (e->newer)
        e->newer->older = e->older;
    else
        g_root = e->older;
    if (e->older)
        e->older->newer = e->newer;
    else
        g_tail = e->newer;
    e->older = e->newer = nullptr;
    e->inList = false;
}

void destroyEntry(LTimer::Entry* e) {
    unlink(e);
    delete e;
}

uint64_t secondsToMicros(double seconds) {
    if (!(seconds > 0)) return 0;  // negative and NaN
    double us = seconds * 1000000.0;
    // Values at or above the largest double below 2^64 saturate, so the cast below stays in range.
    if (us >= 18446744073709549568.0) return UINT64_MAX;
    return uint64_t(us);
}

// A huge interval pins fireTime at UINT64_MAX instead of wrapping into the past and firing at
// once.
uint64_t saturatingAdd(uint64_t a, uint64_t b) { return (UINT64_MAX - a < b) ? UINT64_MAX : a + b; }

}  // namespace

uint64_t LTimer::now() {
    auto& f = clockOverride();
    if (f) return f();
    auto d = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

void LTimer::setClockForTesting(std::function<uint64_t()> clock) { clockOverride() = std::move(clock); }

LTimer* LTimer::schedule(Callback callback, LObject* context, double seconds, bool repeat) {
    LTimer* t = new LTimer;
    Entry* e = new Entry{};
    e->interval = secondsToMicros(seconds);
    // For 0.5 s scheduled at time 1,000,000, the interval is 500,000 and fireTime is 1,500,000.
    e->fireTime = saturatingAdd(now(), e->interval);
    e->repeat = repeat;
    e->callback = callback;
    e->context = context;
    pushNewest(e);
    t->entry_ = e;
    return t;
}

void LTimer::fireTimers() {
    // A callback that calls fireTimers again returns here at once.
    if (g_inFire) return;
    g_inFire = true;
    const uint64_t t = now();
    g_cursor = g_root;
    while (g_cursor) {
        Entry* e = g_cursor;
        // The cursor advances before the callback runs. Entries scheduled during this pass go in
        // at the root, behind the cursor, so they are not visited until the next call.
        g_cursor = e->older;
        if (e->fireTime > t) continue;
        e->firing = true;
        if (e->callback) e->callback(e->context.get());
        e->firing = false;
        if (e->releaseAfterFiring) {
            // Its timer was deallocated during the callback.
            destroyEntry(e);
        } else if (e->repeat) {
            uint64_t next = saturatingAdd(e->fireTime, e->interval);
            // A late repeating timer does not fire in bursts: with interval 100, fireTime 1000 and
            // t 1350, next is 1100, so fireTime becomes 1350.
            e->fireTime = next < t ? t : next;
        } else {
            // Only unlinked. The timer still points at the entry, and dealloc deletes it later;
            // unlink is a no-op on an entry already out of the list.
            unlink(e);
        }
    }
    g_cursor = nullptr;
    g_inFire = false;
}

void LTimer::invalidate() { dealloc(); }

void LTimer::dealloc() {
    Entry* e = entry_;
    entry_ = nullptr;
    if (e) {
        // fireTimers still uses e after the callback returns, so deleting it is deferred.
        if (e->firing) {
            e->repeat = false;
            e->releaseAfterFiring = true;
        } else {
            destroyEntry(e);
        }
    }
    LObject::dealloc();
}

size_t LTimer::scheduledCount() {
    size_t n = 0;
    // Fired one-shot entries are no longer linked, so they are not counted.
    for (Entry* e = g_root; e; e = e->older) ++n;
    return n;
}
