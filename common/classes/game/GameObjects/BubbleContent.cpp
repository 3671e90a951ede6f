/*
 * Implements the contents a bubble can carry and how each one reacts. The base class keeps the
 * shared state: the in-bubble and idle flags, the fall velocity, the picture child and the sound
 * manager. While out of a bubble, update applies gravity and damping and reports each step to the
 * delegate. Subclasses set their type in init, choose their picture and override the reaction
 * hooks to play timelines and sounds. Spider and Nibblo also restart their idle loop in update
 * whenever none of their own timelines is playing.
 */
#include "classes/game/GameObjects/BubbleContent.h"

#include "classes/game/GameObjects/SuperMatchParticles.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/GameInfo.h"
#include "math/LRandom.h"
#include "media/SoundMgr.h"
#include "res_gen/Resources.h"
#include "visual/Timeline.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

namespace {

// Element trees and sounds of the contents (catalogue resource ids).
constexpr int kResNibblo = 6;
constexpr int kResSpider = 7;
constexpr int kResSuperEatCandy = 52;
constexpr int kResSuperEatCandyImages = 26;
constexpr int kSndSpiderWin = 8;
constexpr int kSndSupercandyEat = 13;
constexpr int kSndEat1 = 29;
constexpr int kSndEat2 = 30;
constexpr int kSndFruit = 31;
constexpr int kSndNibbloFall = 40;
constexpr int kSndSpiderEat1 = 43;
constexpr int kSndSpiderEat2 = 44;
constexpr int kSndSpiderChange = 61;

// One of two sound variants, drawn uniformly.
int either(int a, int b) { return LRandom::uniformBelow(2) == 0 ? a : b; }

}  // namespace

// ---- BubbleContent ----

LObject* BubbleContent::init() {
    if (!WYVBaseElement::init()) return nullptr;
    damping_ = kDamping;
    gravity_ = kGravity;
    frameRate_ = kFrameRate;
    inBubble_ = true;
    idle_ = false;
    contentSize_ = 0;
    picture_ = nullptr;
    animation_ = nullptr;
    soundMgr_ = SoundMgr::current();
    return this;
}

void BubbleContent::update(float dt) {
    WYVBaseElement::update(dt);
    // Inside a bubble the content sits at the holder's centre and moves with the bubble, so no
    // fall is applied.
    if (inBubble_) return;
    // The fall is counted in frames of 1/60 s: the vertical speed grows by
    // the gravity per frame and is added unscaled. A step of 0 moves
    // nothing (and divides by nothing).
    float k = frameRate_ * dt;
    if (!(k > 0.0f)) return;
    velocity_.y += gravity_ * k;
    y += velocity_.y;
    // Damping is applied once per call, whatever the step length.
    velocity_.x *= damping_;
    x += velocity_.x / k;
    // The delegate hears about every fall step, after the position has changed.
    if (delegate_) delegate_->OnContentFall(this);
}

void BubbleContent::OnIdle() { idle_ = true; }

void BubbleContent::OnBubbleIn(BubbleContent* other) {
    (void)other;
    // The flags are set before the delegate is told, so the delegate already sees the content as
    // in a bubble.
    idle_ = false;
    inBubble_ = true;
    if (delegate_) delegate_->OnContentBubbleIn(this);
}

void BubbleContent::OnBubbleOut(BubbleContent* other) {
    (void)other;
    idle_ = false;
    inBubble_ = false;
    if (delegate_) delegate_->OnContentBubbleOut(this);
}

void BubbleContent::OnContentEat(BubbleContent* other) {
    (void)other;
    idle_ = false;
}

void BubbleContent::OnContentFight(BubbleContent* other) {
    (void)other;
    idle_ = false;
}

void BubbleContent::playSound(int id) {
    if (soundMgr_) soundMgr_->play(id, 0, 1.0f);
}

void BubbleContent::setPicture(BaseElement* picture) {
    picture_ = picture;
    // The animation pointer is cleared here, so setAnimationOfResource has to assign it after
    // calling setPicture, or it would be wiped.
    animation_ = nullptr;
    if (!picture) return;
    picture->setAnchors(ANCHOR_CENTER);
    addChild(picture);
}

void BubbleContent::setAnimationOfResource(int resourceId) {
    FlashAnimation* a = FlashAnimation::createWithRes(resourceId, true);
    setPicture(a);
    animation_ = a;
}

void BubbleContent::playAnimation(int timeline) {
    if (!animation_) return;
    animation_->stopAllTimelines();
    animation_->playTimeline(timeline);
}

void BubbleContent::loopAnimation(int timeline) {
    if (!animation_) return;
    animation_->stopAllTimelines();
    animation_->setTimelineLoopType(timeline, TIMELINE_REPLAY);
    animation_->playTimeline(timeline);
}

bool BubbleContent::isPlaying(int timeline) {
    return animation_ && animation_->isTimelineAtIndexPlaying(timeline);
}

bool BubbleContent::playsNoneOf(std::initializer_list<int> timelines) {
    // An empty list returns true.
    for (int t : timelines)
        if (isPlaying(t)) return false;
    return true;
}

// ---- EmptyContent ----

EmptyContent* EmptyContent::create() { return LCreate<EmptyContent>(); }

LObject* EmptyContent::init() {
    if (!BubbleContent::init()) return nullptr;
    // EmptyContent never gets a picture, so every animation helper does nothing for it.
    contentType_ = CONTENT_EMPTY;
    return this;
}

// ---- Candy ----

Candy* Candy::createWithType(CandyType kind) {
    Candy* c = LAlloc<Candy>();
    if (!c->initWithType(kind)) {
        c->release();
        return nullptr;
    }
    return LAutorelease(c);
}

int Candy::pictureQuad(int boxId, int kind) {
    static const int quads[3][3] = {
        {IMG_COMMON_CANDIES_candy_1_1, IMG_COMMON_CANDIES_candy_1_2, IMG_COMMON_CANDIES_candy_1_3},
        {IMG_COMMON_CANDIES_candy_2_1, IMG_COMMON_CANDIES_candy_2_2, IMG_COMMON_CANDIES_candy_2_3},
        {IMG_COMMON_CANDIES_candy_3_1, IMG_COMMON_CANDIES_candy_3_2, IMG_COMMON_CANDIES_candy_3_3},
    };
    // Only boxes 0–2 and kinds 0–2 have pictures. For example, box 3 returns -1 and the candy is
    // left without an image.
    if (boxId < 0 || boxId > 2 || kind < 0 || kind > 2) return -1;
    return quads[boxId][kind];
}

Candy* Candy::initWithType(CandyType kind) {
    if (!BubbleContent::init()) return nullptr;
    contentType_ = CONTENT_CANDY;
    kind_ = kind;
    Box* box = GameInfo::getCurrentBox();
    // With no current box the candy gets no picture but otherwise works.
    int quad = box ? pictureQuad(int(box->getBoxId()), int(kind)) : -1;
    if (Image* image = quad >= 0 ? Image::createWithQuad(quad) : nullptr) {
        image->setScale(kPictureScale);
        setPicture(image);
    }
    // Each candy spins at kSpinSpeed per second in a random direction.
    spin_ = LRandom::uniformBelow(2) == 1 ? kSpinSpeed : -kSpinSpeed;
    return this;
}

void Candy::update(float dt) {
    BubbleContent::update(dt);
    rotation += dt * spin_;
}

void Candy::OnBubbleIn(BubbleContent* other) {
    BubbleContent::OnBubbleIn(other);
    if (other && other->getContentType() == CONTENT_CANDY) playSound(kSndFruit);
}

int Candy::getScore() const {
    switch (kind_) {
        case CANDY_KIND_0: return 1;
        case CANDY_KIND_1: return 5;
        case CANDY_GOLD: return 15;
    }
    return 0;
}

// ---- Spider ----

Spider* Spider::create() { return LCreate<Spider>(); }

LObject* Spider::init() {
    if (!BubbleContent::init()) return nullptr;
    contentType_ = CONTENT_SPIDER;
    idleDelay_ = kIdleDelay;
    setAnimationOfResource(kResSpider);
    return this;
}

void Spider::update(float dt) {
    BubbleContent::update(dt);
    // The idle loop restarts whenever the chew, lick, collision or fall timeline has ended, and
    // also on the first frame.
    if (animation_ && playsNoneOf({FX_SPIDER_SPIDER_IDLE, FX_SPIDER_SPIDER_LICK, FX_SPIDER_SPIDER_NIBBLO_COLLISION,
                                   FX_SPIDER_SPIDER_CHEW, FX_SPIDER_SPIDER_FALLING}))
        OnIdle();
    // After 3 s of idle the spider licks once and stops counting. When the lick ends, the check
    // above calls OnIdle again, which resets the timer, so the cycle repeats.
    if (idle_) {
        idleTimer_ += dt;
        if (idleTimer_ >= idleDelay_) {
            idle_ = false;
            playAnimation(FX_SPIDER_SPIDER_LICK);
        }
    }
}

void Spider::OnIdle() {
    BubbleContent::OnIdle();
    idleTimer_ = 0.0f;
    loopAnimation(FX_SPIDER_SPIDER_IDLE);
}

void Spider::OnBubbleIn(BubbleContent* other) {
    BubbleContent::OnBubbleIn(other);
    // A null other counts as empty and sends the spider to idle.
    int type = other ? other->getContentType() : CONTENT_EMPTY;
    if (type == CONTENT_CANDY)
        OnContentEat(other);
    else if (type == CONTENT_CHARACTER || type == CONTENT_SPIDER)
        OnContentFight(other);
    else
        OnIdle();
}

void Spider::OnBubbleOut(BubbleContent* other) {
    BubbleContent::OnBubbleOut(other);
    playAnimation(FX_SPIDER_SPIDER_FALLING);
}

void Spider::OnContentEat(BubbleContent* other) {
    BubbleContent::OnContentEat(other);
    playSound(either(kSndSpiderEat1, kSndSpiderEat2));
    playAnimation(FX_SPIDER_SPIDER_CHEW);
}

void Spider::OnContentFight(BubbleContent* other) {
    BubbleContent::OnContentFight(other);
    if (!other) return;
    if (other->getContentType() == CONTENT_CHARACTER) {
        playAnimation(FX_SPIDER_SPIDER_NIBBLO_COLLISION);
    } else if (other->getContentType() == CONTENT_SPIDER) {
        playSound(kSndSpiderChange);
        OnIdle();
    }
}

// ---- Nibblo ----

Nibblo* Nibblo::create() { return LCreate<Nibblo>(); }

LObject* Nibblo::init() {
    if (!BubbleContent::init()) return nullptr;
    contentType_ = CONTENT_CHARACTER;
    // A content size of 1 makes the bubble use its big scale.
    contentSize_ = 1;
    rockSpeed_ = kRockSpeed;
    rockLimit_ = kRockLimit;
    rockDirection_ = 1.0f;
    particleDelay_ = kParticleDelay;
    particleTimer_ = 0.0f;
    particlesPending_ = false;
    setAnimationOfResource(kResNibblo);
    return this;
}

void Nibblo::update(float dt) {
    BubbleContent::update(dt);
    if (animation_ && playsNoneOf({FX_NIBBLO_NIBBLO_SPIDER_COLLISION, FX_NIBBLO_NIBBLO_EMPTY_BUBBLE,
                                   FX_NIBBLO_NIBBLO_FALL_DOWN, FX_NIBBLO_NIBBLO_CHEW, FX_NIBBLO_NIBBLO_IDLE}))
        OnIdle();
    if (inBubble_) {
        // Rocking example: at 20 per second, rotation goes from 0 to the limit of 10 in 0.5 s and
        // then reverses. It can pass the limit by up to one step before turning.
        rotation += dt * rockSpeed_ * rockDirection_;
        if (rotation >= rockLimit_)
            rockDirection_ = -1.0f;
        else if (rotation <= -rockLimit_)
            rockDirection_ = 1.0f;
    }
    if (particlesPending_) {
        // The timer is not reset: only the first gold candy of a character
        // waits for the chew to start.
        particleTimer_ += dt;
        if (particleTimer_ > particleDelay_) {
            if (pendingParticles_) {
                // The sparks start at the character's current draw position.
                pendingParticles_->x = drawX;
                pendingParticles_->y = drawY;
                pendingParticles_->startSystem(SuperMatchParticles::kStartCount);
            }
            particlesPending_ = false;
        }
    }
}

void Nibblo::OnIdle() {
    BubbleContent::OnIdle();
    loopAnimation(FX_NIBBLO_NIBBLO_IDLE);
}

void Nibblo::OnBubbleIn(BubbleContent* other) {
    BubbleContent::OnBubbleIn(other);
    int type = other ? other->getContentType() : CONTENT_EMPTY;
    if (type == CONTENT_CANDY)
        OnContentEat(other);
    else if (type == CONTENT_EMPTY)
        playAnimation(FX_NIBBLO_NIBBLO_EMPTY_BUBBLE);
}

void Nibblo::OnBubbleOut(BubbleContent* other) {
    BubbleContent::OnBubbleOut(other);
    // Leaving a bubble cuts any eating sound that is still playing.
    if (soundMgr_) {
        soundMgr_->stop(kSndEat1, 1);
        soundMgr_->stop(kSndEat2, 1);
        soundMgr_->stop(kSndSupercandyEat, 1);
    }
    // A null other means the character fell out by itself. Only a spider leads to a fight; any
    // other type plays nothing here.
    if (!other)
        playAnimation(FX_NIBBLO_NIBBLO_FALL_DOWN);
    else if (other->getContentType() == CONTENT_SPIDER)
        OnContentFight(other);
}

void Nibblo::OnContentEat(BubbleContent* other) {
    BubbleContent::OnContentEat(other);
    playAnimation(FX_NIBBLO_NIBBLO_CHEW);
    // The cast relies on CONTENT_CANDY being set only by Candy::initWithType.
    Candy* candy = (other && other->getContentType() == CONTENT_CANDY) ? static_cast<Candy*>(other) : nullptr;
    if (candy && candy->getCandyType() == CANDY_GOLD) {
        if (FlashAnimation* glow = FlashAnimation::createWithRes(kResSuperEatCandy, true)) {
            glow->setAnchors(ANCHOR_CENTER);
            glow->blendMode = BLEND_ONE_ONE;
            addChild(glow);
            glow->playTimeline(FX_SUPER_EAT_CANDY_FX_SUPER_CANDY);
        }
        if (SuperMatchParticles* sparks =
                SuperMatchParticles::createWithQuads((kResSuperEatCandyImages << 16) | 1, (kResSuperEatCandyImages << 16) | 2)) {
            sparks->setAnchors(ANCHOR_CENTER);
            addChild(sparks);
            // Each gold candy replaces the pointer. Sparks created earlier stay children of the
            // character.
            pendingParticles_ = sparks;
        }
        // The flag is set even when the sparks could not be created; the timer then runs out with
        // nothing to start.
        particlesPending_ = true;
        playSound(kSndSupercandyEat);
    } else {
        playSound(either(kSndEat1, kSndEat2));
    }
}

void Nibblo::OnContentFight(BubbleContent* other) {
    BubbleContent::OnContentFight(other);
    if (!other || other->getContentType() != CONTENT_SPIDER) return;
    // A collision already playing is not restarted, so the win sound plays once per collision.
    if (isPlaying(FX_NIBBLO_NIBBLO_SPIDER_COLLISION)) return;
    playSound(kSndSpiderWin);
    playAnimation(FX_NIBBLO_NIBBLO_SPIDER_COLLISION);
}

void Nibblo::OnAirTime() { playSound(kSndNibbloFall); }
