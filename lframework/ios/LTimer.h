#pragma once
// LTimer: a callback timer. A timer calls a plain function with a context
// object once or repeatedly after a delay. All timers sit on one
// process-wide list that the main loop fires once per frame
// (LTimer::fireTimers), so callbacks run on the main thread between frames.
//
// Time is read from a 64-bit monotonic clock in microseconds, which tests
// may replace. Timers are used from the main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "ios/LObject.h"

class LTimer : public LObject {
public:
    using Callback = void (*)(LObject*);

    // One scheduled callback. Owned by its timer, except while the timer is
    // invalidated from inside this entry's own callback: then the firing
    // loop frees it once the callback has returned.
    struct Entry {
        uint64_t fireTime;  // microseconds of the timer clock
        uint64_t interval;  // microseconds
        bool repeat;
        bool inList;
        bool firing;
        bool releaseAfterFiring;
        Callback callback;
        utility::shared<LObject> context;
        Entry* older;      // next older entry of the list
        Entry* newer;      // next newer entry of the list
    };

    const char* className() const override { return "LTimer"; }

    // A new timer (count 1, owned by the caller, not autoreleased) that
    // calls callback(context) after the given seconds, then every as many
    // seconds when repeat is set. The context is retained until the timer
    // is deallocated. Negative or NaN delays count as 0.
    static LTimer* schedule(Callback callback, LObject* context, double seconds, bool repeat);

    // Reads the clock once and calls every due timer, newest first. A
    // repeating timer is then due again one interval after its previous
    // fire time, or at once when that is already past (a late timer fires
    // once and does not catch up); a one-shot timer leaves the list and
    // stays with its timer object. Timers scheduled from a callback wait
    // for the next call; a timer invalidated from a callback is not called
    // afterwards. A call made from inside a callback does nothing.
    static void fireTimers();

    // Deallocates the timer at once, whatever its count: the entry leaves
    // the list, its context is released and the entry freed. From inside
    // the timer's own callback the entry is only marked, and is removed,
    // its context released and freed when the callback returns. The caller
    // must drop its pointer afterwards.
    void invalidate();
    void dealloc() override;

    // Inspection (tests, diagnostics).
    bool isScheduled() const { return entry_ && entry_->inList; }
    uint64_t fireTime() const { return entry_ ? entry_->fireTime : 0; }
    uint64_t interval() const { return entry_ ? entry_->interval : 0; }
    bool repeats() const { return entry_ && entry_->repeat; }
    LObject* context() const { return entry_ ? entry_->context.get() : nullptr; }
    // Number of entries on the process-wide list.
    static size_t scheduledCount();

    // The timer clock: microseconds of a monotonic clock.
    static uint64_t now();
    // Replaces the clock (tests); an empty function restores the
    // monotonic clock.
    static void setClockForTesting(std::function<uint64_t()> clock);

private:
    Entry* entry_;
};
