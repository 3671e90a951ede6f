/*
 * Implements key-frame timelines. Factory functions build key frames tagged with a track type, and
 * a Timeline keeps up to one Track per type, created when the first key frame of that type
 * arrives. A table of function pointers (TrackKind), indexed by track type, supplies how each type
 * writes, reads, takes a delta, interpolates, updates and clones. updateTimeline moves the
 * timeline's time, runs each present track's update from that table, then handles the end of the
 * length for the loop type. A step is set up by writing the from key frame, reading the element
 * back as startKeyFrame and taking the delta to the target. Each update then writes start plus
 * eased progress times delta, and the overshoot past a key frame is carried into the next step.
 */
#include "visual/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "visual/BaseElement.h"

namespace {

// Tolerance for end checks: a time within 1e-6 of the goal counts as reached, so float rounding in
// summed dt values cannot skip an end by a hair.
constexpr double kEpsilon = 1e-6;

// The constructor has already zeroed the value union; only the shared fields are set here, and
// each maker fills the union member its type reads.
KeyFrame blankKeyFrame(float time, uint8_t type, uint8_t transition) {
    KeyFrame k;
    k.time = time;
    k.trackType = type;
    k.transition = transition;
    return k;
}

using Retained = LRetainScope;

}  // namespace

// ---------------------------------------------------------------- KeyFrame

KeyFrame KeyFrame::makePosition(float time, float x, float y, uint8_t transition) {
    KeyFrame k = blankKeyFrame(time, TRACK_POSITION, transition);
    k.value.pos = {x, y};
    return k;
}

// Scale and skew reuse the pos pair of the union, like position.
KeyFrame KeyFrame::makeScale(float time, float x, float y, uint8_t transition) {
    KeyFrame k = blankKeyFrame(time, TRACK_SCALE, transition);
    k.value.pos = {x, y};
    return k;
}

KeyFrame KeyFrame::makeRotation(float time, float degrees, uint8_t transition) {
    KeyFrame k = blankKeyFrame(time, TRACK_ROTATION, transition);
    k.value.rotation = degrees;
    return k;
}

KeyFrame KeyFrame::makeColor(float time, RGBAColor c, uint8_t transition) {
    KeyFrame k = blankKeyFrame(time, TRACK_COLOR, transition);
    k.value.color = c;
    return k;
}

KeyFrame KeyFrame::makeSkew(float time, float sx, float sy, uint8_t transition) {
    KeyFrame k = blankKeyFrame(time, TRACK_SKEW, transition);
    k.value.pos = {sx, sy};
    return k;
}

// The braces follow the field order of Targets (both pointers, then both values), not the
// parameter order.
KeyFrame KeyFrame::makeTargets(float time, float* target1, float value1, float* target2, float value2,
                               uint8_t transition) {
    KeyFrame k = blankKeyFrame(time, TRACK_TARGETS, transition);
    k.value.targets = {target1, target2, value1, value2};
    return k;
}

// Each non-empty callback is wrapped once in a shared_ptr to const, so copies of the key frame
// call the same function object; an empty callback leaves its pointer null. runs starts at 0 and
// counts arrivals at this key frame.
KeyFrame KeyFrame::makeCallback(float time, KeyFrameCallback step, KeyFrameCallback end, float value,
                                uint8_t transition) {
    KeyFrame k = blankKeyFrame(time, TRACK_CALLBACK, transition);
    if (step) k.step = std::make_shared<const KeyFrameCallback>(std::move(step));
    if (end) k.end = std::make_shared<const KeyFrameCallback>(std::move(end));
    k.value.callback.value = value;
    k.value.callback.runs = 0;
    return k;
}

// Holds only the raw list pointer; once the key frame is stored through Track::setKeyFrameAt, the
// list is also added to the track's actionLists.
KeyFrame KeyFrame::makeActions(float time, LArray<Action>* actions) {
    KeyFrame k = blankKeyFrame(time, TRACK_ACTION, FRAME_TRANSITION_LINEAR);
    k.value.actions = actions;
    return k;
}

// With a null out nothing is built. Otherwise a fresh list holding the single action from
// createAction is wrapped by makeActions.
void makeExtendedAction(KeyFrame* out, BaseElement* target, BaseAction code, float a, float b, float c, float d,
                        float time) {
    if (!out) return;
    LArray<Action>* list = LArray<Action>::create();
    list->addObject(createAction(target, code, a, b, c, d));
    *out = KeyFrame::makeActions(time, list);
}

// The two unused action arguments are passed as 0.
void makeSingleAction(KeyFrame* out, BaseElement* target, BaseAction code, float a, float b, float time) {
    makeExtendedAction(out, target, code, a, b, 0, 0, time);
}

// ---------------------------------------------------------------- easing

float calculatePercentTime(float elapsed, float left, unsigned char transition) {
    // Negative left (an overshoot) is clamped to 0, so an overrun step gives p = 1. Example:
    // elapsed 1.2 and left -0.2 give total 1.2 and p 1; elapsed 0.3 and left 0.7 give p 0.3.
    float total = elapsed + std::max(0.0f, left);
    // A step without duration is over as soon as it is looked at; dividing
    // would give NaN (0 / 0) and poison the property.
    float p = total > 0.0f ? elapsed / total : 1.0f;
    float r;
    switch (transition) {
        // The property lands on the target at the first update of the step, whatever p is.
        case FRAME_TRANSITION_JUMP:
            r = 1.0f;
            break;
        case FRAME_TRANSITION_EASE_IN:
            // Example: p 0.3 gives 0.09.
            r = p * p;
            break;
        case FRAME_TRANSITION_EASE_OUT:
            // Example: p 0.5 gives 1 - 0.25 = 0.75.
            r = 1.0f - (p - 1.0f) * (p - 1.0f);
            break;
        // Ease in over the first half, ease out over the second. Example: p 0.25 gives q 0.5 and
        // 0.125; p 0.75 gives q 1.5 and 1 - 0.25 / 2 = 0.875.
        case FRAME_TRANSITION_EASE_IN_OUT: {
            float q = 2.0f * p;
            r = q < 1.0f ? q * q / 2.0f : 1.0f - (q - 2.0f) * (q - 2.0f) / 2.0f;
            break;
        }
        // Fast, then slow, then fast again. Example: p 0.25 gives (1 - 0.25) / 2 = 0.375; p 0.75
        // gives (0.25 + 1) / 2 = 0.625.
        case FRAME_TRANSITION_EASE_OUT_IN: {
            float q = 2.0f * p;
            r = q < 1.0f ? (1.0f - (q - 1.0f) * (q - 1.0f)) / 2.0f : ((q - 1.0f) * (q - 1.0f) + 1.0f) / 2.0f;
            break;
        }
        // The property stays at the step's start until the step ends, when the reached key frame
        // is written.
        case FRAME_TRANSITION_HOLD:
            r = 0.0f;
            break;
        // Linear, which also covers any unlisted transition value.
        default:
            r = p;
            break;
    }
    return std::min(1.0f, r);
}

// ---------------------------------------------------------------- track kinds

namespace {

// Null when the track has no timeline or the timeline has no element; the property kinds return
// early on null, and the other kinds ignore the element.
BaseElement* elementOf(const Track& t) { return t.timeline ? t.timeline->element : nullptr; }

// What one track type does, written once: how a key frame's value is written
// into the element (apply), read back from it (read), how the delta of a step
// towards a key frame is taken (delta), and where the property stands at
// eased progress p of the running step (interpolate). The element is null
// when the timeline belongs to no element.
struct TrackKind {
    // Must equal the row's index in kTrackKinds; rowsInTypeOrder checks this at compile time.
    TrackType type;
    void (*apply)(Track& t, BaseElement* e, const KeyFrame& k);
    void (*read)(Track& t, BaseElement* e, KeyFrame& k);
    void (*delta)(Track& t, BaseElement* e, const KeyFrame& to);
    void (*interpolate)(Track& t, BaseElement* e, const KeyFrame& to, float p);
    // Advances the track: steps between key frames, or fires at key frames.
    void (*update)(Track* t, float dt);
    // Called when a step arrives at key frame k, after the delegate heard
    // of it; null when nothing more happens.
    void (*reached)(KeyFrame& k);
    // Makes a cloned key frame's value its own; null for plain values.
    void (*cloneValue)(KeyFrame& k, BaseElement* target, bool shareActionData);
};

// No-op entries, so dispatch can call read, delta and interpolate without null checks; only
// reached and cloneValue are checked for null.
void readNothing(Track&, BaseElement*, KeyFrame&) {}
void noDelta(Track&, BaseElement*, const KeyFrame&) {}
void noInterpolation(Track&, BaseElement*, const KeyFrame&, float) {}

// Channel 0 is x and any other index is y. It returns a reference, so the same accessor serves
// both reading and writing.
template <class V>
auto& pairChannel(V& v, int i) {
    return i == 0 ? v.pos.x : v.pos.y;
}

// Channels 0, 1 and 2 are r, g and b; any other index is a.
template <class C>
auto& colorChannel(C& c, int i) {
    return i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a;
}

// Element properties, as float channels of the element and of a key frame
// value. A relative track adds the start key frame's values to what it
// writes; a property whose relative form means nothing writes nothing.
struct PositionProperty {
    // The loops in PropertyTrack run over this many float channels.
    static constexpr int channels = 2;
    static constexpr bool relativeAdds = true;
    // Two views of the same channel: this overload reaches the element's field, and the template
    // reaches the matching field of a KeyFrame::Value, const or not. PropertyTrack copies between
    // them one channel at a time.
    static float& of(BaseElement& e, int i) { return i == 0 ? e.x : e.y; }
    template <class V>
    static auto& of(V& v, int i) { return pairChannel(v, i); }
};

struct ScaleProperty {
    static constexpr int channels = 2;
    static constexpr bool relativeAdds = true;
    static float& of(BaseElement& e, int i) { return i == 0 ? e.scaleX : e.scaleY; }
    template <class V>
    static auto& of(V& v, int i) { return pairChannel(v, i); }
};

struct RotationProperty {
    static constexpr int channels = 1;
    static constexpr bool relativeAdds = true;
    // A single channel, so the index is ignored.
    static float& of(BaseElement& e, int) { return e.rotation; }
    template <class V>
    static auto& of(V& v, int) { return v.rotation; }
};

struct ColorProperty {
    static constexpr int channels = 4;
    static constexpr bool relativeAdds = true;
    static float& of(BaseElement& e, int i) { return colorChannel(e.color, i); }
    template <class V>
    static auto& of(V& v, int i) { return colorChannel(v.color, i); }
};

struct SkewProperty {
    static constexpr int channels = 2;
    // With false, apply returns early on a relative skew track; interpolate does not check this
    // flag.
    static constexpr bool relativeAdds = false;
    static float& of(BaseElement& e, int i) { return i == 0 ? e.skewX : e.skewY; }
    template <class V>
    static auto& of(V& v, int i) { return pairChannel(v, i); }
};

// A track that moves one element property, channel by channel.
template <class P>
struct PropertyTrack {
    // Relative example: startKeyFrame position (10, 20) and key frame (5, 0) write (15, 20).
    // startKeyFrame holds what the element read when the current step was set up.
    static void apply(Track& t, BaseElement* e, const KeyFrame& k) {
        if (!e || (t.relative && !P::relativeAdds)) return;
        for (int i = 0; i < P::channels; ++i)
            P::of(*e, i) = t.relative ? P::of(k.value, i) + P::of(t.startKeyFrame.value, i) : P::of(k.value, i);
    }
    // Copies the element's channels into k; without an element k is left as it was.
    static void read(Track&, BaseElement* e, KeyFrame& k) {
        if (!e) return;
        for (int i = 0; i < P::channels; ++i) P::of(k.value, i) = P::of(*e, i);
    }
    // The delta is measured from the element's current value, not from the previous key frame.
    // Example: element x 10 and target x 30 give delta 20, and p 0.5 then writes 20.
    static void delta(Track& t, BaseElement* e, const KeyFrame& to) {
        if (!e) return;
        for (int i = 0; i < P::channels; ++i) P::of(t.delta.value, i) = P::of(to.value, i) - P::of(*e, i);
    }
    // The target is already folded into t.delta, so the key frame argument is not needed.
    static void interpolate(Track& t, BaseElement* e, const KeyFrame&, float p) {
        if (!e) return;
        for (int i = 0; i < P::channels; ++i)
            P::of(*e, i) = P::of(t.startKeyFrame.value, i) + p * P::of(t.delta.value, i);
    }
    // These values are plain floats, so no arrival hook and no clone step are needed.
    static constexpr TrackKind kind(TrackType type) {
        return {type, apply, read, delta, interpolate, updateTrack, nullptr, nullptr};
    }
};

// Two float targets named by the key frames themselves; a null target is
// skipped. A step starts from the targets' values when it begins.
struct TargetsTrack {
    // The pointers are copied into startKeyFrame because the step setup next calls read on
    // startKeyFrame, which dereferences exactly these pointers. A relative track writes nothing.
    static void apply(Track& t, BaseElement*, const KeyFrame& k) {
        if (t.relative) return;
        const KeyFrame::Targets& v = k.value.targets;
        t.startKeyFrame.value.targets.target1 = v.target1;
        t.startKeyFrame.value.targets.target2 = v.target2;
        if (v.target1) *v.target1 = v.value1;
        if (v.target2) *v.target2 = v.value2;
    }
    // A null target reads as 0.
    static void read(Track&, BaseElement*, KeyFrame& k) {
        KeyFrame::Targets& v = k.value.targets;
        v.value1 = v.target1 ? *v.target1 : 0;
        v.value2 = v.target2 ? *v.target2 : 0;
    }
    // The start values are taken from the targets named by `to`, which may differ from those of
    // the key frame left. Example: *target1 at 2 and value1 10 give a delta of 8, and p 0.25 then
    // writes 4.
    static void delta(Track& t, BaseElement*, const KeyFrame& to) {
        const KeyFrame::Targets& v = to.value.targets;
        t.targetStart1 = v.target1 ? *v.target1 : 0;
        t.targetStart2 = v.target2 ? *v.target2 : 0;
        t.delta.value.targets = {v.target1, v.target2, v.value1 - t.targetStart1, v.value2 - t.targetStart2};
    }
    // Writes through the delta's pointers, which are those of the key frame moved to.
    static void interpolate(Track& t, BaseElement*, const KeyFrame&, float p) {
        const KeyFrame::Targets& d = t.delta.value.targets;
        if (d.target1) *d.target1 = t.targetStart1 + p * d.value1;
        if (d.target2) *d.target2 = t.targetStart2 + p * d.value2;
    }
};

// Actions run when their key frame is taken; nothing moves between them.
struct ActionTrack {
    // A null list does nothing. The non-null actions run in list order, and count() is read again
    // on each pass.
    static void apply(Track&, BaseElement*, const KeyFrame& k) {
        LArray<Action>* list = k.value.actions;
        if (!list) return;
        // An action may free the list's last other owner (a timeline
        // removed by an action); keep it alive while it runs.
        Retained keep(list);
        for (int i = 0; i < list->count(); ++i) {
            Action* a = list->objectAtIndex(i);
            if (a) a->perform();
        }
    }
    // The copy's actions are new ones acting on the copy's element.
    static void cloneValue(KeyFrame& k, BaseElement* target, bool shareActionData) {
        LArray<Action>* list = LArray<Action>::create();
        if (LArray<Action>* src = k.value.actions) {
            for (int j = 0; j < src->count(); ++j) {
                Action* a = src->objectAtIndex(j);
                if (a) list->addObject(createAction(target, a->data.get(), shareActionData));
            }
        }
        k.value.actions = list;
    }
};

// The per-step callback of the key frame moved to gets the value of the key
// frame moved from plus p times its own value (an increment, not a target).
struct CallbackTrack {
    // Stores the value of the key frame left as the base for interpolate; read is readNothing, so
    // the step setup does not overwrite it.
    static void apply(Track& t, BaseElement*, const KeyFrame& k) {
        t.startKeyFrame.value.callback.value = k.value.callback.value;
    }
    // Example: the key frame left has value 10, `to` has value 5, and p 0.4, so step receives 12.
    // An empty step function is skipped.
    static void interpolate(Track& t, BaseElement*, const KeyFrame& to, float p) {
        // The callback may add key frames and so move the block `to` lives
        // in; hold it and take the value before calling.
        if (std::shared_ptr<const KeyFrameCallback> step = to.step)
            if (*step) (*step)(t.startKeyFrame.value.callback.value + p * to.value.callback.value);
    }
    // The end callback gets the number of times the key frame was reached.
    static void reached(KeyFrame& k) {
        // Increments runs on the stored key frame itself (k refers into the track's block), so the
        // first arrival passes 1, the second 2.
        const int runs = ++k.value.callback.runs;
        // Held: the callback may add key frames and move the block k lives in.
        if (std::shared_ptr<const KeyFrameCallback> end = k.end)
            if (*end) (*end)(float(runs));
    }
    // The copy calls copies of the callbacks, with state of their own.
    static void cloneValue(KeyFrame& k, BaseElement*, bool) {
        if (k.step) k.step = std::make_shared<const KeyFrameCallback>(*k.step);
        if (k.end) k.end = std::make_shared<const KeyFrameCallback>(*k.end);
    }
};

// One row per track type, indexed by TrackType.
constexpr TrackKind kTrackKinds[] = {
    PropertyTrack<PositionProperty>::kind(TRACK_POSITION),
    PropertyTrack<ScaleProperty>::kind(TRACK_SCALE),
    PropertyTrack<RotationProperty>::kind(TRACK_ROTATION),
    PropertyTrack<ColorProperty>::kind(TRACK_COLOR),
    PropertyTrack<SkewProperty>::kind(TRACK_SKEW),
    {TRACK_TARGETS, TargetsTrack::apply, TargetsTrack::read, TargetsTrack::delta, TargetsTrack::interpolate,
     updateTrack, nullptr, nullptr},
    {TRACK_ACTION, ActionTrack::apply, readNothing, noDelta, noInterpolation, updateActionTrack, nullptr,
     ActionTrack::cloneValue},
    // The callback track keeps the value its apply copied.
    {TRACK_CALLBACK, CallbackTrack::apply, readNothing, noDelta, CallbackTrack::interpolate, updateTrack,
     CallbackTrack::reached, CallbackTrack::cloneValue},
};

// Row i must have type i, and there must be exactly TRACKS_COUNT rows, so that kTrackKinds[type]
// can be indexed directly. Reordering the rows fails the static_assert.
constexpr bool rowsInTypeOrder() {
    int i = 0;
    for (const TrackKind& k : kTrackKinds)
        if (k.type != i++) return false;
    return i == TRACKS_COUNT;
}
static_assert(rowsInTypeOrder(), "one track kind per TrackType, in type order");

// An out-of-range type gives null, and every dispatcher then does nothing.
const TrackKind* kindOf(uint8_t type) { return type < TRACKS_COUNT ? &kTrackKinds[type] : nullptr; }

}  // namespace

// ---------------------------------------------------------------- Track

Track* Track::initWithTimelineTypeandMaxKeyFrames(Timeline* owner, TrackType trackType, int cap) {
    // A capacity below 1 becomes 1. The count starts at 0 whatever the block size; setKeyFrameAt
    // reallocates on its own rule.
    if (cap < 1) cap = 1;
    type = trackType;
    active = false;
    relative = false;
    currentIndex = -1;
    keyFramesCount = 0;
    capacity = cap;
    timeline = owner;
    // On allocation failure null is returned, and Timeline::setKeyFrameAt then keeps no track for
    // this type.
    keyFrames.reset(new (std::nothrow) KeyFrame[size_t(cap)]);
    if (!keyFrames) return nullptr;
    // Only action tracks hold a list of their action lists, filled by setKeyFrameAt.
    if (type == TRACK_ACTION) {
        actionLists.adopt(new LArray<LArray<Action>>);
        if (!actionLists->init()) return nullptr;
    }
    return this;
}

// Frees the key frames and drops the action lists before the base class dealloc.
void Track::dealloc() {
    keyFrames.reset();
    actionLists = nullptr;
    LObject::dealloc();
}

// A negative index is ignored. Any index at or past the count allocates a new block of index + 1
// entries and moves the old ones over, so each append reallocates. Example: count 2 and index 4
// give a block of 5, with entries 2 and 3 default-built.
void Track::setKeyFrameAt(KeyFrame k, int index) {
    if (index < 0) return;
    if (index >= keyFramesCount) {
        // The block holds exactly count key frames afterwards.
        int64_t want = int64_t(index) + 1;
        // A request above 1 << 24 key frames, or a failed allocation, leaves the track unchanged.
        if (want > (1 << 24)) return;
        KeyFrame* grown = new (std::nothrow) KeyFrame[size_t(want)];
        if (!grown) return;
        std::move(keyFrames.get(), keyFrames.get() + keyFramesCount, grown);
        keyFrames.reset(grown);
        keyFramesCount = int(want);
    }
    // The stored key frame always takes the track's own type, whatever the caller set.
    k.trackType = type;
    keyFrames[index] = k;
    // Every stored list is appended; overwriting an index does not remove the earlier list.
    if (type == TRACK_ACTION && k.value.actions && actionLists) actionLists->addObject(k.value.actions);
}

// Empty tracks are left untouched. Example: times 0.5, 1 and 2 give start 0.5 and end 3.5.
void Track::resetTrack() {
    if (keyFramesCount <= 0) return;
    start = keyFrames[0].time;
    float sum = 0;
    for (int i = 0; i < keyFramesCount; ++i) sum += keyFrames[i].time;
    end = sum;
    // An overshoot left from the last step of the previous round belongs
    // to no step of the new one.
    carry = 0;
    // With one key frame, the step runs from it to itself with no time.
    setElementFromKeyFrame(keyFrames[0]);
    if (keyFramesCount >= 2)
        initKeyFrameStepFromTowithTime(keyFrames[0], keyFrames[1], keyFrames[1].time);
    else
        initKeyFrameStepFromTowithTime(keyFrames[0], keyFrames[0], 0);
}

// These four dispatchers forward to the table row for this track's type, passing the timeline's
// element, which may be null.
void Track::setElementFromKeyFrame(KeyFrame k) {
    if (const TrackKind* kind = kindOf(type)) kind->apply(*this, elementOf(*this), k);
}

void Track::setKeyFrameFromElement(KeyFrame* k) {
    if (!k) return;
    if (const TrackKind* kind = kindOf(type)) kind->read(*this, elementOf(*this), *k);
}

void Track::setKeyFrameDeltaWithKeyFrame(KeyFrame k) {
    delta.trackType = type;
    if (const TrackKind* kind = kindOf(type)) kind->delta(*this, elementOf(*this), k);
}

void Track::setElementAtProgress(const KeyFrame& to, float p) {
    if (const TrackKind* kind = kindOf(type)) kind->interpolate(*this, elementOf(*this), to, p);
}

// The order matters: writing from first puts its values on the element, read captures them as
// startKeyFrame, and delta then measures from them to `to`.
void Track::initKeyFrameStepFromTowithTime(KeyFrame from, KeyFrame to, float t) {
    timeLeft = t;
    timeElapsed = 0;
    setElementFromKeyFrame(from);
    setKeyFrameFromElement(&startKeyFrame);
    setKeyFrameDeltaWithKeyFrame(to);
    // A leftover overshoot is run at once as an update of the new step. carry is cleared first
    // because that update may finish this step too and set carry again. Example: an overshoot of
    // 0.05 starts the new step 0.05 in.
    if (carry > 0) {
        float c = carry;
        carry = 0;
        updateTrack(this, c);
    }
}

// Applying k performs its actions right away; t is the time until the next action key frame.
void Track::initActionKeyFrameandTime(KeyFrame k, float t) {
    timeLeft = t;
    setElementFromKeyFrame(k);
    if (carry > 0) {
        float c = carry;
        carry = 0;
        updateActionTrack(this, c);
    }
}

// ---------------------------------------------------------------- Timeline

Timeline* Timeline::createWithMaxKeyFramesOnTrack(int n) {
    // The returned timeline is autoreleased.
    Timeline* t = LAlloc<Timeline>();
    if (!t->initWithMaxKeyFramesOnTrack(n)) {
        t->release();
        return nullptr;
    }
    return LAutorelease(t);
}

// loopsLeft -1 never passes the > 0 checks in updateTimeline, so looping timelines run without a
// count. n becomes each new track's starting capacity.
Timeline* Timeline::initWithMaxKeyFramesOnTrack(int n) {
    state = STOPPED;
    loopType = TIMELINE_NO_LOOP;
    reverse = false;
    time = 0;
    loopsLeft = -1;
    frameStep = 0;
    maxKeyFrames = n;
    return this;
}

Timeline* Timeline::allocAndAutorelease() { return LAutorelease(LAlloc<Timeline>()); }

void Timeline::dealloc() {
    for (utility::shared<Track>& t : tracks) t = nullptr;
    LObject::dealloc();
}

// Appends after the track's last key frame, or at 0 when the track does not exist yet. An
// out-of-range type is ignored.
void Timeline::addKeyFrame(KeyFrame k) {
    if (k.trackType >= TRACKS_COUNT) return;
    Track* t = tracks[k.trackType].get();
    setKeyFrameAt(k, t ? t->keyFramesCount : 0);
}

// Creates the track lazily; if its init fails, the slot stays null and the key frame is dropped.
void Timeline::setKeyFrameAt(KeyFrame k, int index) {
    if (k.trackType >= TRACKS_COUNT) return;
    utility::shared<Track>& t = tracks[k.trackType];
    if (!t) {
        utility::shared<Track> made;
        made.adopt(LAlloc<Track>());
        if (made->initWithTimelineTypeandMaxKeyFrames(this, TrackType(k.trackType), maxKeyFrames)) t = made;
        if (!t) return;
    }
    t->setKeyFrameAt(k, index);
}

float Timeline::getLength() {
    float longest = 0;
    for (const utility::shared<Track>& t : tracks) {
        if (!t) continue;
        t->resetTrack();
        longest = std::max(longest, t->end);
    }
    return longest;
}

// Holding the timeline keeps it alive through the first update, whose actions may remove it from
// its element. A paused timeline keeps its time, direction and length.
void Timeline::playTimeline() {
    if (starting) return;
    starting = true;
    Retained keep(this);
    if (state != PAUSED) {
        time = 0;
        reverse = false;
        length = getLength();
    }
    state = PLAYING;
    // An update of 0 activates every track whose start is at the current time, so key frames at
    // time 0 take effect immediately.
    updateTimeline(this, 0);
    starting = false;
}

// Clearing active makes each track restart from its first step when the timeline time next falls
// within its range.
void Timeline::setStateToStopped() {
    state = STOPPED;
    for (const utility::shared<Track>& t : tracks)
        if (t) t->active = false;
}

void Timeline::stopTimeline() {
    // The element's stopTimeline is used only when the element both has an index for this timeline
    // and lists it among its current timelines.
    int id = element ? element->getTimelineIndex(this) : -1;
    if (id >= 0 && element->getCurrentTimelines()->indexOfObject(this) >= 0)
        element->stopTimeline(id);
    else
        setStateToStopped();
}

void Timeline::notifyOfCompletion() {
    // The delegate hears first, then the completion callback.
    if (delegate) delegate->timelineFinished(this);
    if (completion) {
        // The callback may replace itself.
        std::function<void(Timeline*)> cb = completion;
        cb(this);
    }
}

// The target time is the sum of the track's key frame times up to n, with n capped to the last.
// Example: times 0.5, 1 and 2 with n 1 give 1.5. A negative n or a missing track gives 0.
void Timeline::jumpToTrackKeyFrame(TrackType trackType, int n) {
    Retained keep(this);
    if (state == STOPPED) state = PAUSED;
    Track* t = getTrack(trackType);
    float s = 0;
    if (t && n >= 0) {
        int last = std::min(n, t->keyFramesCount - 1);
        for (int i = 0; i <= last; ++i) s += t->keyFrames[i].time;
    }
    // The timeline moves by the difference from its current time; updateTimeline acts only while
    // the state is PLAYING.
    updateTimeline(this, s - time);
}

// Copies frameStep, loopType, the key frames in order and each track's relative flag. The
// delegate, completion, loopsLeft and element are not copied.
Timeline* Timeline::clone(BaseElement* target, bool shareActionData) {
    Timeline* copy = createWithMaxKeyFramesOnTrack(maxKeyFrames);
    if (!copy) return nullptr;
    copy->frameStep = frameStep;
    copy->loopType = loopType;
    for (int ty = 0; ty < TRACKS_COUNT; ++ty) {
        Track* t = tracks[ty].get();
        if (!t) continue;
        for (int i = 0; i < t->keyFramesCount; ++i) {
            KeyFrame k = t->keyFrames[i];
            // Action and callback key frames get values of their own; the other types are copied
            // as they are.
            if (kTrackKinds[ty].cloneValue) kTrackKinds[ty].cloneValue(k, target, shareActionData);
            copy->addKeyFrame(k);
        }
        if (Track* made = copy->tracks[ty].get()) made->relative = t->relative;
    }
    return copy;
}

// ---------------------------------------------------------------- updates

void updateTimeline(Timeline* tl, float dt) {
    // Callers keep the timeline alive across the call (actions and delegates
    // may remove it from its element).
    if (!tl || tl->state != Timeline::PLAYING) return;
    // In reverse the time runs backwards by dt.
    if (tl->reverse)
        tl->time -= dt;
    else
        tl->time += dt;

    // Tracks update in type order, each through its table row.
    for (int ty = 0; ty < TRACKS_COUNT; ++ty) {
        Track* t = tl->tracks[ty].get();
        if (!t) continue;
        kTrackKinds[ty].update(t, dt);
    }

    const double eps = kEpsilon;
    switch (tl->loopType) {
        case TIMELINE_NO_LOOP:
            // Stops at the length, then notifies; stopping comes first so a completion handler
            // sees a stopped timeline.
            if (double(tl->time) >= double(tl->length) - eps) {
                tl->setStateToStopped();
                tl->notifyOfCompletion();
            }
            break;
        case TIMELINE_REPLAY:
            if (double(tl->time) >= double(tl->length) - eps) {
                // loopsLeft counts rounds; the round that takes it from 1 to 0 stops the timeline
                // and notifies. -1 is never decremented.
                if (tl->loopsLeft > 0) {
                    int was = tl->loopsLeft--;
                    if (was == 1) {
                        tl->setStateToStopped();
                        tl->notifyOfCompletion();
                    }
                }
                // Tracks are reset while rounds remain, including the unlimited -1.
                if (tl->loopsLeft != 0) {
                    for (const utility::shared<Track>& t : tl->tracks)
                        if (t) t->resetTrack();
                }
                // Wraps the overshoot into the new round. Example: length 3 and time 3.2 give 0.2;
                // the min keeps a very large dt within the length.
                tl->time = std::min(tl->length, tl->time - tl->length);
            }
            break;
        case TIMELINE_PING_PONG:
            if (!tl->reverse) {
                if (double(tl->time) >= double(tl->length) - eps) {
                    // Reflects the overshoot. Example: length 3 and time 3.2 give 2.8, and the
                    // timeline runs backwards.
                    tl->time = std::max(0.0f, tl->length - (tl->time - tl->length));
                    tl->reverse = true;
                }
            } else if (double(tl->time) <= eps) {
                // A round is counted only on the return to 0, so one count is a full trip out and
                // back.
                if (tl->loopsLeft > 0) {
                    int was = tl->loopsLeft--;
                    if (was == 1) {
                        tl->stopTimeline();
                        tl->notifyOfCompletion();
                    }
                }
                // Example: time -0.1 becomes 0.1, and the timeline runs forward again.
                tl->time = std::min(tl->length, -tl->time);
                tl->reverse = false;
            }
            break;
        default:
            break;
    }
}

// Moves a property track along its key frames as the timeline time changes; an empty track or one
// without a timeline does nothing.
void updateTrack(Track* t, float dt) {
    Timeline* tl = t->timeline;
    if (!tl || t->keyFramesCount <= 0) return;
    KeyFrame* k = t->keyFrames.get();
    const int count = t->keyFramesCount;

    if (!t->active) {
        // An inactive track starts when the timeline time falls within [start, end]. A single key
        // frame is written on each such update, and the track never becomes active.
        if (t->start <= tl->time && tl->time <= t->end) {
            if (count == 1) {
                t->setElementFromKeyFrame(k[0]);
                return;
            }
            t->active = true;
            if (!tl->reverse) {
                // The time already past the start runs as the step's first update. Example: start
                // 0.5 and time 0.6 give carry 0.1.
                t->carry = tl->time - t->start;
                t->currentIndex = 1;
                t->initKeyFrameStepFromTowithTime(k[0], k[1], k[1].time);
            } else {
                t->carry = t->end - tl->time;
                t->currentIndex = count - 2;
                // Backwards, the track starts at the last key frame and heads to the one before
                // it, over the last key frame's time, which is the length of that gap.
                t->initKeyFrameStepFromTowithTime(k[count - 1], k[count - 2], k[count - 1].time);
            }
        }
        return;
    }

    int cur = t->currentIndex;
    // An index outside the key frames stops the track.
    if (cur < 0 || cur >= count) {
        t->active = false;
        return;
    }
    t->timeLeft -= dt;
    t->timeElapsed += dt;
    float elapsed = t->timeElapsed;
    float left = t->timeLeft;
    // Snaps elapsed down to whole frame steps and moves the rest into left, so the total stays the
    // same while the property moves in jumps. Example: frameStep 0.1 and elapsed 0.25 give 0.2,
    // with left raised by 0.05.
    if (tl->frameStep > 0) {
        float s = tl->frameStep;
        float stepped = std::floor(elapsed / s) * s;
        left = left + (elapsed - stepped);
        elapsed = stepped;
    }
    // The easing used is the transition of the key frame moved towards.
    float p = calculatePercentTime(elapsed, left, k[cur].transition);

    t->setElementAtProgress(k[cur], p);

    // The step has arrived at key frame cur.
    if (double(t->timeLeft) <= kEpsilon) {
        // The delegate and the callbacks may add key frames (moving the
        // block); read the key frames again afterwards.
        if (tl->delegate) tl->delegate->timelinereachedKeyFramewithIndex(tl, &t->keyFrames[cur], cur);
        const TrackKind* kind = kindOf(t->type);
        if (kind && kind->reached && cur < t->keyFramesCount) kind->reached(t->keyFrames[cur]);
        // The block is read again after the delegate and the hook have run, because they may have
        // reallocated it.
        k = t->keyFrames.get();
        const int n = t->keyFramesCount;
        if (cur >= n) {
            t->active = false;
            return;
        }
        // The overshoot past this key frame goes to the next step.
        t->carry = -t->timeLeft;
        // Moving forward the track ends at the last index; moving backwards it ends at 0. Between
        // them the next step starts from the key frame just reached.
        if (cur == n - 1) {
            t->setElementFromKeyFrame(k[cur]);
            t->active = false;
        } else if (cur != 0) {
            if (!tl->reverse) {
                t->currentIndex = cur + 1;
                t->initKeyFrameStepFromTowithTime(k[cur], k[cur + 1], k[cur + 1].time);
            } else {
                t->currentIndex = cur - 1;
                // Backwards, the step to cur - 1 lasts k[cur].time, the gap between those two key
                // frames.
                t->initKeyFrameStepFromTowithTime(k[cur], k[cur - 1], k[cur].time);
            }
        } else {
            t->setElementFromKeyFrame(k[0]);
            t->active = false;
        }
    }
}

// Runs action key frames: each fires when reached, and only timeLeft counts down between them.
void updateActionTrack(Track* t, float dt) {
    Timeline* tl = t->timeline;
    if (!tl || t->keyFramesCount <= 0) return;
    const int count = t->keyFramesCount;

    if (!t->active) {
        // Activation tests whether the span covered by this update, [time - dt, time], overlaps
        // [start, end], so a key frame jumped over by one large dt still fires. Example: start 1
        // and time going from 0.9 to 1.2 counts as crossed.
        bool crossed = !tl->reverse ? (tl->time - dt <= t->end && tl->time >= t->start)
                                    : (tl->time + dt >= t->start && tl->time <= t->end);
        if (!crossed) return;
        if (count >= 2) {
            t->active = true;
            if (!tl->reverse) {
                t->carry = tl->time - t->start;
                t->currentIndex = 1;
                t->initActionKeyFrameandTime(t->keyFrames[0], t->keyFrames[1].time);
            } else {
                t->carry = t->end - tl->time;
                t->currentIndex = count - 2;
                t->initActionKeyFrameandTime(t->keyFrames[count - 1], t->keyFrames[count - 1].time);
            }
        } else {
            // A single key frame fires on each update whose span contains its time, and the track
            // never becomes active.
            t->initActionKeyFrameandTime(t->keyFrames[0], 0);
        }
        return;
    }

    int cur = t->currentIndex;
    if (cur < 0 || cur >= count) {
        t->active = false;
        return;
    }
    t->timeLeft -= dt;
    // No reached hook exists for actions; the delegate hears of the key frame, and the index is
    // checked again because it may have added key frames.
    if (double(t->timeLeft) <= kEpsilon) {
        if (tl->delegate) tl->delegate->timelinereachedKeyFramewithIndex(tl, &t->keyFrames[cur], cur);
        const int n = t->keyFramesCount;
        if (cur >= n) {
            t->active = false;
            return;
        }
        t->carry = -t->timeLeft;
        // The last key frame's actions run on arrival, and the track stops.
        if (cur == n - 1) {
            t->active = false;
            t->setElementFromKeyFrame(t->keyFrames[cur]);
        } else if (cur != 0) {
            if (!tl->reverse) {
                t->currentIndex = cur + 1;
                // The setup runs the actions of the key frame just reached, then waits the gap to
                // the next one.
                t->initActionKeyFrameandTime(t->keyFrames[cur], t->keyFrames[cur + 1].time);
            } else {
                t->currentIndex = cur - 1;
                t->initActionKeyFrameandTime(t->keyFrames[cur], t->keyFrames[cur].time);
            }
        } else {
            t->active = false;
            t->setElementFromKeyFrame(t->keyFrames[0]);
        }
    }
}
