#pragma once
// What a bubble holds: nothing (EmptyContent), a candy of one of three kinds
// (Candy), a spider (Spider) or the main character (Nibblo). A content sits
// in a bubble until the bubble pops or another content takes its place;
// then it falls freely, frame by frame, in the play field's falling layer.
// Its reactions (entering and leaving a bubble, eating, fighting) play its
// animations and sounds; the play field's rules decide when they are
// called.

#include <initializer_list>

#include "classes/game/GameObjects/WYVBaseElement.h"
#include "math/Geometry.h"

class SoundMgr;
class FlashAnimation;
class SuperMatchParticles;
class BubbleContent;

// Told about the character entering, falling and leaving bubbles (the play
// field's air-time bonus).
class BubbleContentDelegate {
public:
    virtual void OnContentBubbleIn(BubbleContent* content) = 0;
    virtual void OnContentFall(BubbleContent* content) = 0;
    virtual void OnContentBubbleOut(BubbleContent* content) = 0;
    virtual ~BubbleContentDelegate() = default;
};

enum BubbleContentType : int {
    CONTENT_EMPTY = 0,
    CONTENT_CANDY = 1,
    CONTENT_SPIDER = 2,
    CONTENT_CHARACTER = 3,
};

enum CandyType : int {
    CANDY_KIND_0 = 0,
    CANDY_KIND_1 = 1,
    CANDY_GOLD = 2,
};

class BubbleContent : public WYVBaseElement {
public:
    // Falling: the horizontal velocity is multiplied by the damping each
    // frame; gravity is added to the vertical velocity per 1/60 s.
    static constexpr float kDamping = 0.98f;
    static constexpr float kGravity = 0.8f;
    static constexpr float kFrameRate = 60.0f;

    const char* className() const override { return "BubbleContent"; }
    LObject* init() override;
    // Falls while not in a bubble.
    void update(float dt) override;

    virtual void OnIdle();
    virtual void OnBubbleIn(BubbleContent* other);
    virtual void OnBubbleOut(BubbleContent* other);
    virtual void OnContentEat(BubbleContent* other);
    virtual void OnContentFight(BubbleContent* other);

    void setBubbleContentDelegate(BubbleContentDelegate* d) { delegate_ = d; }
    BubbleContentDelegate* getBubbleContentDelegate() const { return delegate_; }
    void setContentMove(Vector velocity) { velocity_ = velocity; }
    Vector getContentMove() const { return velocity_; }
    int getContentSize() const { return contentSize_; }
    bool getContentIdle() const { return idle_; }
    void setContentIdle(bool idle) { idle_ = idle; }
    bool getInBubble() const { return inBubble_; }
    void setInBubble(bool in) { inBubble_ = in; }
    int getContentType() const { return contentType_; }

    // What the content shows, a centred child: the candy's image, or the
    // spider's or the character's animation (then also getAnimation); null
    // for an empty content.
    BaseElement* getPicture() const { return picture_; }
    FlashAnimation* getAnimation() const { return animation_; }

protected:
    void playSound(int id);
    // Adds the picture as a centred child and keeps it.
    void setPicture(BaseElement* picture);
    // Clones an element tree of the catalogue as the picture.
    void setAnimationOfResource(int resourceId);
    // Stops all timelines of the animation and plays the timeline once.
    void playAnimation(int timeline);
    // Stops all, sets the timeline to replay and plays it.
    void loopAnimation(int timeline);
    bool isPlaying(int timeline);
    // None of the timelines is playing (or there is no animation).
    bool playsNoneOf(std::initializer_list<int> timelines);

    float damping_;
    float gravity_;
    float frameRate_;
    int contentType_;
    int contentSize_;
    BubbleContentDelegate* delegate_;  // not retained
    SoundMgr* soundMgr_;
    Vector velocity_;
    bool idle_;
    bool inBubble_;
    BaseElement* picture_;       // held as a child
    FlashAnimation* animation_;  // the picture when it is an animation
};

class EmptyContent : public BubbleContent {
public:
    const char* className() const override { return "EmptyContent"; }
    static EmptyContent* create();
    LObject* init() override;
};

class Candy : public BubbleContent {
public:
    static constexpr float kSpinSpeed = 30.0f;
    // The candy pictures are drawn small in their atlas; shown at this scale
    // a candy fills about half of its bubble, as big as a player expects.
    static constexpr float kPictureScale = 1.6f;

    const char* className() const override { return "Candy"; }
    // Autoreleased; the picture follows the current box.
    static Candy* createWithType(CandyType kind);
    virtual Candy* initWithType(CandyType kind);
    void update(float dt) override;
    void OnBubbleIn(BubbleContent* other) override;

    // 1, 5 and 15 for kinds 0, 1 and 2; 0 for any other kind.
    int getScore() const;
    CandyType getCandyType() const { return kind_; }
    float getSpin() const { return spin_; }
    // The picture's quad id for a box and a kind; -1 outside the table.
    static int pictureQuad(int boxId, int kind);

private:
    CandyType kind_;
    float spin_;
};

class Spider : public BubbleContent {
public:
    static constexpr float kIdleDelay = 3.0f;

    const char* className() const override { return "Spider"; }
    static Spider* create();
    LObject* init() override;
    void update(float dt) override;
    void OnIdle() override;
    void OnBubbleIn(BubbleContent* other) override;
    void OnBubbleOut(BubbleContent* other) override;
    void OnContentEat(BubbleContent* other) override;
    void OnContentFight(BubbleContent* other) override;

    float getIdleTimer() const { return idleTimer_; }

private:
    float idleDelay_;
    float idleTimer_;
};

class Nibblo : public BubbleContent {
public:
    static constexpr float kRockSpeed = 20.0f;
    static constexpr float kRockLimit = 10.0f;
    static constexpr float kParticleDelay = 0.15f;

    const char* className() const override { return "Nibblo"; }
    static Nibblo* create();
    LObject* init() override;
    void update(float dt) override;
    void OnIdle() override;
    void OnBubbleIn(BubbleContent* other) override;
    void OnBubbleOut(BubbleContent* other) override;
    void OnContentEat(BubbleContent* other) override;
    void OnContentFight(BubbleContent* other) override;
    virtual void OnAirTime();

    bool hasPendingParticles() const { return particlesPending_; }

private:
    float rockSpeed_;
    float rockLimit_;
    float rockDirection_;
    SuperMatchParticles* pendingParticles_;  // held as a child
    float particleDelay_;
    float particleTimer_;
    bool particlesPending_;
};
