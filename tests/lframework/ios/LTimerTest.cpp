/*
 * Drives LTimer through an injected clock. Each fixture test schedules timers whose callback
 * onFire counts calls on a Probe, moves clock_ forward in microseconds, and calls
 * LTimer::fireTimers to run whatever is due. Probe also records a visit order and its own
 * deallocation, so a test can see when a timer lets go of its context. A test ends each timer
 * either with invalidate or with release of its last reference, never both. TearDown checks that
 * no timer is left on the list. The last test reads the real clock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ios/LTimer.h"

namespace {

// Context object that counts its callbacks, may run an action inside the
// callback, and reports its deallocation.
class Probe : public LObject {
public:
    int calls;
    bool* deallocated;
    std::vector<int>* order;
    int tag;
    std::function<void()> action;

    // Sets the flag before chaining to LObject::dealloc, so the test's bool turns true at the
    // moment the last reference to the context goes.
    void dealloc() override {
        if (deallocated) *deallocated = true;
        LObject::dealloc();
    }
};

// ctx is the context object that was passed to LTimer::schedule, cast back to Probe. The action
// runs after the count and order are recorded, so a callback that invalidates timers still counts
// as one call.
void onFire(LObject* ctx) {
    Probe* p = static_cast<Probe*>(ctx);
    ++p->calls;
    if (p->order) p->order->push_back(p->tag);
    if (p->action) p->action();
}

class LTimerTest : public ::testing::Test {
protected:
    // Fake time in microseconds, read by LTimer through the lambda installed in SetUp. A delay of
    // 1.0 s becomes 1000000 units of it, as the interval check in the first test shows.
    uint64_t clock_ = 1000000;
    void SetUp() override {
        // The lambda captures this, so TearDown must remove it before the fixture object is
        // destroyed.
        LTimer::setClockForTesting([this] { return clock_; });
    }
    void TearDown() override {
        LTimer::setClockForTesting(nullptr);
        EXPECT_EQ(LTimer::scheduledCount(), 0u) << "a test left a timer on the list";
    }
    // Returns a Probe with one reference owned by the caller. The test releases it, or hands that
    // reference over to a timer by releasing right after scheduling.
    Probe* probe(bool* deallocated = nullptr, std::vector<int>* order = nullptr, int tag = 0) {
        Probe* p = new Probe;
        p->deallocated = deallocated;
        p->order = order;
        p->tag = tag;
        return p;
    }
};

TEST_F(LTimerTest, OneShotFiresOnceAndKeepsItsContextUntilDeallocated) {
    bool gone = false;
    Probe* ctx = probe(&gone);
    LTimer* t = LTimer::schedule(onFire, ctx, 1.0, false);
    ctx->release();  // the timer holds the only reference now
    // The scheduled list adds no count of its own: the single reference belongs to the caller, who
    // must release it once it is done with the timer.
    EXPECT_EQ(t->retainCount(), 1);
    EXPECT_EQ(t->interval(), 1000000u);
    // The fire time is the clock at scheduling plus the interval: 1000000 + 1000000 = 2000000.
    EXPECT_EQ(t->fireTime(), clock_ + 1000000u);

    // One microsecond short of the fire time nothing runs. The next step lands exactly on it and
    // fires, so a timer is due once the clock equals its fire time.
    clock_ += 999999;
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 0);
    clock_ += 1;
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 1);
    EXPECT_FALSE(t->isScheduled());
    clock_ += 5000000;
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 1);

    EXPECT_FALSE(gone) << "context released before the timer was deallocated";
    t->release();
    EXPECT_TRUE(gone);
}

TEST_F(LTimerTest, RepeatingTimerKeepsItsCadenceWhenSlightlyLate) {
    Probe* ctx = probe();
    const uint64_t start = clock_;
    LTimer* t = LTimer::schedule(onFire, ctx, 0.5, true);
    clock_ = start + 600000;  // 0.1 s late
    // Due at start+500000 and run at start+600000. The next fire time is start+500000+500000 =
    // start+1000000, not the run time plus one interval.
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 1);
    EXPECT_EQ(t->fireTime(), start + 1000000u) << "next fire one interval after the previous fire time";
    clock_ = start + 999999;
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 1);
    clock_ = start + 1000000;
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 2);
    EXPECT_TRUE(t->isScheduled());
    t->invalidate();
    ctx->release();
}

TEST_F(LTimerTest, RepeatingTimerThreeIntervalsLateFiresOnceAndRestartsFromNow) {
    Probe* ctx = probe();
    const uint64_t start = clock_;
    LTimer* t = LTimer::schedule(onFire, ctx, 1.0, true);
    clock_ = start + 3500000;  // due at +1 s, +2 s and +3 s
    // The lateness here is more than one interval. The timer runs once and its fire time becomes
    // the current clock, start+3500000, so it is due again on the very next pass.
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 1) << "a late timer must not catch up";
    EXPECT_EQ(t->fireTime(), clock_) << "rescheduled from the current time";

    const uint64_t restart = clock_;
    clock_ += 16000;  // next frame: the fire time has come
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 2);
    // After the immediate re-run, counting resumes from restart, the rescheduled fire time, and
    // not from restart+16000 when the pass actually ran.
    EXPECT_EQ(t->fireTime(), restart + 1000000u);
    clock_ = restart + 999999;
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 2);
    clock_ = restart + 1000000;
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 3);
    t->release();
    ctx->release();
}

TEST_F(LTimerTest, TimerInvalidatedInItsOwnCallbackIsFreedAfterItAndTheWalkGoesOn) {
    std::vector<int> order;
    bool selfGone = false, otherGone = false;
    Probe* other = probe(&otherGone, &order, 2);
    LTimer* older = LTimer::schedule(onFire, other, 0.1, true);
    Probe* self = probe(&selfGone, &order, 1);
    LTimer* newer = LTimer::schedule(onFire, self, 0.1, true);
    // From here on each timer holds the only reference to its context, so a context's death shows
    // when its timer is freed.
    self->release();
    other->release();

    bool aliveDuringCallback = false;
    self->action = [&] {
        newer->invalidate();
        // The entry is only marked: the context the callback runs with
        // must still be there.
        aliveDuringCallback = !selfGone;
    };
    clock_ += 100000;
    LTimer::fireTimers();
    EXPECT_TRUE(aliveDuringCallback);
    EXPECT_TRUE(selfGone) << "context released once the callback returned";
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "newest first, and the walk continues";
    // Only older is still on the list; newer was taken off after its callback returned.
    EXPECT_EQ(LTimer::scheduledCount(), 1u);

    clock_ += 100000;
    LTimer::fireTimers();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
    EXPECT_FALSE(otherGone);
    // No release follows, so invalidate outside a callback gives up the caller's reference: the
    // timer goes, and its context with it.
    older->invalidate();
    EXPECT_TRUE(otherGone);
}

TEST_F(LTimerTest, LastReleaseInsideItsOwnCallbackActsAsInvalidate) {
    bool gone = false;
    Probe* ctx = probe(&gone);
    LTimer* t = LTimer::schedule(onFire, ctx, 0, true);
    t->retain();  // count 2: the second release inside the callback ends it
    ctx->action = [&] {
        // The first release drops the count to 1. The second ends the timer while its own callback
        // is still running, yet the context survives until the callback returns.
        t->release();
        t->release();
    };
    ctx->release();
    LTimer::fireTimers();
    EXPECT_TRUE(gone);
    EXPECT_EQ(LTimer::scheduledCount(), 0u);
}

TEST_F(LTimerTest, TimerInvalidatedByAnotherCallbackIsNotFiredInThatPass) {
    std::vector<int> order;
    bool bGone = false, cGone = false;
    Probe* c = probe(&cGone, &order, 3);
    LTimer* tc = LTimer::schedule(onFire, c, 0.2, false);
    Probe* b = probe(&bGone, &order, 2);
    LTimer* tb = LTimer::schedule(onFire, b, 0.2, false);
    Probe* a = probe(nullptr, &order, 1);
    LTimer* ta = LTimer::schedule(onFire, a, 0.2, false);
    b->release();
    c->release();

    // a is visited first; it takes b (next in the walk) and c (after it)
    // off the list.
    a->action = [&] {
        tb->invalidate();
        EXPECT_TRUE(bGone) << "outside its own callback the context goes at once";
        tc->invalidate();
    };
    clock_ += 200000;
    LTimer::fireTimers();
    // Entries invalidated earlier in the same pass are skipped, not fired, although the walk had
    // not yet reached them.
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_TRUE(cGone);
    ta->release();
    a->release();
}

TEST_F(LTimerTest, OlderTimerInvalidatingAnAlreadyFiredNewerOne) {
    std::vector<int> order;
    Probe* b = probe(nullptr, &order, 2);
    LTimer* tb = LTimer::schedule(onFire, b, 0, true);
    Probe* a = probe(nullptr, &order, 1);
    LTimer* ta = LTimer::schedule(onFire, a, 0, true);
    // a was scheduled later, so in each pass it runs before b. In the first pass b invalidates a
    // after a has already fired, so the second pass runs b alone.
    b->action = [&] {
        if (ta) ta->invalidate();
        // Clearing ta keeps the second pass from invalidating a timer that is already gone.
        ta = nullptr;
    };
    LTimer::fireTimers();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    LTimer::fireTimers();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
    tb->invalidate();
    a->release();
    b->release();
}

TEST_F(LTimerTest, TimerScheduledFromACallbackWaitsForTheNextPass) {
    Probe* outer = probe();
    Probe* inner = probe();
    LTimer* late = nullptr;
    outer->action = [&] {
        // Delay 0 makes inner due at once, yet it does not run in the pass that added it.
        if (!late) late = LTimer::schedule(onFire, inner, 0, false);
        LTimer::fireTimers();  // re-entrant call: ignored
    };
    LTimer* t = LTimer::schedule(onFire, outer, 0, false);
    LTimer::fireTimers();
    EXPECT_EQ(outer->calls, 1);
    EXPECT_EQ(inner->calls, 0);
    LTimer::fireTimers();
    EXPECT_EQ(inner->calls, 1);
    // Both timers are one-shot and have fired, so release only drops the caller's reference.
    t->release();
    late->release();
    outer->release();
    inner->release();
}

TEST_F(LTimerTest, ClockIs64BitMicroseconds) {
    // Past 2^32 microseconds (about 72 minutes) nothing wraps.
    clock_ = (uint64_t(1) << 32) - 100;
    Probe* ctx = probe();
    LTimer* t = LTimer::schedule(onFire, ctx, 1.0, false);
    // (2^32 - 100) + 1000000 = 4295967196, past the 32-bit range, and stored exactly.
    EXPECT_EQ(t->fireTime(), (uint64_t(1) << 32) - 100 + 1000000);
    clock_ += 500000;
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 0);
    clock_ += 500000;
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 1);
    t->release();
    ctx->release();
}

TEST_F(LTimerTest, OddDelaysAreBounded) {
    Probe* ctx = probe();
    // A negative delay is clamped to an interval of 0. A delay of 1e30 s saturates the fire time
    // at UINT64_MAX instead of overflowing.
    LTimer* neg = LTimer::schedule(onFire, ctx, -5.0, false);
    EXPECT_EQ(neg->interval(), 0u);
    LTimer* huge = LTimer::schedule(onFire, ctx, 1e30, false);
    EXPECT_EQ(huge->fireTime(), UINT64_MAX);
    // Only neg is due, because the clock (1000000) is below UINT64_MAX. huge stays scheduled until
    // its release below ends it.
    LTimer::fireTimers();
    EXPECT_EQ(ctx->calls, 1);
    neg->release();
    huge->release();
    ctx->release();
}

// Without a fixture no clock is injected. The test checks only that a second reading never goes
// backwards and that the first is positive.
TEST(LTimerClock, MonotonicClockAdvances) {
    uint64_t a = LTimer::now();
    uint64_t b = LTimer::now();
    EXPECT_GE(b, a);
    EXPECT_GT(a, 0u);
}

}  // namespace
