#include "visual/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "visual/BaseElement.h"

namespace {

constexpr double kEpsilon = 1e-6;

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

KeyFrame KeyFrame::makeTargets(float time, float* target1, float value1, float* target2, float value2,
                               uint8_t transition) {
    KeyFrame k = blankKeyFrame(time, TRACK_TARGETS, transition);
    k.value.targets = {target1, target2, value1, value2};
    return k;
}

KeyFrame KeyFrame::makeCallback(float time, KeyFrameCallback step, KeyFrameCallback end, float value,
                                uint8_t transition) {
    KeyFrame k = blankKeyFrame(time, TRACK_CALLBACK, transition);
    if (step) k.step = std::make_shared<const KeyFrameCallback>(std::move(step));
    if (end) k.end = std::make_shared<const KeyFrameCallback>(std::move(end));
    k.value.callback.value = value;
    k.value.callback.runs = 0;
    return k;
}

KeyFrame KeyFrame::makeActions(float time, LArray<Action>* actions) {
    KeyFrame k = blankKeyFrame(time, TRACK_ACTION, FRAME_TRANSITION_LINEAR);
    k.value.actions = actions;
    return k;
}

void makeExtendedAction(KeyFrame* out, BaseElement* target, BaseAction code, float a, float b, float c, float d,
                        float time) {
    if (!out) return;
    LArray<Action>* list = LArray<Action>::create();
    list->addObject(createAction(target, code, a, b, c, d));
    *out = KeyFrame::makeActions(time, list);
}

void makeSingleAction(KeyFrame* out, BaseElement* target, BaseAction code, float a, float b, float time) {
    makeExtendedAction(out, target, code, a, b, 0, 0, time);
}

// ---------------------------------------------------------------- easing

float calculatePercentTime(float elapsed, float left, unsigned char transition) {
    float total = elapsed + std::max(0.0f, left);
    // A step without duration is over as soon as it is looked at; dividing
    // would give NaN (0 / 0) and poison the property.
    float p = total > 0.0f ? elapsed / total : 1.0f;
    float r;
    switch (transition) {
        case FRAME_TRANSITION_JUMP:
            r = 1.0f;
            break;
        case FRAME_TRANSITION_EASE_IN:
            r = p * p;
            break;
        case FRAME_TRANSITION_EASE_OUT:
            r = 1.0f - (p - 1.0f) * (p - 1.0f);
            break;
        case FRAME_TRANSITION_EASE_IN_OUT: {
            float q = 2.0f * p;
            r = q < 1.0f ? q * q / 2.0f : 1.0f - (q - 2.0f) * (q - 2.0f) / 2.0f;
            break;
        }
        case FRAME_TRANSITION_EASE_OUT_IN: {
            float q = 2.0f * p;
            r = q < 1.0f ? (1.0f - (q - 1.0f) * (q - 1.0f)) / 2.0f : ((q - 1.0f) * (q - 1.0f) + 1.0f) / 2.0f;
            break;
        }
        case FRAME_TRANSITION_HOLD:
            r = 0.0f;
            break;
        default:
            r = p;
            break;
    }
    return std::min(1.0f, r);
}

// ---------------------------------------------------------------- Track

Track* Track::initWithTimelineTypeandMaxKeyFrames(Timeline* owner, TrackType trackType, int cap) {
    if (cap < 1) cap = 1;
    type = trackType;
    active = false;
    relative = false;
    currentIndex = -1;
    keyFramesCount = 0;
    capacity = cap;
    timeline = owner;
    keyFrames = new (std::nothrow) KeyFrame[size_t(cap)];
    if (!keyFrames) return nullptr;
    if (type == TRACK_ACTION) {
        actionLists = new LArray<LArray<Action>>;
        if (!actionLists->init()) return nullptr;
    }
    return this;
}

void Track::dealloc() {
    delete[] keyFrames;
    keyFrames = nullptr;
    LSafeRelease(actionLists);
    actionLists = nullptr;
    LObject::dealloc();
}

void Track::setKeyFrameAt(KeyFrame k, int index) {
    if (index < 0) return;
    if (index >= keyFramesCount) {
        // The block holds exactly count key frames afterwards.
        int64_t want = int64_t(index) + 1;
        if (want > (1 << 24)) return;
        KeyFrame* grown = new (std::nothrow) KeyFrame[size_t(want)];
        if (!grown) return;
        std::move(keyFrames, keyFrames + keyFramesCount, grown);
        delete[] keyFrames;
        keyFrames = grown;
        keyFramesCount = int(want);
    }
    k.trackType = type;
    keyFrames[index] = k;
    if (type == TRACK_ACTION && k.value.actions && actionLists) actionLists->addObject(k.value.actions);
}

void Track::resetTrack() {
    if (keyFramesCount <= 0) return;
    start = keyFrames[0].time;
    float sum = 0;
    for (int i = 0; i < keyFramesCount; ++i) sum += keyFrames[i].time;
    end = sum;
    // An overshoot left from the last step of the previous round belongs
    // to no step of the new one.
    carry = 0;
    setElementFromKeyFrame(keyFrames[0]);
    if (keyFramesCount >= 2)
        initKeyFrameStepFromTowithTime(keyFrames[0], keyFrames[1], keyFrames[1].time);
    else
        initKeyFrameStepFromTowithTime(keyFrames[0], keyFrames[0], 0);
}

void Track::setElementFromKeyFrame(KeyFrame k) {
    BaseElement* e = timeline ? timeline->element : nullptr;
    switch (type) {
        case TRACK_POSITION:
            if (!e) return;
            if (relative) {
                e->x = k.value.pos.x + startKeyFrame.value.pos.x;
                e->y = k.value.pos.y + startKeyFrame.value.pos.y;
            } else {
                e->x = k.value.pos.x;
                e->y = k.value.pos.y;
            }
            break;
        case TRACK_SCALE:
            if (!e) return;
            if (relative) {
                e->scaleX = k.value.pos.x + startKeyFrame.value.pos.x;
                e->scaleY = k.value.pos.y + startKeyFrame.value.pos.y;
            } else {
                e->scaleX = k.value.pos.x;
                e->scaleY = k.value.pos.y;
            }
            break;
        case TRACK_ROTATION:
            if (!e) return;
            e->rotation = relative ? k.value.rotation + startKeyFrame.value.rotation : k.value.rotation;
            break;
        case TRACK_COLOR:
            if (!e) return;
            if (relative) {
                const RGBAColor& s = startKeyFrame.value.color;
                e->color = RGBAColor{k.value.color.r + s.r, k.value.color.g + s.g, k.value.color.b + s.b,
                                     k.value.color.a + s.a};
            } else {
                e->color = k.value.color;
            }
            break;
        case TRACK_SKEW:
            if (!e || relative) return;
            e->skewX = k.value.pos.x;
            e->skewY = k.value.pos.y;
            break;
        case TRACK_TARGETS:
            if (relative) return;
            startKeyFrame.value.targets.target1 = k.value.targets.target1;
            startKeyFrame.value.targets.target2 = k.value.targets.target2;
            if (k.value.targets.target1) *k.value.targets.target1 = k.value.targets.value1;
            if (k.value.targets.target2) *k.value.targets.target2 = k.value.targets.value2;
            break;
        case TRACK_ACTION: {
            LArray<Action>* list = k.value.actions;
            if (!list) return;
            // An action may free the list's last other owner (a timeline
            // removed by an action); keep it alive while it runs.
            Retained keep(list);
            for (int i = 0; i < list->count(); ++i) {
                Action* a = list->objectAtIndex(i);
                if (a) a->perform();
            }
            break;
        }
        case TRACK_CALLBACK:
            startKeyFrame.value.callback.value = k.value.callback.value;
            break;
        default:
            break;
    }
}

void Track::setKeyFrameFromElement(KeyFrame* k) {
    if (!k) return;
    BaseElement* e = timeline ? timeline->element : nullptr;
    switch (type) {
        case TRACK_POSITION:
            if (e) k->value.pos = {e->x, e->y};
            break;
        case TRACK_SCALE:
            if (e) k->value.pos = {e->scaleX, e->scaleY};
            break;
        case TRACK_ROTATION:
            if (e) k->value.rotation = e->rotation;
            break;
        case TRACK_COLOR:
            if (e) k->value.color = e->color;
            break;
        case TRACK_SKEW:
            if (e) k->value.pos = {e->skewX, e->skewY};
            break;
        case TRACK_TARGETS:
            k->value.targets.value1 = k->value.targets.target1 ? *k->value.targets.target1 : 0;
            k->value.targets.value2 = k->value.targets.target2 ? *k->value.targets.target2 : 0;
            break;
        default:
            // Actions have no element value; a callback track keeps the
            // value copied in setElementFromKeyFrame.
            break;
    }
}

void Track::setKeyFrameDeltaWithKeyFrame(KeyFrame k) {
    BaseElement* e = timeline ? timeline->element : nullptr;
    delta.trackType = type;
    switch (type) {
        case TRACK_POSITION:
            if (e) delta.value.pos = {k.value.pos.x - e->x, k.value.pos.y - e->y};
            break;
        case TRACK_SCALE:
            if (e) delta.value.pos = {k.value.pos.x - e->scaleX, k.value.pos.y - e->scaleY};
            break;
        case TRACK_ROTATION:
            if (e) delta.value.rotation = k.value.rotation - e->rotation;
            break;
        case TRACK_COLOR:
            if (e)
                delta.value.color = RGBAColor{k.value.color.r - e->color.r, k.value.color.g - e->color.g,
                                              k.value.color.b - e->color.b, k.value.color.a - e->color.a};
            break;
        case TRACK_SKEW:
            if (e) delta.value.pos = {k.value.pos.x - e->skewX, k.value.pos.y - e->skewY};
            break;
        case TRACK_TARGETS: {
            const KeyFrame::Targets& t = k.value.targets;
            targetStart1 = t.target1 ? *t.target1 : 0;
            targetStart2 = t.target2 ? *t.target2 : 0;
            delta.value.targets = {t.target1, t.target2, t.value1 - targetStart1, t.value2 - targetStart2};
            break;
        }
        default:
            break;
    }
}

void Track::initKeyFrameStepFromTowithTime(KeyFrame from, KeyFrame to, float t) {
    timeLeft = t;
    timeElapsed = 0;
    setElementFromKeyFrame(from);
    setKeyFrameFromElement(&startKeyFrame);
    setKeyFrameDeltaWithKeyFrame(to);
    if (carry > 0) {
        float c = carry;
        carry = 0;
        updateTrack(this, c);
    }
}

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
    Timeline* t = LAlloc<Timeline>();
    if (!t->initWithMaxKeyFramesOnTrack(n)) {
        t->release();
        return nullptr;
    }
    return LAutorelease(t);
}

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
    for (Track*& t : tracks) {
        LSafeRelease(t);
        t = nullptr;
    }
    LObject::dealloc();
}

void Timeline::addKeyFrame(KeyFrame k) {
    if (k.trackType >= TRACKS_COUNT) return;
    Track* t = tracks[k.trackType];
    setKeyFrameAt(k, t ? t->keyFramesCount : 0);
}

void Timeline::setKeyFrameAt(KeyFrame k, int index) {
    if (k.trackType >= TRACKS_COUNT) return;
    Track*& t = tracks[k.trackType];
    if (!t) {
        Track* made = LAlloc<Track>();
        if (!made->initWithTimelineTypeandMaxKeyFrames(this, TrackType(k.trackType), maxKeyFrames)) {
            made->release();
            return;
        }
        t = made;
    }
    t->setKeyFrameAt(k, index);
}

float Timeline::getLength() {
    float longest = 0;
    for (Track* t : tracks) {
        if (!t) continue;
        t->resetTrack();
        longest = std::max(longest, t->end);
    }
    return longest;
}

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
    updateTimeline(this, 0);
    starting = false;
}

void Timeline::setStateToStopped() {
    state = STOPPED;
    for (Track* t : tracks)
        if (t) t->active = false;
}

void Timeline::stopTimeline() {
    int id = element ? element->getTimelineIndex(this) : -1;
    if (id >= 0 && element->getCurrentTimelines()->indexOfObject(this) >= 0)
        element->stopTimeline(id);
    else
        setStateToStopped();
}

void Timeline::notifyOfCompletion() {
    if (delegate) delegate->timelineFinished(this);
    if (completion) {
        // The callback may replace itself.
        std::function<void(Timeline*)> cb = completion;
        cb(this);
    }
}

void Timeline::jumpToTrackKeyFrame(TrackType trackType, int n) {
    Retained keep(this);
    if (state == STOPPED) state = PAUSED;
    Track* t = getTrack(trackType);
    float s = 0;
    if (t && n >= 0) {
        int last = std::min(n, t->keyFramesCount - 1);
        for (int i = 0; i <= last; ++i) s += t->keyFrames[i].time;
    }
    updateTimeline(this, s - time);
}

Timeline* Timeline::clone(BaseElement* target, bool shareActionData) {
    Timeline* copy = createWithMaxKeyFramesOnTrack(maxKeyFrames);
    if (!copy) return nullptr;
    copy->frameStep = frameStep;
    copy->loopType = loopType;
    for (int ty = 0; ty < TRACKS_COUNT; ++ty) {
        Track* t = tracks[ty];
        if (!t) continue;
        for (int i = 0; i < t->keyFramesCount; ++i) {
            KeyFrame k = t->keyFrames[i];
            if (ty == TRACK_ACTION) {
                LArray<Action>* list = LArray<Action>::create();
                if (LArray<Action>* src = t->keyFrames[i].value.actions) {
                    for (int j = 0; j < src->count(); ++j) {
                        Action* a = src->objectAtIndex(j);
                        if (a) list->addObject(createAction(target, a->data, shareActionData));
                    }
                }
                k.value.actions = list;
            } else if (ty == TRACK_CALLBACK) {
                // The copy calls copies of the callbacks, with state of
                // their own.
                if (k.step) k.step = std::make_shared<const KeyFrameCallback>(*k.step);
                if (k.end) k.end = std::make_shared<const KeyFrameCallback>(*k.end);
            }
            copy->addKeyFrame(k);
        }
        if (Track* made = copy->tracks[ty]) made->relative = t->relative;
    }
    return copy;
}

// ---------------------------------------------------------------- updates

void updateTimeline(Timeline* tl, float dt) {
    // Callers keep the timeline alive across the call (actions and delegates
    // may remove it from its element).
    if (!tl || tl->state != Timeline::PLAYING) return;
    if (tl->reverse)
        tl->time -= dt;
    else
        tl->time += dt;

    for (int ty = 0; ty < TRACKS_COUNT; ++ty) {
        Track* t = tl->tracks[ty];
        if (!t) continue;
        if (ty == TRACK_ACTION)
            updateActionTrack(t, dt);
        else
            updateTrack(t, dt);
    }

    const double eps = kEpsilon;
    switch (tl->loopType) {
        case TIMELINE_NO_LOOP:
            if (double(tl->time) >= double(tl->length) - eps) {
                tl->setStateToStopped();
                tl->notifyOfCompletion();
            }
            break;
        case TIMELINE_REPLAY:
            if (double(tl->time) >= double(tl->length) - eps) {
                if (tl->loopsLeft > 0) {
                    int was = tl->loopsLeft--;
                    if (was == 1) {
                        tl->setStateToStopped();
                        tl->notifyOfCompletion();
                    }
                }
                if (tl->loopsLeft != 0) {
                    for (Track* t : tl->tracks)
                        if (t) t->resetTrack();
                }
                tl->time = std::min(tl->length, tl->time - tl->length);
            }
            break;
        case TIMELINE_PING_PONG:
            if (!tl->reverse) {
                if (double(tl->time) >= double(tl->length) - eps) {
                    tl->time = std::max(0.0f, tl->length - (tl->time - tl->length));
                    tl->reverse = true;
                }
            } else if (double(tl->time) <= eps) {
                if (tl->loopsLeft > 0) {
                    int was = tl->loopsLeft--;
                    if (was == 1) {
                        tl->stopTimeline();
                        tl->notifyOfCompletion();
                    }
                }
                tl->time = std::min(tl->length, -tl->time);
                tl->reverse = false;
            }
            break;
        default:
            break;
    }
}

void updateTrack(Track* t, float dt) {
    Timeline* tl = t->timeline;
    if (!tl || t->keyFramesCount <= 0) return;
    KeyFrame* k = t->keyFrames;
    const int count = t->keyFramesCount;

    if (!t->active) {
        if (t->start <= tl->time && tl->time <= t->end) {
            if (count == 1) {
                t->setElementFromKeyFrame(k[0]);
                return;
            }
            t->active = true;
            if (!tl->reverse) {
                t->carry = tl->time - t->start;
                t->currentIndex = 1;
                t->initKeyFrameStepFromTowithTime(k[0], k[1], k[1].time);
            } else {
                t->carry = t->end - tl->time;
                t->currentIndex = count - 2;
                t->initKeyFrameStepFromTowithTime(k[count - 1], k[count - 2], k[count - 1].time);
            }
        }
        return;
    }

    int cur = t->currentIndex;
    if (cur < 0 || cur >= count) {
        t->active = false;
        return;
    }
    t->timeLeft -= dt;
    t->timeElapsed += dt;
    float elapsed = t->timeElapsed;
    float left = t->timeLeft;
    if (tl->frameStep > 0) {
        float s = tl->frameStep;
        float stepped = std::floor(elapsed / s) * s;
        left = left + (elapsed - stepped);
        elapsed = stepped;
    }
    float p = calculatePercentTime(elapsed, left, k[cur].transition);

    BaseElement* e = tl->element;
    const KeyFrame& s0 = t->startKeyFrame;
    const KeyFrame& d = t->delta;
    switch (t->type) {
        case TRACK_POSITION:
            if (e) {
                e->x = s0.value.pos.x + p * d.value.pos.x;
                e->y = s0.value.pos.y + p * d.value.pos.y;
            }
            break;
        case TRACK_SCALE:
            if (e) {
                e->scaleX = s0.value.pos.x + p * d.value.pos.x;
                e->scaleY = s0.value.pos.y + p * d.value.pos.y;
            }
            break;
        case TRACK_ROTATION:
            if (e) e->rotation = s0.value.rotation + p * d.value.rotation;
            break;
        case TRACK_COLOR:
            if (e) {
                e->color.r = s0.value.color.r + p * d.value.color.r;
                e->color.g = s0.value.color.g + p * d.value.color.g;
                e->color.b = s0.value.color.b + p * d.value.color.b;
                e->color.a = s0.value.color.a + p * d.value.color.a;
            }
            break;
        case TRACK_SKEW:
            if (e) {
                e->skewX = s0.value.pos.x + p * d.value.pos.x;
                e->skewY = s0.value.pos.y + p * d.value.pos.y;
            }
            break;
        case TRACK_TARGETS:
            if (d.value.targets.target1) *d.value.targets.target1 = t->targetStart1 + p * d.value.targets.value1;
            if (d.value.targets.target2) *d.value.targets.target2 = t->targetStart2 + p * d.value.targets.value2;
            break;
        case TRACK_CALLBACK:
            if (std::shared_ptr<const KeyFrameCallback> step = k[cur].step)
                if (*step) (*step)(s0.value.callback.value + p * k[cur].value.callback.value);
            break;
        default:
            break;
    }

    if (double(t->timeLeft) <= kEpsilon) {
        // The delegate and the callbacks may add key frames (moving the
        // block); read the key frames again afterwards.
        if (tl->delegate) tl->delegate->timelinereachedKeyFramewithIndex(tl, &t->keyFrames[cur], cur);
        if (t->type == TRACK_CALLBACK && cur < t->keyFramesCount) {
            KeyFrame& reached = t->keyFrames[cur];
            const int runs = ++reached.value.callback.runs;
            if (std::shared_ptr<const KeyFrameCallback> end = reached.end)
                if (*end) (*end)(float(runs));
        }
        k = t->keyFrames;
        const int n = t->keyFramesCount;
        if (cur >= n) {
            t->active = false;
            return;
        }
        t->carry = -t->timeLeft;
        if (cur == n - 1) {
            t->setElementFromKeyFrame(k[cur]);
            t->active = false;
        } else if (cur != 0) {
            if (!tl->reverse) {
                t->currentIndex = cur + 1;
                t->initKeyFrameStepFromTowithTime(k[cur], k[cur + 1], k[cur + 1].time);
            } else {
                t->currentIndex = cur - 1;
                t->initKeyFrameStepFromTowithTime(k[cur], k[cur - 1], k[cur].time);
            }
        } else {
            t->setElementFromKeyFrame(k[0]);
            t->active = false;
        }
    }
}

void updateActionTrack(Track* t, float dt) {
    Timeline* tl = t->timeline;
    if (!tl || t->keyFramesCount <= 0) return;
    const int count = t->keyFramesCount;

    if (!t->active) {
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
    if (double(t->timeLeft) <= kEpsilon) {
        if (tl->delegate) tl->delegate->timelinereachedKeyFramewithIndex(tl, &t->keyFrames[cur], cur);
        const int n = t->keyFramesCount;
        if (cur >= n) {
            t->active = false;
            return;
        }
        t->carry = -t->timeLeft;
        if (cur == n - 1) {
            t->active = false;
            t->setElementFromKeyFrame(t->keyFrames[cur]);
        } else if (cur != 0) {
            if (!tl->reverse) {
                t->currentIndex = cur + 1;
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
