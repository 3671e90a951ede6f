// Timelines and key frames: easing, tracks, loops with carried overshoot,
// ping-pong turns, action key frames and the order in which delegates hear.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "visual/BaseElement.h"
#include "visual/Timeline.h"

namespace {

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override { element = BaseElement::create(); element->retain(); }
    void TearDown() override {
        element->release();
        LAutoReleasePool::instance()->clearPool(true);
    }
    // A position track from (0, 0) to (100, 0) over one second.
    Timeline* linearTimeline(int loopType = TIMELINE_NO_LOOP, int loops = -1) {
        Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(4);
        t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
        t->addKeyFrame(KeyFrame::makePosition(1, 100, 0));
        t->setTimelineLoopType(TimeLineLoopType(loopType));
        t->setLoopsLeft(loops);
        return t;
    }
    BaseElement* element = nullptr;
};

struct Recorder : TimelineDelegate {
    void timelinereachedKeyFramewithIndex(Timeline* t, KeyFrame* k, int index) override {
        (void)t;
        events.push_back("kf" + std::to_string(int(k->trackType)) + ":" + std::to_string(index));
    }
    void timelineFinished(Timeline*) override { events.push_back("finished"); }
    int count(const std::string& e) const {
        int n = 0;
        for (auto& s : events) n += (s == e);
        return n;
    }
    std::vector<std::string> events;
};

// An element that records the action codes it performs.
struct ActionLog : BaseElement {
    static ActionLog* make() {
        ActionLog* e = LAlloc<ActionLog>();
        e->init();
        return LAutorelease(e);
    }
    bool handleAction(ActionData* d) override {
        codes.push_back(d->code);
        return BaseElement::handleAction(d);
    }
    int count(int code) const {
        int n = 0;
        for (int c : codes) n += (c == code);
        return n;
    }
    std::vector<int> codes;
};

TEST(Easing, TransitionTable) {
    struct Case {
        float elapsed, left;
        unsigned char transition;
        float want;
    } cases[] = {
        {0.25f, 0.75f, FRAME_TRANSITION_LINEAR, 0.25f},
        {0.25f, 0.75f, FRAME_TRANSITION_JUMP, 1.0f},
        {0.5f, 0.5f, FRAME_TRANSITION_EASE_IN, 0.25f},
        {0.5f, 0.5f, FRAME_TRANSITION_EASE_OUT, 0.75f},
        {0.25f, 0.75f, FRAME_TRANSITION_EASE_IN_OUT, 0.125f},
        {0.75f, 0.25f, FRAME_TRANSITION_EASE_IN_OUT, 0.875f},
        {0.25f, 0.75f, FRAME_TRANSITION_EASE_OUT_IN, 0.375f},
        {0.75f, 0.25f, FRAME_TRANSITION_EASE_OUT_IN, 0.625f},
        {0.9f, 0.1f, FRAME_TRANSITION_HOLD, 0.0f},
        {0.3f, 0.7f, 9, 0.3f},                             // unknown: linear
        {1.5f, -0.5f, FRAME_TRANSITION_LINEAR, 1.0f},       // overshoot: left counts as 0
        {0.0f, 0.0f, FRAME_TRANSITION_LINEAR, 1.0f},        // no duration: finished, not NaN
        {0.0f, 0.0f, FRAME_TRANSITION_EASE_IN_OUT, 1.0f},
        {0.0f, -0.2f, FRAME_TRANSITION_EASE_OUT, 1.0f},
    };
    for (const Case& c : cases) {
        float got = calculatePercentTime(c.elapsed, c.left, c.transition);
        EXPECT_FALSE(std::isnan(got));
        EXPECT_NEAR(got, c.want, 1e-6) << "elapsed " << c.elapsed << " left " << c.left << " transition "
                                       << int(c.transition);
    }
}

TEST_F(TimelineTest, LinearTrackMovesByQuartersAndReportsKeyFrameOnce) {
    Recorder rec;
    Timeline* t = linearTimeline();
    t->setDelegate(&rec);
    element->addAndPlayTimeline(t);
    const float want[] = {25, 50, 75, 100};
    for (float w : want) {
        element->update(0.25f);
        EXPECT_FLOAT_EQ(element->x, w);
    }
    EXPECT_EQ(rec.events, (std::vector<std::string>{"kf0:1", "finished"}));
    EXPECT_TRUE(t->isStopped());
    // The stopped timeline left the current list during that update.
    EXPECT_EQ(element->getCurrentTimelinesCount(), 0);
}

TEST_F(TimelineTest, FrameStepMovesInWholeSteps) {
    Timeline* t = linearTimeline();
    t->setFrameStep(0.3f);
    element->addAndPlayTimeline(t);
    element->update(0.25f);
    EXPECT_FLOAT_EQ(element->x, 0);
    element->update(0.25f);
    EXPECT_NEAR(element->x, 30, 1e-4);
}

TEST_F(TimelineTest, TransitionsOfTheArrivingKeyFrame) {
    struct Case {
        unsigned char transition;
        float afterQuarter;  // x after 0.25 of a 1 s step from 0 to 100
        float beforeEnd;     // x after 0.75
    } cases[] = {
        {FRAME_TRANSITION_LINEAR, 25, 75},
        {FRAME_TRANSITION_JUMP, 100, 100},  // end value in the step's first update
        {FRAME_TRANSITION_EASE_IN_OUT, 12.5f, 87.5f},
        {FRAME_TRANSITION_EASE_OUT_IN, 37.5f, 62.5f},
        {FRAME_TRANSITION_HOLD, 0, 0},  // start value until the step ends
    };
    for (const Case& c : cases) {
        BaseElement* e = BaseElement::create();
        Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
        t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
        t->addKeyFrame(KeyFrame::makePosition(1, 100, 0, c.transition));
        e->addAndPlayTimeline(t);
        e->update(0.25f);
        EXPECT_NEAR(e->x, c.afterQuarter, 1e-4) << int(c.transition);
        e->update(0.5f);
        EXPECT_NEAR(e->x, c.beforeEnd, 1e-4) << int(c.transition);
        e->update(0.25f);
        EXPECT_FLOAT_EQ(e->x, 100) << int(c.transition);
    }
}

TEST_F(TimelineTest, ReplayLoopsFinishOnTheRightUpdateWithCarriedOvershoot) {
    struct Case {
        int loops;
        float dt;
        int finishUpdate;  // 0: never within the run
        int updates;
    } cases[] = {
        {2, 0.6f, 4, 10},   // 2.4 s played: the 0.2 s overshoot of round one is carried
        {1, 0.6f, 2, 10},
        {3, 0.5f, 6, 12},   // exact multiples
        {2, 0.25f, 8, 12},
        {-1, 0.6f, 0, 40},  // endless
    };
    for (const Case& c : cases) {
        Recorder rec;
        BaseElement* e = BaseElement::create();
        Timeline* t = linearTimeline(TIMELINE_REPLAY, c.loops);
        t->setDelegate(&rec);
        e->addAndPlayTimeline(t);
        int finishedAt = 0;
        for (int i = 1; i <= c.updates; ++i) {
            e->update(c.dt);
            if (!finishedAt && rec.count("finished")) finishedAt = i;
        }
        EXPECT_EQ(finishedAt, c.finishUpdate) << "loops " << c.loops << " dt " << c.dt;
        EXPECT_LE(rec.count("finished"), 1);
        EXPECT_EQ(t->isStopped(), c.finishUpdate != 0);
    }
    // The overshoot positions the second round: after 1.2 s the round-two
    // time is 0.2, after 1.8 s it is 0.8.
    Timeline* t = linearTimeline(TIMELINE_REPLAY, 2);
    element->addAndPlayTimeline(t);
    element->update(0.6f);
    EXPECT_NEAR(element->x, 60, 1e-3);
    element->update(0.6f);
    EXPECT_NEAR(t->getTime(), 0.2f, 1e-5);
    element->update(0.6f);
    EXPECT_NEAR(element->x, 80, 1e-3);
}

TEST_F(TimelineTest, PingPongTurnsAndStopsBackAtTheStart) {
    Recorder rec;
    Timeline* t = linearTimeline(TIMELINE_PING_PONG, 1);
    t->setDelegate(&rec);
    element->addAndPlayTimeline(t);
    const float want[] = {25, 50, 75, 100, 75, 50, 25, 0};
    for (int i = 0; i < 8; ++i) {
        element->update(0.25f);
        EXPECT_NEAR(element->x, want[i], 1e-4) << "update " << i + 1;
        if (i < 7) {
            EXPECT_EQ(rec.count("finished"), 0);
        }
    }
    EXPECT_EQ(rec.events, (std::vector<std::string>{"kf0:1", "kf0:0", "finished"}));
    EXPECT_TRUE(t->isStopped());

    // Endless ping-pong keeps bouncing; the overshoot at the turn is carried.
    BaseElement* e = BaseElement::create();
    Timeline* endless = linearTimeline(TIMELINE_PING_PONG, -1);
    e->addAndPlayTimeline(endless);
    const float steps[] = {0.7f, 0.6f, 0.6f, 0.6f};
    // 0.7; 1.3 ends the forward run (the time turns to 0.7, the carried
    // overshoot shows in the next update); 0.1 backwards; -0.5 ends the
    // backward run and the time turns to 0.5.
    const float xs[] = {70, 100, 10, 0};
    for (int i = 0; i < 4; ++i) {
        e->update(steps[i]);
        EXPECT_NEAR(e->x, xs[i], 1e-3) << "step " << i;
    }
    EXPECT_TRUE(endless->isPlaying());
    EXPECT_FALSE(endless->reverse);
    EXPECT_NEAR(endless->getTime(), 0.5f, 1e-5);
}

TEST_F(TimelineTest, LongFrameCrossesSeveralKeyFramesInOrder) {
    Recorder rec;
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(4);
    for (int i = 0; i < 4; ++i) t->addKeyFrame(KeyFrame::makePosition(i == 0 ? 0 : 1, 10.0f * i, 0));
    t->setDelegate(&rec);
    element->addAndPlayTimeline(t);
    element->update(2.5f);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"kf0:1", "kf0:2"}));
    EXPECT_NEAR(element->x, 25, 1e-4);
}

TEST_F(TimelineTest, DelegatesHearKeyFramesInTrackOrderThenFinishThenCompletion) {
    std::vector<std::string> order;
    struct OrderedDelegate : TimelineDelegate {
        std::vector<std::string>* out;
        void timelinereachedKeyFramewithIndex(Timeline*, KeyFrame* k, int i) override {
            out->push_back("kf" + std::to_string(int(k->trackType)) + ":" + std::to_string(i));
        }
        void timelineFinished(Timeline*) override { out->push_back("finished"); }
    } d;
    d.out = &order;
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(4);
    t->addKeyFrame(KeyFrame::makeColor(0, RGBAColor{1, 1, 1, 1}));
    t->addKeyFrame(KeyFrame::makeColor(0.5f, RGBAColor{1, 1, 1, 0}));
    t->addKeyFrame(KeyFrame::makeScale(0, 1, 1));
    t->addKeyFrame(KeyFrame::makeScale(0.5f, 2, 2));
    t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
    t->addKeyFrame(KeyFrame::makePosition(0.5f, 5, 5));
    t->setDelegate(&d);
    t->setCompletionCallback([&](Timeline*) { order.push_back("completion"); });
    element->addAndPlayTimeline(t);
    element->update(0.5f);
    EXPECT_EQ(order, (std::vector<std::string>{"kf0:1", "kf1:1", "kf3:1", "finished", "completion"}));
    EXPECT_FLOAT_EQ(element->color.a, 0);
    EXPECT_FLOAT_EQ(element->scaleX, 2);
}

TEST_F(TimelineTest, ActionKeyFramesFireOncePerPass) {
    ActionLog* e = ActionLog::make();
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(4);
    t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
    t->addKeyFrame(KeyFrame::makePosition(1, 100, 0));
    KeyFrame k;
    makeSingleAction(&k, e, AC_D, 0, 0, 0);  // the first key frame must not act at the start
    t->addKeyFrame(k);
    makeSingleAction(&k, e, AC_SV, 0, 1, 0.5f);
    t->addKeyFrame(k);
    t->setTimelineLoopType(TIMELINE_REPLAY);
    t->setLoopsLeft(3);
    e->addAndPlayTimeline(t);
    EXPECT_EQ(e->count(AC_SV), 0);
    std::vector<int> firedAt;
    for (int i = 1; i <= 12; ++i) {
        int before = e->count(AC_SV);
        e->update(0.3f);
        if (e->count(AC_SV) != before) firedAt.push_back(i);
        EXPECT_LE(e->count(AC_SV) - before, 1) << "update " << i;
    }
    // 0.6, then round two starts at 0.2 (carried) and passes 0.5 at 0.5 (update 5),
    // round three starts at 0.1 and passes 0.5 at 0.7 (update 9).
    EXPECT_EQ(firedAt, (std::vector<int>{2, 5, 9}));
    EXPECT_TRUE(t->isStopped());
}

TEST_F(TimelineTest, PlayResumesPausedAndRestartsPlaying) {
    Timeline* t = linearTimeline();
    int id = element->addAndPlayTimeline(t);
    element->update(0.5f);
    element->pauseTimeline(id);
    element->update(0.25f);
    EXPECT_FLOAT_EQ(element->x, 50);
    EXPECT_FALSE(element->isTimelineAtIndexPlaying(id));
    element->playTimeline(id);  // resumes
    element->update(0.25f);
    EXPECT_FLOAT_EQ(element->x, 75);
    element->playTimeline(id);  // restarts, re-applying the first key frame
    EXPECT_FLOAT_EQ(element->x, 0);
    element->update(0.25f);
    EXPECT_FLOAT_EQ(element->x, 25);
    EXPECT_EQ(element->getCurrentTimelinesCount(), 1);
}

TEST_F(TimelineTest, JumpOnStoppedTimelinePausesWithoutMoving) {
    Timeline* t = linearTimeline();
    element->addTimeline(t);
    element->x = 42;
    t->jumpToTrackKeyFrame(TRACK_POSITION, 1);
    EXPECT_TRUE(t->isPaused());
    EXPECT_FLOAT_EQ(element->x, 42);
    EXPECT_FLOAT_EQ(t->getTime(), 0);
    // A playing timeline jumps: forwards to the key frame's time.
    Timeline* p = linearTimeline();
    BaseElement* e = BaseElement::create();
    e->addAndPlayTimeline(p);
    p->jumpToTrackKeyFrame(TRACK_POSITION, 1);
    EXPECT_FLOAT_EQ(p->getTime(), 1);
    EXPECT_FLOAT_EQ(e->x, 100);
    // A key frame index past the track's end counts as its last one.
    Timeline* q = linearTimeline();
    BaseElement* f = BaseElement::create();
    f->addAndPlayTimeline(q);
    q->jumpToTrackKeyFrame(TRACK_POSITION, 99);
    EXPECT_FLOAT_EQ(q->getTime(), 1);
}

TEST_F(TimelineTest, TrackWindowBetweenTwoUpdatesNeverActivates) {
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makePosition(0.2f, 10, 0));
    t->addKeyFrame(KeyFrame::makePosition(0.1f, 20, 0));
    Timeline* longer = t;
    longer->addKeyFrame(KeyFrame::makeRotation(0, 0));
    longer->addKeyFrame(KeyFrame::makeRotation(1, 90));
    element->addAndPlayTimeline(t);
    EXPECT_FLOAT_EQ(element->x, 10);  // the reset applies the first key frame at once
    element->update(0.5f);
    element->update(0.5f);
    EXPECT_FLOAT_EQ(element->x, 10);
    EXPECT_FLOAT_EQ(element->rotation, 90);
}

TEST_F(TimelineTest, ZeroLengthStepsEndAtTheirValueWithoutNaN) {
    // A zero-length position step beside a longer track, first updated with
    // a time step of 0 (the first frame after launch): 0 / 0 must not reach
    // the property.
    struct Case {
        unsigned char transition;
    } cases[] = {{FRAME_TRANSITION_LINEAR}, {FRAME_TRANSITION_EASE_IN_OUT}, {FRAME_TRANSITION_EASE_OUT_IN}};
    for (const Case& c : cases) {
        BaseElement* e = BaseElement::create();
        Recorder rec;
        Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
        t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
        t->addKeyFrame(KeyFrame::makePosition(0, 100, 50, c.transition));
        t->addKeyFrame(KeyFrame::makeRotation(0, 0));
        t->addKeyFrame(KeyFrame::makeRotation(1, 90));
        t->setDelegate(&rec);
        e->addAndPlayTimeline(t);
        e->update(0);
        EXPECT_FALSE(std::isnan(e->x));
        EXPECT_FLOAT_EQ(e->x, 100);
        EXPECT_FLOAT_EQ(e->y, 50);
        EXPECT_EQ(rec.count("kf0:1"), 1);
        e->update(1);
        EXPECT_EQ(rec.count("finished"), 1);
    }
}

TEST_F(TimelineTest, ActionPlayingItsOwnTimelineFromTheFirstKeyFrameDoesNotRecurse) {
    ActionLog* e = ActionLog::make();
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    KeyFrame k;
    makeSingleAction(&k, e, AC_PLT, 0, 0, 0);  // plays timeline 0: itself
    t->addKeyFrame(k);
    makeSingleAction(&k, e, AC_SV, 0, 0, 1);
    t->addKeyFrame(k);
    int id = e->addAndPlayTimeline(t);
    ASSERT_EQ(id, 0);
    EXPECT_TRUE(e->isTimelineAtIndexPlaying(0));
    EXPECT_GE(e->count(AC_PLT), 1);
    e->update(1.0f);
    EXPECT_EQ(e->count(AC_SV), 1);
    EXPECT_FALSE(e->visible);
}

TEST_F(TimelineTest, ActionAtTheLastKeyFrameRestartsItsTimeline) {
    ActionLog* e = ActionLog::make();
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
    t->addKeyFrame(KeyFrame::makePosition(1, 100, 0));
    KeyFrame k;
    makeSingleAction(&k, e, AC_D, 0, 0, 0);
    t->addKeyFrame(k);
    makeSingleAction(&k, e, AC_PLT, 0, 0, 1);
    t->addKeyFrame(k);
    e->addAndPlayTimeline(t);
    for (int i = 0; i < 3; ++i) {
        e->update(0.5f);
        e->update(0.5f);
    }
    EXPECT_EQ(e->count(AC_PLT), 3);
    EXPECT_TRUE(t->isPlaying());
    e->update(0.25f);
    EXPECT_FLOAT_EQ(e->x, 25);
}

TEST_F(TimelineTest, CallbackAndTargetTracks) {
    std::vector<float> steps, ends;
    float a = 0, b = 0;
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(4);
    t->addKeyFrame(KeyFrame::makeCallback(0, nullptr, nullptr, 10));
    t->addKeyFrame(KeyFrame::makeCallback(
        1, [&](float v) { steps.push_back(v); }, [&](float n) { ends.push_back(n); }, 4));
    t->addKeyFrame(KeyFrame::makeTargets(0, &a, 0, &b, 10));
    t->addKeyFrame(KeyFrame::makeTargets(1, &a, 8, nullptr, 0));
    element->addAndPlayTimeline(t);
    element->update(0.5f);
    element->update(0.5f);
    // The second value is an increment on the first key frame's value.
    EXPECT_EQ(steps, (std::vector<float>{12, 14}));
    EXPECT_EQ(ends, (std::vector<float>{1}));
    EXPECT_FLOAT_EQ(a, 8);
    EXPECT_FLOAT_EQ(b, 10);  // a null target is skipped
}

TEST_F(TimelineTest, CloneRetargetsActionsAndCopiesCallbacks) {
    ActionLog* src = ActionLog::make();
    ActionLog* dst = ActionLog::make();
    int calls = 0;
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    KeyFrame k;
    makeSingleAction(&k, src, AC_D, 0, 0, 0);
    t->addKeyFrame(k);
    makeSingleAction(&k, src, AC_SU, 0, 0, 0.5f);
    t->addKeyFrame(k);
    t->addKeyFrame(KeyFrame::makeCallback(0, nullptr, nullptr, 0));
    t->addKeyFrame(KeyFrame::makeCallback(0.5f, nullptr, [&](float) { ++calls; }, 1));
    t->setTimelineLoopType(TIMELINE_PING_PONG);
    Timeline* copy = t->clone(dst, false);
    EXPECT_EQ(copy->loopType, TIMELINE_PING_PONG);
    EXPECT_TRUE(copy->isStopped());
    ActionData* original = t->getTrack(TRACK_ACTION)->keyFrameAt(1)->value.actions->objectAtIndex(0)->data.get();
    ActionData* copied = copy->getTrack(TRACK_ACTION)->keyFrameAt(1)->value.actions->objectAtIndex(0)->data.get();
    EXPECT_NE(original, copied);
    Timeline* shared = t->clone(dst, true);
    EXPECT_EQ(shared->getTrack(TRACK_ACTION)->keyFrameAt(1)->value.actions->objectAtIndex(0)->data, original);
    copy->setTimelineLoopType(TIMELINE_NO_LOOP);
    dst->addAndPlayTimeline(copy);
    dst->update(0.5f);
    EXPECT_EQ(dst->count(AC_SU), 1);
    EXPECT_FALSE(dst->updateable);
    EXPECT_EQ(src->count(AC_SU), 0);
    EXPECT_EQ(calls, 1);
}

// A callback may replace its own key frame and grow its track (moving the
// key frames) while it runs, and a key frame copied out of a track keeps
// its callbacks after the track is gone.
TEST_F(TimelineTest, CallbacksLiveAsLongAsAKeyFrameHoldsThem) {
    std::vector<std::string> seen;
    const std::string name(40, 'x');  // long enough to live on the heap
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makeCallback(0, nullptr, nullptr, 0));
    t->addKeyFrame(KeyFrame::makeCallback(
        1,
        [t, name, &seen](float) {
            t->setKeyFrameAt(KeyFrame::makeCallback(1, nullptr, nullptr, 0), 1);
            for (int i = 0; i < 8; ++i) t->addKeyFrame(KeyFrame::makeCallback(1, nullptr, nullptr, 0));
            seen.push_back(name);
        },
        nullptr, 1));
    element->addAndPlayTimeline(t);
    element->update(0.5f);
    element->update(0.25f);
    EXPECT_EQ(seen, std::vector<std::string>{name});
    EXPECT_EQ(t->getTrack(TRACK_CALLBACK)->getKeyFramesCount(), 10);

    int ends = 0;
    Timeline* owner = LAlloc<Timeline>();
    owner->initWithMaxKeyFramesOnTrack(1);
    owner->addKeyFrame(KeyFrame::makeCallback(0, nullptr, [&ends](float n) { ends += int(n); }, 0));
    KeyFrame kept = *owner->getTrack(TRACK_CALLBACK)->keyFrameAt(0);
    owner->release();
    ASSERT_TRUE(kept.end);
    (*kept.end)(2);
    EXPECT_EQ(ends, 2);
}

TEST_F(TimelineTest, SingleKeyFrameTrackAppliesItsValueAndStaysInactive) {
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(2);
    t->addKeyFrame(KeyFrame::makeRotation(0.5f, 45));
    t->addKeyFrame(KeyFrame::makePosition(0, 0, 0));
    t->addKeyFrame(KeyFrame::makePosition(1, 10, 0));
    element->addAndPlayTimeline(t);
    element->rotation = 0;
    element->update(0.25f);
    EXPECT_FLOAT_EQ(element->rotation, 0);
    element->update(0.25f);
    EXPECT_FLOAT_EQ(element->rotation, 45);
    EXPECT_FALSE(t->getTrack(TRACK_ROTATION)->active);
}

}  // namespace

// Every track type through what differs between them: the element (or the
// targets, or the callback) takes a key frame, reads it back, a step from one
// key frame to the next starts from what the element holds, and the property
// part-way through the step is start + p x (end - start). Expected values are
// worked out by hand from the key frames of each row.
TEST_F(TimelineTest, EachTrackTypeTakesReadsAndMovesItsProperty) {
    float a = 1, b = 2;
    float lastStep = -1;
    ActionLog* log = ActionLog::make();
    KeyFrame actFrom, actTo;
    makeSingleAction(&actFrom, log, AC_SV, 0, 1, 0);
    makeSingleAction(&actTo, log, AC_SV, 0, 1, 1);
    auto step = [&lastStep](float v) { lastStep = v; };

    // In each row the track takes `from`; then takes `to` and what was read
    // back after `from`; then runs a step from `from` to `to` to p = 0.25;
    // then takes `to`, turns relative over `start` and takes `from`.
    struct Case {
        const char* name;
        KeyFrame from, to, start;
        std::function<std::vector<float>()> observe;
        std::vector<float> afterFrom, restored, atQuarter, relativeFrom;
    };
    BaseElement* e = element;
    const std::vector<Case> cases = {
        {"position", KeyFrame::makePosition(0, 10, -4), KeyFrame::makePosition(1, 30, 8),
         KeyFrame::makePosition(0, 1, 2), [e] { return std::vector<float>{e->x, e->y}; },
         {10, -4}, {10, -4}, {15, -1}, {11, -2}},
        {"scale", KeyFrame::makeScale(0, 1, 2), KeyFrame::makeScale(1, 3, 0), KeyFrame::makeScale(0, 0.5f, 0.5f),
         [e] { return std::vector<float>{e->scaleX, e->scaleY}; }, {1, 2}, {1, 2}, {1.5f, 1.5f}, {1.5f, 2.5f}},
        {"rotation", KeyFrame::makeRotation(0, 30), KeyFrame::makeRotation(1, -60), KeyFrame::makeRotation(0, 5),
         [e] { return std::vector<float>{e->rotation}; }, {30}, {30}, {7.5f}, {35}},
        {"colour", KeyFrame::makeColor(0, RGBAColor{0.2f, 0.4f, 0.6f, 1}),
         KeyFrame::makeColor(1, RGBAColor{1, 0, 0.6f, 0.5f}), KeyFrame::makeColor(0, RGBAColor{0.1f, 0.1f, 0, -0.5f}),
         [e] { return std::vector<float>{e->color.r, e->color.g, e->color.b, e->color.a}; },
         {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}, {0.4f, 0.3f, 0.6f, 0.875f}, {0.3f, 0.5f, 0.6f, 0.5f}},
        // A relative skew writes nothing: the element keeps `to`.
        {"skew", KeyFrame::makeSkew(0, 0, 10), KeyFrame::makeSkew(1, 20, -10), KeyFrame::makeSkew(0, 3, 3),
         [e] { return std::vector<float>{e->skewX, e->skewY}; }, {0, 10}, {0, 10}, {5, 5}, {20, -10}},
        // The second target of `to` is null: it keeps its value during the
        // step. Relative targets are not written either.
        {"targets", KeyFrame::makeTargets(0, &a, 4, &b, 6), KeyFrame::makeTargets(1, &a, 8, nullptr, 0),
         KeyFrame::makeTargets(0, &a, 1, &b, 1), [&a, &b] { return std::vector<float>{a, b}; }, {4, 6}, {4, 6},
         {5, 6}, {8, 6}},
        // Every take of an action key frame runs its action once more (the
        // step's start takes `from` too); nothing runs between key frames.
        {"action", actFrom, actTo, actFrom, [log] { return std::vector<float>{float(log->count(AC_SV))}; }, {1},
         {3}, {4}, {6}},
        // Taking a callback key frame calls nothing; the step callback of
        // `to` gets from's value plus p x to's value.
        {"callback", KeyFrame::makeCallback(0, step, nullptr, 10), KeyFrame::makeCallback(1, step, nullptr, 4),
         KeyFrame::makeCallback(0, step, nullptr, 0), [&lastStep] { return std::vector<float>{lastStep}; }, {-1},
         {-1}, {11}, {11}},
    };
    ASSERT_EQ(cases.size(), size_t(TRACKS_COUNT));

    auto expectNear = [](const std::vector<float>& got, const std::vector<float>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " channel " << i;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(4);
        t->addKeyFrame(c.from);
        t->addKeyFrame(c.to);
        element->addTimeline(t);
        Track* track = t->getTrack(TrackType(c.from.trackType));
        ASSERT_NE(track, nullptr);

        track->setElementFromKeyFrame(c.from);
        expectNear(c.observe(), c.afterFrom, "after taking from");

        KeyFrame read = c.from;
        track->setKeyFrameFromElement(&read);
        track->setElementFromKeyFrame(c.to);
        track->setElementFromKeyFrame(read);
        expectNear(c.observe(), c.restored, "restored from what was read");

        track->initKeyFrameStepFromTowithTime(c.from, c.to, 1);
        track->setElementAtProgress(c.to, 0.25f);
        expectNear(c.observe(), c.atQuarter, "a quarter into the step");

        track->setElementFromKeyFrame(c.to);
        track->relative = true;
        track->startKeyFrame = c.start;
        track->setElementFromKeyFrame(c.from);
        expectNear(c.observe(), c.relativeFrom, "relative");
    }
}
