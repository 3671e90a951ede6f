#pragma once
// Key-frame timelines that animate one element: up to eight tracks (one per
// animated property), each a list of key frames with a time and a value.
// Between two key frames a property moves along an easing curve; action
// tracks fire element actions at their key frames, callback tracks call code.
// Timelines loop (replay or ping-pong, the overshoot of a round carried into
// the next) and tell a TimelineDelegate when a key frame is reached and when
// they finish.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "math/Geometry.h"
#include "ios/LObject.h"
#include "visual/Action.h"
#include "visual/ElementTypes.h"

class BaseElement;
class Timeline;
class Track;

// Callback of a callback key frame, taking a float.
using KeyFrameCallback = std::function<void(float)>;

// A key frame, copied by value into its track. The callbacks of a callback
// key frame are shared by the copies (a callback adding key frames while it
// runs stays alive); everything else is plain values.
struct KeyFrame {
    KeyFrame() { std::memset(&value, 0, sizeof value); }

    // Seconds from the previous key frame of the same track; for the first
    // key frame, from the start of the timeline (the track's delay).
    float time;
    uint8_t trackType;   // TrackType
    uint8_t transition;  // KeyFrameTransition of the step arriving here

    struct Pair {
        float x, y;
    };
    struct Targets {
        float* target1;  // null targets are skipped
        float* target2;
        float value1;
        float value2;
    };
    struct Callback {
        float value;
        int runs;
    };
    union Value {
        Pair pos;       // position, scale and skew (skewX, skewY)
        float rotation;
        RGBAColor color;
        Targets targets;
        LArray<Action>* actions;  // kept alive by the track's action lists
        Callback callback;
    } value;
    // Of a callback key frame: called at each step with the eased value,
    // and at the key frame with the number of times it was reached. Either
    // may be empty.
    std::shared_ptr<const KeyFrameCallback> step;
    std::shared_ptr<const KeyFrameCallback> end;

    static KeyFrame makePosition(float time, float x, float y, uint8_t transition = FRAME_TRANSITION_LINEAR);
    static KeyFrame makeScale(float time, float x, float y, uint8_t transition = FRAME_TRANSITION_LINEAR);
    static KeyFrame makeRotation(float time, float degrees, uint8_t transition = FRAME_TRANSITION_LINEAR);
    static KeyFrame makeColor(float time, RGBAColor c, uint8_t transition = FRAME_TRANSITION_LINEAR);
    static KeyFrame makeSkew(float time, float skewX, float skewY, uint8_t transition = FRAME_TRANSITION_LINEAR);
    static KeyFrame makeTargets(float time, float* target1, float value1, float* target2, float value2,
                                uint8_t transition = FRAME_TRANSITION_LINEAR);
    // Either callback may be empty.
    static KeyFrame makeCallback(float time, KeyFrameCallback step, KeyFrameCallback end, float value,
                                 uint8_t transition = FRAME_TRANSITION_LINEAR);
    // An action key frame over an existing list (transition linear).
    static KeyFrame makeActions(float time, LArray<Action>* actions);
};

// Fills out with an action key frame (type action, transition linear) that
// holds a new one-action list.
void makeExtendedAction(KeyFrame* out, BaseElement* target, BaseAction code, float a, float b, float c, float d,
                        float time);
void makeSingleAction(KeyFrame* out, BaseElement* target, BaseAction code, float a, float b, float time);

// Told when a timeline reaches a key frame and when it finishes. Mixed into
// the implementing class; both operations do nothing by default.
class TimelineDelegate {
public:
    virtual void timelinereachedKeyFramewithIndex(Timeline* timeline, KeyFrame* keyFrame, int index) {
        (void)timeline;
        (void)keyFrame;
        (void)index;
    }
    virtual void timelineFinished(Timeline* timeline) { (void)timeline; }
    virtual ~TimelineDelegate() = default;
};

class Track : public LObject {
public:
    const char* className() const override { return "Track"; }
    void dealloc() override;

    Track* initWithTimelineTypeandMaxKeyFrames(Timeline* timeline, TrackType type, int capacity);
    // Stores k at index, growing the count to index + 1 when needed (the
    // new key frames between are blank).
    void setKeyFrameAt(KeyFrame k, int index);
    // Re-arms the track: start and end from the key frames, the element takes
    // the first key frame, and the first step is set up.
    void resetTrack();
    void setElementFromKeyFrame(KeyFrame k);
    void setKeyFrameFromElement(KeyFrame* k);
    void setKeyFrameDeltaWithKeyFrame(KeyFrame k);
    // Sets the property where it stands at eased progress p of the running
    // step towards `to`: the step's start plus p times its delta.
    void setElementAtProgress(const KeyFrame& to, float p);
    void initKeyFrameStepFromTowithTime(KeyFrame from, KeyFrame to, float t);
    void initActionKeyFrameandTime(KeyFrame k, float t);

    KeyFrame* keyFrameAt(int index) { return (index >= 0 && index < keyFramesCount) ? &keyFrames[index] : nullptr; }
    int getKeyFramesCount() const { return keyFramesCount; }

    uint8_t type;
    bool active;
    bool relative;
    float start;  // the first key frame's time
    float end;    // the sum of all key frame times
    int keyFramesCount;
    std::unique_ptr<KeyFrame[]> keyFrames;  // keyFramesCount entries
    Timeline* timeline;                     // not retained
    int currentIndex;    // the key frame the running step moves towards
    int capacity;
    float timeLeft;
    float timeElapsed;
    KeyFrame delta;
    KeyFrame startKeyFrame;
    float carry;  // overshoot of the previous step, applied to the next
    utility::shared<LArray<LArray<Action>>> actionLists;
    // Values of the two float targets when the step began.
    float targetStart1, targetStart2;
};

class Timeline : public LObject {
public:
    enum State : uint8_t { STOPPED = 0, PLAYING = 1, PAUSED = 2 };

    const char* className() const override { return "Timeline"; }
    void dealloc() override;

    static Timeline* createWithMaxKeyFramesOnTrack(int n);
    Timeline* initWithMaxKeyFramesOnTrack(int n);
    static Timeline* allocAndAutorelease();

    void addKeyFrame(KeyFrame k);
    void setKeyFrameAt(KeyFrame k, int index);
    Track* getTrack(TrackType type) const { return type < TRACKS_COUNT ? tracks[type].get() : nullptr; }
    // Resets every track (each applies its first key frame) and returns the
    // largest track end.
    float getLength();
    // Starts from 0 (a paused timeline resumes where it was) and applies the
    // first update of 0. A call made while the timeline is starting (an
    // action of its own first key frame playing it again) is ignored.
    void playTimeline();
    void pauseTimeline() { state = PAUSED; }
    void setStateToStopped();
    // Asks the element to stop it; without an element it stops directly.
    void stopTimeline();
    void setTimelineLoopType(TimeLineLoopType t) { loopType = t; }
    void notifyOfCompletion();
    void jumpToTrackKeyFrame(TrackType type, int n);
    Timeline* clone(BaseElement* target, bool shareActionData);

    bool isPlaying() const { return state == PLAYING; }
    bool isPaused() const { return state == PAUSED; }
    bool isStopped() const { return state == STOPPED; }
    // True while playTimeline runs its start (reset and first update).
    bool isStarting() const { return starting; }

    void setDelegate(TimelineDelegate* d) { delegate = d; }
    TimelineDelegate* getDelegate() const { return delegate; }
    void setLoopsLeft(int n) { loopsLeft = n; }
    int getLoopsLeft() const { return loopsLeft; }
    void setFrameStep(float s) { frameStep = s; }
    void setCompletionCallback(std::function<void(Timeline*)> cb) { completion = std::move(cb); }
    BaseElement* getElement() const { return element; }
    float getTime() const { return time; }

    uint8_t state;
    uint8_t loopType;
    bool reverse;
    BaseElement* element;        // not retained
    TimelineDelegate* delegate;  // not retained
    float time;
    float length;
    int loopsLeft;
    float frameStep;
    int maxKeyFrames;
    std::array<utility::shared<Track>, TRACKS_COUNT> tracks;  // null until a key frame lands
    std::function<void(Timeline*)> completion;
    bool starting;
};

// Advances a playing timeline by dt (the element's update calls it).
void updateTimeline(Timeline* timeline, float dt);
void updateTrack(Track* track, float dt);
void updateActionTrack(Track* track, float dt);
// Eased progress of a step: p = elapsed / (elapsed + max(0, left)) through
// the transition, at most 1. A step with no time at all counts as finished.
float calculatePercentTime(float elapsed, float left, unsigned char transition);
