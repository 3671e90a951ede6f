#pragma once
// Bubble: one rising bubble of the play field. It rises along its lane with
// a sine sway, holds exactly one content in a centred holder, draws its
// bubble animation over the content, tells whether a falling content
// touches it and plays its collision and pop animations.

#include "classes/game/GameObjects/WYVBaseElement.h"
#include "math/Geometry.h"

class SoundMgr;
class FlashAnimation;
class BubbleContent;

class Bubble : public WYVBaseElement {
public:
    // The character's bubble slows down in the band [0, 120) below the top
    // edge, to 0.45 of its speed above it.
    static constexpr int kSlowZoneBottom = 120;
    static constexpr int kSlowZoneHeight = 120;
    static constexpr float kSlowFactor = 0.45f;
    static constexpr float kSmallScale = 0.85f;
    static constexpr float kBigScale = 1.0f;
    // How far beyond the real screen a bubble still collides.
    static constexpr float kVisibleMargin = 68.0f;

    const char* className() const override { return "Bubble"; }
    static Bubble* create();
    LObject* init() override;
    void update(float dt) override;

    // Rise, sway and the last move of one frame.
    void calculatePhysics(float dt);
    bool isBubblePopAnimate();
    bool isDestroyedAfterBurst() { return !isBubblePopAnimate(); }
    void OnIdle();

    BubbleContent* getContent() const { return content_; }
    // Frees the old content (at the bubble, with its last move) and holds
    // the new one.
    void setBubbleContent(BubbleContent* content);
    // Lets the content go at the bubble's position with the bubble's last
    // move as its velocity. The caller keeps its own reference when the
    // content is to survive.
    void freeContent();

    void setFeverSpeed(float s) { feverSpeed_ = s; }
    bool checkVisibleOnScreen();
    // The bubble is on screen and the content's centre is strictly within
    // the radius.
    bool checkCollision(BubbleContent* content);
    void OnCollision();
    // Frees the content and plays one of the pop animations.
    void OnBurst();

    bool getTouchable() const { return touchable_; }
    void setTouchable(bool t) { touchable_ = t; }
    void setMoveY(float v) { moveSpeed_ = v; }
    void setMoveWidth(float v) { swayWidth_ = v; }
    void setDirection(float v) { direction_ = v; }
    void setFrequency(float v) { frequency_ = v; }
    void setRadius(float r) { radius_ = r; }
    float getRadius() const { return radius_; }
    void setSpeedFactor(float f) { speedFactor_ = f; }
    void setInitialPos(Vector p) { initialPos_ = p; }
    Vector getMove() const { return lastMove_; }
    float getCurrentScale() const { return currentScale_; }
    FlashAnimation* getAnimation() const { return animation_; }
    float getPhase() const { return phase_; }
    float getMoveY() const { return moveSpeed_; }
    float getMoveWidth() const { return swayWidth_; }
    float getDirection() const { return direction_; }
    float getFrequency() const { return frequency_; }
    float getSpeedFactor() const { return speedFactor_; }
    float getFeverSpeed() const { return feverSpeed_; }
    Vector getInitialPos() const { return initialPos_; }

private:
    void playAnimation(int timeline);

    float smallScale_;
    float bigScale_;
    int slowZoneBottom_;
    int slowZoneHeight_;
    float slowFactor_;
    SoundMgr* soundMgr_;
    FlashAnimation* animation_;  // held as a child
    BubbleContent* content_;     // held by the holder
    BaseElement* holder_;        // held as a child
    float moveSpeed_;
    float swayWidth_;
    float direction_;
    float frequency_;
    float radius_;
    float speedFactor_;
    float feverSpeed_;
    float currentScale_;
    Vector initialPos_;
    Vector lastMove_;
    float phase_;
    bool touchable_;
    // Set by OnBurst: a bubble without its animation counts as popped at
    // once.
    bool burst_;
};
