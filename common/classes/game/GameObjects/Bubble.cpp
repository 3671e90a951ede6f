/*
 * Moves one bubble up the play field each frame and manages the one content it carries. update
 * runs calculatePhysics only while a content is held, and goes back to the looping idle timeline
 * whenever no idle, collision or pop timeline is playing. setBubbleContent and freeContent move
 * contents in and out through a centred holder child. A freed content leaves with the bubble's
 * position and last frame move, and its own fall carries on from there.
 */
#include "classes/game/GameObjects/Bubble.h"

#include <cmath>

#include "classes/game/GameObjects/BubbleContent.h"
#include "classes/helpers/GameInfo.h"
#include "gfx/ScreenSizeMgr.h"
#include "math/LRandom.h"
#include "media/SoundMgr.h"
#include "res_gen/Resources.h"
#include "visual/images/FlashAnimation.h"

namespace {
constexpr int kResBubble = 4;
constexpr int kSndBubble = 27;
}  // namespace

// The tuning values are copied into fields before init runs, because init reads currentScale_ to
// give the animation its first scale.
Bubble* Bubble::create() {
    Bubble* b = LAlloc<Bubble>();
    b->smallScale_ = kSmallScale;
    b->bigScale_ = kBigScale;
    b->slowZoneBottom_ = kSlowZoneBottom;
    b->slowZoneHeight_ = kSlowZoneHeight;
    b->slowFactor_ = kSlowFactor;
    b->currentScale_ = 1.0f;
    b->touchable_ = true;
    if (!b->init()) {
        b->release();
        return nullptr;
    }
    return LAutorelease(b);
}

LObject* Bubble::init() {
    if (!WYVBaseElement::init()) return nullptr;
    soundMgr_ = SoundMgr::current();
    holder_ = BaseElement::create();
    if (!holder_) return nullptr;
    holder_->setAnchors(ANCHOR_CENTER);
    addChild(holder_);
    animation_ = FlashAnimation::createWithRes(kResBubble, true);
    if (animation_) {
        animation_->setAnchors(ANCHOR_CENTER);
        animation_->setScale(currentScale_);
        addChild(animation_);
    }
    return this;
}

void Bubble::update(float dt) {
    WYVBaseElement::update(dt);
    // Once its content has been freed, a bubble stops moving.
    if (content_) calculatePhysics(dt);
    if (animation_ && !animation_->isTimelineAtIndexPlaying(FX_BUBBLE_BUBBLE_IDLE) &&
        !animation_->isTimelineAtIndexPlaying(FX_BUBBLE_BUBBLE_COLLISION) && !isBubblePopAnimate())
        OnIdle();
}

void Bubble::calculatePhysics(float dt) {
    float factor = speedFactor_;
    if (content_ && content_->getContentType() == CONTENT_CHARACTER) {
        // The band bounds are whole numbers: 120 and 120 - 120 = 0; at
        // exactly 0 the factor stays as it is.
        int bottom = slowZoneBottom_;
        int top = slowZoneBottom_ - slowZoneHeight_;
        // Worked example with the defaults (top 0, bottom 120, slow factor 0.45): at y = 60 the
        // factor becomes 0.45 + 60 × 0.55 / 120 = 0.725. It rises linearly to 1 at the bottom
        // edge. Above the band (y < 0) it is 0.45, and at or below 120 it is unchanged.
        if (y > float(top) && y < float(bottom))
            factor *= slowFactor_ + (y - float(top)) * (1.0f - slowFactor_) / float(slowZoneHeight_);
        else if (y < float(top))
            factor *= slowFactor_;
    }
    float speed = GameInfo::getFeverTime() ? feverSpeed_ : GameInfo::getLevelSpeed();
    float oldX = x, oldY = y;
    // The phase grows with the same slowed speed, so the sway slows along with the rise. x is set
    // absolutely from initialPos_, so the sway never drifts sideways.
    phase_ += factor * speed * dt;
    y -= factor * moveSpeed_ * dt * speed;
    x = initialPos_.x + swayWidth_ * sinf(frequency_ * direction_ * phase_);
    // This frame's displacement becomes the freed content's starting velocity in freeContent.
    lastMove_ = Vector{x - oldX, y - oldY};
}

bool Bubble::isBubblePopAnimate() {
    if (!animation_) return false;
    return animation_->isTimelineAtIndexPlaying(FX_BUBBLE_BUBBLE_POP) ||
           animation_->isTimelineAtIndexPlaying(FX_BUBBLE_BUBBLE_POP_2) ||
           animation_->isTimelineAtIndexPlaying(FX_BUBBLE_BUBBLE_POP_3);
}

void Bubble::OnIdle() {
    if (!animation_) return;
    animation_->stopAllTimelines();
    animation_->setTimelineLoopType(FX_BUBBLE_BUBBLE_IDLE, TIMELINE_REPLAY);
    animation_->playTimeline(FX_BUBBLE_BUBBLE_IDLE);
}

void Bubble::playAnimation(int timeline) {
    if (!animation_) return;
    animation_->stopAllTimelines();
    animation_->playTimeline(timeline);
}

void Bubble::setBubbleContent(BubbleContent* content) {
    // Keep the new content alive while the old one is let go: it may be the
    // same object, or held only by the caller's layer that is about to drop it.
    LRetainScope keep(content);
    // The scale is chosen before the old content is freed. A content of size 1 (only Nibblo sets
    // it) gets bigScale_; anything else, null included, gets smallScale_.
    currentScale_ = (content && content->getContentSize() == 1) ? bigScale_ : smallScale_;
    if (content_) freeContent();
    if (animation_) animation_->setScale(currentScale_);
    if (!content) return;
    content_ = content;
    content->setAnchors(ANCHOR_CENTER);
    content->setPos(Vector{0.0f, 0.0f});
    holder_->addChild(content);
}

void Bubble::freeContent() {
    BubbleContent* c = content_;
    if (!c) return;
    // The content switches from the holder's centre to the bubble's own anchors and position, so
    // it stays where the bubble is after it leaves the holder.
    c->setAnchors(anchor, parentAnchor);
    c->setPos(Vector{x, y});
    c->setContentMove(lastMove_);
    // Clearing the in-bubble flag is what starts the content's own fall in BubbleContent::update.
    c->setInBubble(false);
    content_ = nullptr;
    holder_->removeChild(c);
}

bool Bubble::checkVisibleOnScreen() {
    float h = ScreenSizeMgr::SCREEN.y;
    float oy = ScreenSizeMgr::SCREEN_OFFSET.y;
    return y < oy + h + kVisibleMargin && y > -oy - kVisibleMargin;
}

bool Bubble::checkCollision(BubbleContent* content) {
    if (!content || !checkVisibleOnScreen()) return false;
    float dx = content->x - x, dy = content->y - y;
    return std::sqrt(dx * dx + dy * dy) < radius_;
}

void Bubble::OnCollision() {
    playAnimation(FX_BUBBLE_BUBBLE_COLLISION);
    // The bubble sound plays only when the bubble holds an EmptyContent.
    if (content_ && content_->getContentType() == CONTENT_EMPTY && soundMgr_) soundMgr_->play(kSndBubble, 0, 1.0f);
}

void Bubble::OnBurst() {
    freeContent();
    burst_ = true;
    static const int pops[3] = {FX_BUBBLE_BUBBLE_POP, FX_BUBBLE_BUBBLE_POP_2, FX_BUBBLE_BUBBLE_POP_3};
    int variant = pops[LRandom::uniformBelow(3)];
    playAnimation(variant);
}
