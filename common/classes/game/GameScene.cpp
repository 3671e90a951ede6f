/*
 * Runs the play field. create derives the loss, spawn and top lines from the screen. init builds
 * the background, four scrolling walls, the fever banner, particles, captions and four layers:
 * rising bubbles, bursting bubbles, falling contents and tips. show starts either the tutorial,
 * which calls back through onTutorialStepStarted, or startGame. Each update clamps the step,
 * bursts bubbles past the top and resolves collisions of falling contents with bubbles. It then
 * removes finished items, scrolls the walls, runs the fever timers, ramps the speed and spawns.
 * Lanes and contents come from bags drawn without replacement and refilled when empty.
 */
#include "classes/game/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "classes/base/LTResourceMgr.h"
#include "classes/BoxParameters/BoxParameters.h"
#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameObjects/BubbleContent.h"
#include "classes/game/GameObjects/ScoreTip.h"
#include "classes/game/GameObjects/TiledDynamicBgr.h"
#include "classes/game/GameObjects/TutorialHand.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/helpers/AchievementManager.h"
#include "classes/helpers/AnalyticsSupervisor.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/GameInfo.h"
#include "resources/ResourceMgr.h"
#include "gfx/ScreenSizeMgr.h"
#include "helpers/cloud/CloudStorage.h"
#include "math/LMath.h"
#include "math/LRandom.h"
#include "ios/LDictionary.h"
#include "ios/LNumber.h"
#include "media/SoundMgr.h"
#include "res_gen/Resources.h"
#include "visual/particles/ParticleSystem.h"
#include "visual/text/RichText.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

namespace {

// Catalogue resources of the play field.
constexpr int kResParticles = 0;
constexpr int kResGameplay = 14;
constexpr int kResFeverImages = 36;
constexpr int kResFeverTime = 41;
constexpr int kResStrings = 53;
constexpr int kFontSmallDark = 33;
constexpr int kSndNibbloFallResult = 21;
constexpr int kSndBubbleBreak = 28;
constexpr int kSndNibbloFall = 40;
constexpr int kSndCandyMatch1 = 62;
constexpr int kSndCandyMatch2 = 63;
constexpr int kSndCandyMatchGold = 64;
constexpr int kSndFeverTime = 65;
// Strings of the strings file.
constexpr int kStrFeverTime = 3;
constexpr int kStrGoldMatch = 4;
constexpr int kStrAirTime = 5;
constexpr int kStrNewRecord = 60;
// Particle presets of the game resource manager.
constexpr int kFxBackground = 0;
constexpr int kFxBubblePop = 1;

constexpr float kTextTipFadeSpeed = 0.65f;
// The tutorial's last bubble rises as a lane bubble with this sway.
constexpr float kTutorialSwayWidth = 0.1f;
constexpr float kTutorialFrequency = 2.0f;
// The falling character earns the air-time tip after this share of the
// screen height.
constexpr float kAirTimeShare = 0.6f;

LString* gameString(int index) {
    ResourceMgr* res = ResourceMgr::current();
    // Ids put the resource in the high 16 bits and the index in the low ones; a missing manager or
    // string yields an empty string, so callers never get null.
    LString* s = res ? res->getString((kResStrings << 16) | index) : nullptr;
    return s ? s : LString::createWithUtf8("");
}

// The preset is cast to the PFx enum, and the resource manager's reference is returned as is.
const LF::ParticleSystem::SystemParams& fxParams(int preset) {
    return LTResourceMgr::getFxParams(static_cast<PFx>(preset));
}

// Stretches a part of a banner, laid out for the banner's frame (the logic
// screen), over the whole surface: every key frame of its position and
// scale is mapped so that what covered the banner's frame covers the
// surface at any shape, centred on it. The banner is centred on the scene,
// which spans the surface, and moved from there by its own position.
void stretchOverSurface(BaseElement* part, const BaseElement* banner) {
    const Vector full = ScreenSizeMgr::FULL_SCREEN;
    // The !(w > 0 && h > 0) form also rejects NaN sizes, so k below never divides by zero.
    if (!part || !banner || !(banner->width > 0 && banner->height > 0)) return;
    // Example: a 640x960 banner at x = y = 0 on a 768x1024 surface gives k = (1.2, about 1.067)
    // and corner = (-64, -32). A point at x 0 then maps to -64 and one at 640 maps to 704, which
    // are the surface's left and right edges in the banner's frame.
    const Vector k{full.x / banner->width, full.y / banner->height};
    // The surface's top-left corner in the banner's frame.
    const Vector corner{-((full.x - banner->width) / 2 + banner->x), -((full.y - banner->height) / 2 + banner->y)};
    // Relative position tracks hold moves, not places: they are scaled but not shifted, or each
    // key frame would gain the corner again.
    auto place = [&](float& x, float& y, bool relative) {
        x = x * k.x + (relative ? 0.0f : corner.x);
        y = y * k.y + (relative ? 0.0f : corner.y);
    };
    place(part->x, part->y, false);
    // Scales multiply, so the part's own scale keeps its share.
    part->scaleX *= k.x;
    part->scaleY *= k.y;
    for (int id = 0; id < part->getTimelinesCount(); ++id) {
        Timeline* t = part->getTimeline(id);
        if (!t) continue;
        if (Track* pos = t->getTrack(TRACK_POSITION))
            for (int i = 0; i < pos->getKeyFramesCount(); ++i) {
                KeyFrame::Pair& v = pos->keyFrameAt(i)->value.pos;
                place(v.x, v.y, pos->relative);
            }
        if (Track* scale = t->getTrack(TRACK_SCALE))
            for (int i = 0; i < scale->getKeyFramesCount(); ++i) {
                KeyFrame::Pair& v = scale->keyFrameAt(i)->value.pos;
                v.x *= k.x;
                v.y *= k.y;
            }
    }
}

// A text fitted into a box of the given size, centred in a container whose
// height has room for descenders.
BaseElement* createTextInContainer(Vector size, LString* text, int font, int font2, signed char alignment) {
    BaseElement* box = BaseElement::create();
    box->setAnchors(ANCHOR_LEFT_TOP);
    // The container is 20% taller than the text box; e.g. a size.y of 50 gives 60.
    box->setSize(Vector{size.x, size.y * 1.2f});
    // If the RichText cannot be made, the empty box is still returned, and the callers colour and
    // disable it all the same.
    if (RichText* t = RichText::createWithParams(text, font, font2, size, 0.1f, 10.0f, {})) {
        t->setName(LString::createWithUtf8("text"));
        t->setAnchors(alignment);
        box->addChild(t);
    }
    box->setAnchors(alignment);
    return box;
}

// A centred picture covering the full screen with a small margin.
void createAndPlaceBackground(int quad, BaseElement* parent) {
    Image* bg = Image::createWithQuad(quad);
    if (!bg) return;
    bg->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    Vector pic = getQuadSize(quad);
    if (pic.x > 0.0f && pic.y > 0.0f) {
        // s is the larger ratio, so the picture covers both axes. E.g. a 640x960 picture on a
        // 768x1024 screen gives max(1.2, 1.067) = 1.2 and a scale of 1.26. A picture already big
        // enough (s at most 1) keeps its own scale and gets no margin.
        float s = std::max(ScreenSizeMgr::FULL_SCREEN.x / pic.x, ScreenSizeMgr::FULL_SCREEN.y / pic.y);
        if (s > 1.0f) bg->setScale(s * 1.05f);
    }
    parent->addChild(bg);
}

// Guards values computed from box parameters against NaN and infinities.
bool isFinite(float v) { return std::isfinite(v); }

}  // namespace

// ---- creation ----

GameScene* GameScene::create(GameSceneDelegate* delegate, const LDictionary* parameters) {
    GameScene* s = LAlloc<GameScene>();
    // Lines from the logic screen. With a height of 960 and an offset of 32, falling contents are
    // dropped at 1032, bubbles appear at 1092 and the character's bubble bursts above y -20.
    float h = ScreenSizeMgr::SCREEN.y;
    float oy = ScreenSizeMgr::SCREEN_OFFSET.y;
    s->topMarginFactor_ = kTopMarginFactor;
    s->lossLine_ = h + oy + 40.0f;
    s->maxStep_ = kMaxStep;
    s->riseSpeed_ = kRiseSpeed;
    s->spawnLine_ = h + oy + 100.0f;
    s->characterTopLine_ = int(12.0f - oy);
    // These fields are set before init, and a failed init releases the object instead of
    // autoreleasing it.
    if (!s->init(delegate, parameters)) {
        s->release();
        return nullptr;
    }
    return LAutorelease(s);
}

GameScene* GameScene::init(GameSceneDelegate* delegate, const LDictionary* parameters) {
    (void)parameters;
    if (!BaseElement::init()) return nullptr;
    setSize(ScreenSizeMgr::FULL_SCREEN);
    delegate_ = delegate;
    boxParameters_ = nullptr;
    soundMgr_ = SoundMgr::current();
    // When a touch hits overlapping bubbles the higher value wins: candy over empty over
    // character. Spiders never reach this table, because processTouchDown picks them at once.
    touchPriorities_ = {{CONTENT_CHARACTER, 0}, {CONTENT_EMPTY, 1}, {CONTENT_CANDY, 2}, {CONTENT_SPIDER, 3}};

    if (Box* box = GameInfo::getCurrentBox()) {
        createAndPlaceBackground(box->getGameBgrImageQuadId(), this);
        std::vector<int> tiles = box->getGameBgrTiles();
        // Each wall takes the pair at 2i and 2i+1, so fewer than 8 tiles means no walls at all.
        if (tiles.size() >= 8) {
            // Left near, left far, right near, right far.
            for (int i = 0; i < 4; ++i)
                walls_[i] = TiledDynamicBgr::createWithImageQuads({tiles[size_t(2 * i)], tiles[size_t(2 * i + 1)]});
            signed char leftAnchors = ANCHOR_LEFT_TOP;
            signed char rightAnchors = ANCHOR_RIGHT | ANCHOR_TOP;
            // On each side the far wall (1 or 3) is added before the near one (0 or 2).
            for (int i : {1, 0}) {
                if (walls_[i]) {
                    // TiledDynamicBgr forwards the anchors to every segment; the right walls pin
                    // to the right-top corner.
                    walls_[i]->setAnchors(leftAnchors, leftAnchors);
                    addChild(walls_[i]);
                }
            }
            for (int i : {3, 2}) {
                if (walls_[i]) {
                    walls_[i]->setAnchors(rightAnchors, rightAnchors);
                    addChild(walls_[i]);
                }
            }
        }
    }

    feverBanner_ = FlashAnimation::createWithRes(kResFeverTime, true);
    if (feverBanner_) {
        feverBanner_->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        feverBanner_->y -= ScreenSizeMgr::SCREEN_OFFSET.y;
        addChild(feverBanner_);
        // The darkening covers the whole surface (the banner itself stays
        // at the top of it), so no part of the field stays in daylight on
        // a tall or wide screen.
        if (BaseElement* dark = feverBanner_->getChildWithName(FX_FEVER_TIME_sfx_dark)) {
            dark->blendMode = BLEND_DST_COLOR_ONE_MINUS_SRC_ALPHA;
            stretchOverSurface(dark, feverBanner_);
        }
    }

    ambientParticles_ = LF::ParticleSystem::LParticleSystem::create();
    ambientParticles_->setAnchors(ANCHOR_CENTER);
    // Placed at the bottom centre and paused right after the simulation starts; show resumes it.
    ambientParticles_->setPos(Vector{0.0f, ScreenSizeMgr::FULL_SCREEN.y});
    ambientParticles_->simulate(fxParams(kFxBackground), kResParticles, nullptr, nullptr, false);
    ambientParticles_->pause();
    addChild(ambientParticles_);
    burstParticles_ = LF::ParticleSystem::LParticleSystem::create();
    burstParticles_->setAnchors(ANCHOR_LEFT_TOP);
    addChild(burstParticles_);

    // Both captions get one size, from a quad of the fever images, so either one fills the same
    // slot on the banner.
    Vector captionSize = getQuadSize((kResFeverImages << 16) | 4);
    RGBAColor captionColour{97.0f / 255.0f, 0.0f, 68.0f / 255.0f, 1.0f};
    feverCaption_ = createTextInContainer(captionSize, gameString(kStrFeverTime), kFontSmallDark, kFontSmallDark,
                                          ANCHOR_CENTER);
    recordCaption_ = createTextInContainer(captionSize, gameString(kStrNewRecord), kFontSmallDark, kFontSmallDark,
                                           ANCHOR_CENTER);
    for (BaseElement* caption : {feverCaption_.get(), recordCaption_.get()}) {
        caption->color = captionColour;
        caption->passColorToChildren = true;
        // Both start hidden; startFeverTime and showNewRecord each enable one and disable the
        // other.
        caption->setEnabled(false);
    }
    // Without the banner or its text holder, the captions are still kept by the members but never
    // shown.
    if (BaseElement* holder = feverBanner_ ? feverBanner_->getChildWithName(FX_FEVER_TIME__txt_fever_time) : nullptr) {
        holder->addChild(feverCaption_.get());
        holder->addChild(recordCaption_.get());
    }

    bubbleLayer_ = WYVBaseElement::create();
    burstLayer_ = WYVBaseElement::create();
    fallingLayer_ = WYVBaseElement::create();
    effectsLayer_ = WYVBaseElement::create();
    for (WYVBaseElement* layer : {bubbleLayer_, burstLayer_, fallingLayer_, effectsLayer_}) {
        // A layer that cannot be made fails init, and create then releases the scene.
        if (!layer) return nullptr;
        addChild(layer);
    }
    // A pointer to the shared instance; the scene does not own it.
    achievements_ = &AchievementManager::instance();
    return this;
}

void GameScene::dealloc() {
    // The held references are dropped before BaseElement::dealloc runs.
    boxParameters_ = nullptr;
    feverCaption_ = nullptr;
    recordCaption_ = nullptr;
    // The tutorial calls back into this scene; it goes first.
    tutorialManager_.reset();
    BaseElement::dealloc();
}

// ---- starting ----

void sendStartGameAnalytics() {
    // A free function, also called by revive to log the restart.
    LDictionary* params = LDictionary::create();
    params->setObjectforKey(LNumber::numberWithInt(GameInfo::getCurrentBoxIdForAnalytics()),
                            LString::createWithUtf8("current_box"));
    params->setObjectforKey(AnalyticsSupervisor::reasonName(int(GameInfo::getStartGameReason())),
                            LString::createWithUtf8("reason"));
    AnalyticsSupervisor::instance()->log(&GAME_LEVEL_STARTED, params);
}

void GameScene::show() {
    // The game state's parameters were checked when the game was loaded.
    boxParameters_ = GameInfo::getCurrentBoxParameters();
    // A run lost during fever time left the flag and its delay behind; the
    // new run (or tutorial) starts from the new box's parameters without them.
    takeRunParameters();
    GameInfo::setFeverTime(false);
    feverDelay_ = 0.0f;
    sendStartGameAnalytics();
    if (ambientParticles_) ambientParticles_->resume();
    // The tutorial needs both the global flag and the per-game flag.
    if (GameInfo::isTutorialNeededGlobal() && GameInfo::isTutorialNeeded()) {
        tutorialActive_ = true;
        initTutorial();
        initTutorialHand();
        // On the tutorial path, startGame is left to onTutorialStepStarted(3).
        if (tutorialManager_) tutorialManager_->startNextStep();
        return;
    }
    tutorialActive_ = false;
    startGame();
}

void GameScene::takeRunParameters() {
    // With no box parameters both stay null, and every caller falls back to its default.
    feverParameters_ = boxParameters_ ? boxParameters_->getFeverTimeParameters() : nullptr;
    speedParameters_ = boxParameters_ ? boxParameters_->getSpeedParameters() : nullptr;
}

void GameScene::startGame() {
    if (!tutorialActive_) {
        // Only a normal start clears the field and lets the next spawn carry a new character.
        // After the tutorial, tutorialActive_ is still true here, so the tutorial's bubbles and
        // character stay.
        removeSceneObjects();
        characterNext_ = true;
    }
    tutorialActive_ = false;
    initLevel();
    // Resets the banner to the start of the fever timeline.
    if (feverBanner_) feverBanner_->setToInitialStateOfTimeline(FX_FEVER_TIME_FEVER_TIME);
    if (delegate_) delegate_->onTutorialEnd();
}

void GameScene::initLevel() {
    takeRunParameters();
    paused_ = false;
    stopped_ = false;
    characterLost_ = false;
    levelTime_ = 0.0f;
    // The speed starts at the start speed, or at 0 with no speed parameters.
    GameInfo::setLevelSpeed(speedParameters_ ? speedParameters_->getStartSpeed() : 0.0f);
    spawnTimer_ = 0.0f;
    recordShown_ = false;
    airTimeArmed_ = false;
    failNumber_ = 0;
    feverRequirement_ = feverParameters_ ? feverParameters_->getRequirement() : 0;
    feverSpeed_ = feverParameters_ ? feverParameters_->getSpeed() : 0.0f;
    // The bags are emptied so that they refill from the current mode's lists.
    contentBag_.clear();
    laneBag_.clear();
    GameInfo::setFeverTime(false);
    feverDelay_ = 0.0f;
}

void GameScene::removeSceneObjects() {
    // The hand is removed only while it is still attached.
    if (tutorialHand_ && tutorialHand_->parent) removeChild(tutorialHand_);
    tutorialHand_ = nullptr;
    for (WYVBaseElement* layer : {bubbleLayer_, burstLayer_, fallingLayer_, effectsLayer_})
        if (layer) layer->removeAllChildren();
    // The character's bubble went with the layers, so the pointer is cleared.
    character_ = nullptr;
    levelScore_ = 0;
    poppedCount_ = 0;
}

void GameScene::initTutorial() {
    removeSceneObjects();
    // A new manager, bound to this scene, replaces any earlier one.
    tutorialManager_.reset(TutorialManager::create(this));
    levelScore_ = 0;
    failNumber_ = 0;
    poppedCount_ = 0;
    paused_ = false;
    stopped_ = false;
    characterLost_ = false;
    recordShown_ = false;
    airTimeArmed_ = false;
    characterNext_ = false;
    levelTime_ = 0.0f;
    GameInfo::setLevelSpeed(speedParameters_ ? speedParameters_->getStartSpeed() : 0.0f);
    for (int step = 0; step < TutorialManager::kStepCount; ++step) {
        BubbleContent* content = nullptr;
        // Steps 0 and 1 hold kind-0 candies, step 2 the character, and any later step an empty
        // bubble.
        switch (step) {
            case 0:
            case 1: content = Candy::createWithType(CANDY_KIND_0); break;
            case 2: {
                Nibblo* n = Nibblo::create();
                if (n) n->setBubbleContentDelegate(this);
                character_ = n;
                content = n;
                break;
            }
            default: content = EmptyContent::create(); break;
        }
        Bubble* b = tutorialManager_->createBubbleForStep(step, content);
        if (!b) continue;
        // Tutorial bubbles hold still, with no rise and a speed factor of 0, until
        // onTutorialStepStarted(3) sets the last one moving.
        b->setMoveY(0.0f);
        b->setSpeedFactor(0.0f);
        b->setFeverSpeed(feverSpeed_);
        b->OnIdle();
        if (content) content->OnIdle();
        bubbleLayer_->addChild(b);
    }
    if (delegate_) delegate_->onTutorialStart();
    // Runs one frame at the maximum step; nothing spawns because show has already set
    // tutorialActive_.
    update(kMaxStep);
}

void GameScene::initTutorialHand() {
    tutorialHand_ = TutorialHand::create();
    if (!tutorialHand_) return;
    tutorialHand_->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    // Parked at the origin; each tutorial step moves it onto its bubble.
    tutorialHand_->setPos(Vector{0.0f, 0.0f});
    addChild(tutorialHand_);
}

// ---- frame ----

void GameScene::update(float dt) {
    // While paused or stopped nothing moves, children included.
    if (paused_ || stopped_) return;
    // A negative, NaN or zero step advances nothing; a long one is cut to
    // the maximum step.
    float step = (dt > 0.0f) ? std::min(dt, maxStep_) : 0.0f;
    BaseElement::update(step);
    levelTime_ += step;
    GameInfo::setLevelTime(levelTime_);

    if (bubbleLayer_->children) {
        // last is read once. Bubbles that burst inside the loop move to the burst layer and leave
        // null slots, which the check below skips.
        int last = bubbleLayer_->children->lastIndex();
        for (int i = 0; i <= last; ++i) {
            Bubble* b = static_cast<Bubble*>(bubbleLayer_->getChild(i));
            if (!b) continue;
            // Retained so that it outlives its removal from the layer during a burst.
            LRetainScope keep(b);
            // A bubble that burst at the top takes part in no collision this frame.
            if (!checkBubbleMaxPosition(b)) processCollisionsWithBubble(b);
        }
    }
    if (burstLayer_->children) {
        for (int i = 0; i <= burstLayer_->children->lastIndex(); ++i) {
            Bubble* b = static_cast<Bubble*>(burstLayer_->getChild(i));
            // Finished burst bubbles are removed by slot id, while the loop re-reads lastIndex.
            if (b && b->isDestroyedAfterBurst()) burstLayer_->removeChildWithID(i);
        }
    }
    if (fallingLayer_->children) {
        for (int i = 0; i <= fallingLayer_->children->lastIndex(); ++i) {
            BaseElement* f = fallingLayer_->getChild(i);
            // Written as !(y > lossLine_), so a NaN position is also skipped.
            if (!f || !(f->y > lossLine_)) continue;
            if (f == character_) {
                // Only flagged here; lose() runs after every layer has been processed.
                characterLost_ = true;
                character_ = nullptr;
            }
            fallingLayer_->removeChildWithID(i);
        }
    }
    if (effectsLayer_->children) {
        for (int i = 0; i <= effectsLayer_->children->lastIndex(); ++i) {
            ScoreTip* tip = static_cast<ScoreTip*>(effectsLayer_->getChild(i));
            // Each tip's age climbs toward kTipLifetime at 1 per second, and the tip is removed
            // when it arrives, however far its fade has gone.
            if (tip && moveVariableToTarget(tip->ageRef(), kTipLifetime, 1.0f, step))
                effectsLayer_->removeChildWithID(i);
        }
    }
    if (characterLost_) lose();
    // lose() sets stopped_, so a lost run skips the walls, timers and spawning.
    if (stopped_) return;

    updateBgrTiles(step);
    updateFeverTimers(step);
    updateSpeedForBubbles(step);

    bool fever = GameInfo::getFeverTime();
    // With no parameters the limit stays 0, and the count test below never lets a bubble spawn.
    int limit = 0;
    if (fever && feverParameters_)
        limit = feverParameters_->getMaxBubblesNumber();
    else if (boxParameters_)
        limit = boxParameters_->getMaxBubblesNumber();
    // The spawn timer counts down to 0. E.g. at 0.3 with a step of 0.1 it reaches 0.2: not
    // arrived, still running, so no spawn. On the step where it reaches 0, arrived is true and a
    // spawn may happen in that same frame.
    bool arrived = moveVariableToTarget(&spawnTimer_, 0.0f, 1.0f, step);
    bool running = !arrived && spawnTimer_ != 0.0f;
    // Nothing spawns in the tutorial or during a fever start or end delay.
    if (tutorialActive_ || feverDelay_ != 0.0f || running) return;
    // Counts the bubbles present, not the slots left behind by bursts.
    if (bubbleLayer_->childrenCount() >= limit) return;
    addBubble(characterNext_);
    if (fever && feverParameters_)
        spawnTimer_ = feverParameters_->getBubbleAppearanceInterval();
    else if (boxParameters_)
        spawnTimer_ = boxParameters_->getBubbleAppearanceInterval();
    // A negative or non-finite interval becomes 0, so spawns then follow each frame while the
    // field is under the limit.
    if (!isFinite(spawnTimer_) || spawnTimer_ < 0.0f) spawnTimer_ = 0.0f;
}

bool GameScene::checkBubbleMaxPosition(Bubble* bubble) {
    bool isCharacter = character_ && bubble->getContent() == character_;
    float oy = ScreenSizeMgr::SCREEN_OFFSET.y;
    // Other bubbles burst once they pass above the screen by radius times topMarginFactor_; e.g.
    // an offset of 32 and a product of 90 give a line of -122.
    int line = isCharacter ? characterTopLine_ : int(-oy - bubble->getRadius() * topMarginFactor_);
    if (bubble->y < float(line)) {
        // The character's bubble bursts loudly and drops the character; any other bubble bursts
        // silently, and its content goes with it to the burst layer.
        burstBubble(bubble, !isCharacter);
        return true;
    }
    return false;
}

void GameScene::updateBgrTiles(float step) {
    if (!boxParameters_) return;
    // The walls move with the fever speed in fever time and with the level speed otherwise.
    float speed = GameInfo::getFeverTime() ? feverSpeed_ : GameInfo::getLevelSpeed();
    float d = step * float(riseSpeed_) * speed;
    if (!isFinite(d)) return;
    float left = boxParameters_->getLeftTileSpeed();
    float right = boxParameters_->getRightTileSpeed();
    // Far walls move at half the near walls' rate. E.g. a step of 0.016, a rise speed of 100, a
    // speed of 1 and a tile speed of 1 give 1.6 px for the near wall and 0.8 px for the far one; a
    // positive value moves the wall down.
    if (walls_[0]) walls_[0]->addYOffset(d * left);
    if (walls_[1]) walls_[1]->addYOffset(d * left * 0.5f);
    if (walls_[2]) walls_[2]->addYOffset(d * right);
    if (walls_[3]) walls_[3]->addYOffset(d * right * 0.5f);
}

void GameScene::updateSpeedForBubbles(float step) {
    // There is no speed ramp in the tutorial, in fever time or without speed parameters.
    if (tutorialActive_ || GameInfo::getFeverTime() || !speedParameters_) return;
    // Until the start time, the speed stays where initLevel put it.
    if (levelTime_ < speedParameters_->getStartTime()) return;
    float speed = GameInfo::getLevelSpeed();
    float end = speedParameters_->getEndSpeed();
    // The ramp rate below is 1/length per second; e.g. a length of 20 takes the speed from 1 to 2
    // in 20 s.
    float length = speedParameters_->getAccelTimeLength();
    // A change time of 0 (or less) means no ramp: the end speed at once.
    if (!(length > 0.0f))
        speed = end;
    else
        moveVariableToTarget(&speed, end, 1.0f / length, step);
    // A NaN result is not stored.
    if (isFinite(speed)) GameInfo::setLevelSpeed(speed);
}

// ---- spawning ----

LArray<RoadParameters>* GameScene::currentRoads() const {
    // The mode picks the road list: fever roads in fever time, base roads otherwise.
    if (!boxParameters_) return nullptr;
    return GameInfo::getFeverTime() ? boxParameters_->getRoadsFever() : boxParameters_->getRoadsBase();
}

void GameScene::fillRoadNumbersBlock() {
    LArray<RoadParameters>* roads = currentRoads();
    int n = roads ? roads->count() : 0;
    // Each lane index goes in once; e.g. three roads give {0, 1, 2}. addBubble takes them out at
    // random, so every lane is used once per round.
    for (int i = 0; i < n; ++i) laneBag_.push_back(i);
}

void GameScene::fillContentBlock() {
    ElementChances* c = nullptr;
    if (GameInfo::getFeverTime() && feverParameters_)
        c = feverParameters_->getElementChances();
    else if (boxParameters_)
        c = boxParameters_->getElementChances();
    if (!c) return;
    // k = 1/m, and each kind gets int(k times chance) entries. E.g. chances 10, 20, 40, 30, 0 give
    // m 10 and counts 1, 2, 4, 3, 0, a bag of 10. Chances that are not multiples of m are cut
    // down: 15 with an m of 10 gives 1.
    float m = c->getMinPercentNonZero();
    if (!(m > 0.0f)) return;
    float k = 1.0f / m;
    const std::pair<float, int> kinds[] = {{c->getSpiders(), BC_SPIDER},
                                           {c->getEmptyBubbles(), BC_EMPTY},
                                           {c->getC1(), BC_CANDY_0},
                                           {c->getC2(), BC_CANDY_1},
                                           {c->getC3(), BC_CANDY_GOLD}};
    for (const auto& [chance, kind] : kinds) {
        float product = k * chance;
        int count = (isFinite(product) && product > 0.0f) ? int(product) : 0;
        for (int i = 0; i < count; ++i) contentBag_.push_back(kind);
    }
}

void GameScene::addBubble(bool withCharacter) {
    // Refilled only when empty; fever changes clear the bag, so it refills from the new mode's
    // roads.
    if (laneBag_.empty()) fillRoadNumbersBlock();
    LArray<RoadParameters>* roads = currentRoads();
    if (laneBag_.empty() || !roads || roads->count() == 0) {
        // No lane to spawn on in this mode: skip the spawn (logged once).
        ++skippedSpawns_;
        if (!warnedNoLane_) {
            std::fprintf(stderr, "Play field: the box has no lane for this mode; no bubble spawns\n");
            warnedNoLane_ = true;
        }
        return;
    }
    Bubble* bubble = Bubble::create();
    if (!bubble) return;
    // Retained while it is built; a bubble that gets no content is dropped without joining a
    // layer.
    LRetainScope keep(bubble);
    bubble->setMoveY(float(riseSpeed_));
    bubble->setRadius(kBubbleRadius);
    bubble->y = spawnLine_;
    bubble->setSpeedFactor(1.0f);
    bubble->setFeverSpeed(feverSpeed_);

    // Drawn at random and removed, so the lane is not reused until the bag refills.
    size_t i = LRandom::uniformBelow(uint32_t(laneBag_.size()));
    int lane = laneBag_[i];
    laneBag_.erase(laneBag_.begin() + long(i));
    // A lane beyond the current list is pulled back to the last one.
    if (lane >= roads->count()) lane = roads->count() - 1;
    RoadParameters* road = roads->objectAtIndex(lane);
    float w = ScreenSizeMgr::SCREEN.x;
    // Road position and move width are shares of the screen width; e.g. a position of 0.5 on a 640
    // screen puts the bubble at x 320.
    bubble->setMoveWidth(w * road->getMoveWidth());
    bubble->x = w * road->getPosition();
    bubble->setInitialPos(Vector{bubble->x, bubble->y});
    bubble->setDirection(float(road->getDirection()));
    bubble->setFrequency(road->getFrequency());

    if (!addBubbleContent(bubble, withCharacter)) {
        ++skippedSpawns_;
        if (!warnedNoContent_) {
            std::fprintf(stderr, "Play field: every chance of this mode is zero; no bubble spawns\n");
            warnedNoContent_ = true;
        }
        return;
    }
    bubble->OnIdle();
    if (BubbleContent* c = bubble->getContent()) c->OnIdle();
    bubbleLayer_->addChild(bubble);
}

bool GameScene::addBubbleContent(Bubble* bubble, bool withCharacter) {
    BubbleContent* content = nullptr;
    // A fresh character is made, and characterNext_ is cleared so that only one bubble carries it.
    if (withCharacter) {
        Nibblo* n = Nibblo::create();
        if (!n) return false;
        n->setBubbleContentDelegate(this);
        character_ = n;
        characterNext_ = false;
        content = n;
    } else {
        if (contentBag_.empty()) fillContentBlock();
        // Still empty after a refill means there are no chances or all of them are zero.
        if (contentBag_.empty()) return false;
        size_t i = LRandom::uniformBelow(uint32_t(contentBag_.size()));
        int kind = contentBag_[i];
        contentBag_.erase(contentBag_.begin() + long(i));
        switch (kind) {
            case BC_SPIDER: content = Spider::create(); break;
            case BC_CANDY_0: content = Candy::createWithType(CANDY_KIND_0); break;
            case BC_CANDY_1: content = Candy::createWithType(CANDY_KIND_1); break;
            case BC_CANDY_GOLD: content = Candy::createWithType(CANDY_GOLD); break;
            // BC_EMPTY and any other kind give an empty content.
            default: content = EmptyContent::create(); break;
        }
        if (!content) return false;
    }
    bubble->setBubbleContent(content);
    return true;
}

// ---- touches ----

bool GameScene::processTouchDown(float x, float y, int touchId) {
    (void)touchId;
    // Every path returns true, so the touch counts as handled even when nothing is hit.
    if (characterLost_ || stopped_ || paused_ || !bubbleLayer_->children || bubbleLayer_->childrenCount() == 0)
        return true;
    Bubble* chosen = nullptr;
    int chosenPriority = -1;
    for (int i = 0; i <= bubbleLayer_->children->lastIndex(); ++i) {
        Bubble* b = static_cast<Bubble*>(bubbleLayer_->getChild(i));
        if (!b || !b->getTouchable()) continue;
        float dx = x - b->x, dy = y - b->y;
        // Compares squared distances, with no root: the touch must fall inside the circle of
        // kBubbleRadius round the centre.
        if (dx * dx + dy * dy > kBubbleRadius * kBubbleRadius) continue;
        BubbleContent* c = b->getContent();
        int type = c ? c->getContentType() : CONTENT_EMPTY;
        // A spider under the finger wins at once and ends the search.
        if (type == CONTENT_SPIDER) {
            chosen = b;
            break;
        }
        auto it = touchPriorities_.find(type);
        int priority = it != touchPriorities_.end() ? it->second : 0;
        // The >= test lets a later bubble of equal priority win, and the start value of -1 lets a
        // priority-0 hit be taken; types missing from the table count as 0.
        if (priority >= chosenPriority) {
            chosen = b;
            chosenPriority = priority;
        }
    }
    if (chosen) onBubbleTouch(chosen);
    return true;
}

void GameScene::onBubbleTouch(Bubble* bubble) {
    LRetainScope keep(bubble);
    achievements_->acBubblePopped();
    BubbleContent* c = bubble->getContent();
    if (c && c->getContentType() == CONTENT_SPIDER) achievements_->acSpiderDropped();
    burstBubble(bubble, false);
    // Pops count toward fever only outside fever time and its delays. The count must equal the
    // requirement exactly: e.g. with a requirement of 20, the 20th pop starts fever and resets the
    // count.
    if (!GameInfo::getFeverTime() && feverDelay_ == 0.0f) {
        ++poppedCount_;
        if (poppedCount_ == feverRequirement_) startFeverTime();
        if (delegate_) delegate_->onBubbleBurst();
    }
    // Each tutorial touch moves on to the next step.
    if (tutorialActive_ && tutorialManager_) tutorialManager_->startNextStep();
}

void GameScene::burstBubble(Bubble* bubble, bool silent) {
    // Both are kept alive through their moves between layers below.
    LRetainScope keepBubble(bubble);
    BubbleContent* content = bubble->getContent();
    LRetainScope keepContent(content);
    if (burstParticles_) {
        // The pop particles are placed 100 below the bubble's centre.
        burstParticles_->setPos(Vector{bubble->x, bubble->y + 100.0f});
        burstParticles_->simulate(fxParams(kFxBubblePop), kResParticles, nullptr, nullptr, true);
    }
    bubble->OnBurst();
    // A non-empty content is let go into the falling layer unless the burst is silent. Otherwise
    // it stays in the bubble and, if it was the character, stops being tracked.
    if (content && content->getContentType() != CONTENT_EMPTY && !silent) {
        content->OnBubbleOut(nullptr);
        fallingLayer_->addChild(content);
    } else {
        forgetCharacterIf(content);
    }
    if (!silent) playSound(kSndBubbleBreak);
    // In the burst layer the bubble plays out its burst until update removes it.
    bubbleLayer_->removeChild(bubble);
    burstLayer_->addChild(bubble);
}

void GameScene::forgetCharacterIf(BubbleContent* content) {
    if (content && content == character_) character_ = nullptr;
}

// ---- collisions ----

int GameScene::getCollisionResult(BubbleContent* falling, BubbleContent* held) {
    // A null on either side collides with nothing.
    if (!falling || !held) return COLLISION_NONE;
    int f = falling->getContentType(), h = held->getContentType();
    // Anything that falls onto an empty bubble takes it.
    if (h == CONTENT_EMPTY) return COLLISION_TAKES_BUBBLE;
    switch (f) {
        case CONTENT_CANDY: {
            int j = static_cast<Candy*>(falling)->getCandyType();
            if (h == CONTENT_CANDY) {
                int k = static_cast<Candy*>(held)->getCandyType();
                // Two equal non-gold candies match; unequal candies, or two golds, swap places,
                // and the falling one takes the bubble.
                return (j == k && j != CANDY_GOLD) ? COLLISION_MATCH : COLLISION_TAKES_BUBBLE;
            }
            // Gold knocks a spider out; any other candy is eaten by the spider or by the
            // character.
            if (h == CONTENT_SPIDER) return j == CANDY_GOLD ? COLLISION_GOLD_ON_SPIDER : COLLISION_HELD_EATS;
            return COLLISION_HELD_EATS;  // the character eats it
        }
        case CONTENT_SPIDER:
            // A spider eats a held candy and otherwise takes the bubble.
            return h == CONTENT_CANDY ? COLLISION_FALLING_EATS : COLLISION_TAKES_BUBBLE;
        case CONTENT_CHARACTER:
            if (h == CONTENT_CANDY) return COLLISION_FALLING_EATS;
            if (h == CONTENT_SPIDER) return COLLISION_FIGHT;
            return COLLISION_NONE;
        default:
            return COLLISION_NONE;
    }
}

void GameScene::processCollisionsWithBubble(Bubble* bubble) {
    if (!fallingLayer_->children) return;
    int last = fallingLayer_->children->lastIndex();
    // last is read once, so contents pushed into the falling layer during the loop are not checked
    // against this bubble this frame.
    for (int i = 0; i <= last; ++i) {
        BubbleContent* f = static_cast<BubbleContent*>(fallingLayer_->getChild(i));
        if (!f) continue;
        // Only falling items that are above the loss line, touching the bubble and above its
        // centre (y grows downwards) count.
        if (!(f->y < lossLine_) || !bubble->checkCollision(f) || !(bubble->y > f->y)) continue;
        LRetainScope keepFalling(f);
        BubbleContent* held = bubble->getContent();
        LRetainScope keepHeld(held);
        bubble->OnCollision();
        int r = getCollisionResult(f, held);
        switch (r) {
            case COLLISION_FALLING_EATS: {
                // A score tip appears only when the character is the eater; held is a candy in
                // this case.
                if (f == character_) {
                    onCandyCollected(held);
                    if (ScoreTip* tip = ScoreTip::create(static_cast<Candy*>(held)->getScore())) {
                        tip->setPos(Vector{f->x, f->y});
                        effectsLayer_->addChild(tip);
                    }
                }
                f->OnBubbleIn(held);
                // The falling content leaves the falling layer and replaces the eaten one in the
                // bubble.
                fallingLayer_->removeChildWithID(i);
                bubble->setBubbleContent(f);
                break;
            }
            case COLLISION_HELD_EATS: {
                // held is the character or a spider here; only the character scores.
                if (held == character_) {
                    onCandyCollected(f);
                    if (ScoreTip* tip = ScoreTip::create(static_cast<Candy*>(f)->getScore())) {
                        tip->setPos(Vector{bubble->x, bubble->y});
                        effectsLayer_->addChild(tip);
                    }
                }
                held->OnContentEat(f);
                fallingLayer_->removeChildWithID(i);
                break;
            }
            case COLLISION_TAKES_BUBBLE: {
                // Removed from the falling layer before it moves into the bubble.
                fallingLayer_->removeChildWithID(i);
                // setBubbleContent lets the held content go at the bubble
                // with the bubble's last move.
                bubble->setBubbleContent(f);
                // The pushed-out content falls unless it was empty.
                if (held && held->getContentType() != CONTENT_EMPTY) fallingLayer_->addChild(held);
                f->OnBubbleIn(held);
                if (held) held->OnBubbleOut(f);
                break;
            }
            case COLLISION_GOLD_ON_SPIDER: {
                f->OnContentFight(held);
                held->OnBubbleOut(f);
                // The spider falls and the bubble is left empty. The gold candy stays falling, set
                // at the bubble and sent sideways at 8 times the bubble's horizontal move, in the
                // opposite direction.
                bubble->setBubbleContent(EmptyContent::create());
                fallingLayer_->addChild(held);
                f->setPos(Vector{bubble->x, bubble->y});
                f->setContentMove(Vector{-8.0f * bubble->getMove().x, 0.0f});
                break;
            }
            // Both sides get the fight; nothing changes layer here.
            case COLLISION_FIGHT:
                f->OnContentFight(held);
                held->OnContentFight(f);
                break;
            case COLLISION_MATCH: {
                achievements_->acCandyMatched();
                int kind = static_cast<Candy*>(held)->getCandyType();
                // Two kind-0 candies make a kind-1 candy; two kind-1 candies make a gold one with
                // a text tip.
                if (kind == CANDY_KIND_0) {
                    bubble->setBubbleContent(Candy::createWithType(CANDY_KIND_1));
                    GameInfo::incrementCommonMatches();
                    playSound(LRandom::uniformBelow(2) == 0 ? kSndCandyMatch1 : kSndCandyMatch2);
                } else {
                    attachTextTip(Vector{f->x, f->y}, gameString(kStrGoldMatch));
                    bubble->setBubbleContent(Candy::createWithType(CANDY_GOLD));
                    GameInfo::incrementUncommonMatches();
                    playSound(kSndCandyMatchGold);
                }
                // The falling candy is used up.
                fallingLayer_->removeChildWithID(i);
                break;
            }
            default:
                break;
        }
    }
}

// ---- scoring and tips ----

void GameScene::onCandyCollected(BubbleContent* content) {
    // Only candies score.
    if (!content || content->getContentType() != CONTENT_CANDY) return;
    Candy* candy = static_cast<Candy*>(content);
    int score = candy->getScore();
    levelScore_ += score;
    if (GameInfo::getFeverTime()) GameInfo::incrementFeverScores(score);
    Box* box = GameInfo::getCurrentBox();
    int record = box ? GameInfo::getLevelRecord(int(box->getBoxId())) : 0;
    // The record caption shows once per run, outside the tutorial, when the score first passes a
    // positive record.
    if (!tutorialActive_ && !recordShown_ && record > 0 && levelScore_ > record) showNewRecord();
    if (delegate_) delegate_->onCandyCollected(candy);
    achievements_->acCandyCollected();
}

void GameScene::attachTextTip(Vector position, LString* text) {
    ScoreTip* tip = ScoreTip::createWithText(text);
    if (!tip) return;
    tip->setPos(position);
    // Text tips fade at kTextTipFadeSpeed instead of the default rate.
    tip->setSpeed(kTextTipFadeSpeed);
    effectsLayer_->addChild(tip);
}

void GameScene::showNewRecord() {
    // The record caption takes the banner's slot, and the fever caption is hidden.
    if (recordCaption_) recordCaption_->setEnabled(true);
    if (feverCaption_) feverCaption_->setEnabled(false);
    if (feverBanner_) feverBanner_->playTimeline(FX_FEVER_TIME_FEVER_TIME);
    playSound(kSndNibbloFall);
    recordShown_ = true;
}

// ---- air time ----

void GameScene::OnContentBubbleOut(BubbleContent* content) {
    if (!content || content->getContentType() != CONTENT_CHARACTER) return;
    // A new fall starts unarmed, from the character's current height.
    airTimeArmed_ = false;
    airStartY_ = content->y;
}

void GameScene::OnContentFall(BubbleContent* content) {
    if (!content || content->getContentType() != CONTENT_CHARACTER) return;
    // Armed once the character is 0.6 of the screen height below where it left; e.g. 576 px on a
    // 960 screen.
    if (content->y - airStartY_ >= kAirTimeShare * ScreenSizeMgr::SCREEN.y) airTimeArmed_ = true;
}

void GameScene::OnContentBubbleIn(BubbleContent* content) {
    // Fires once per armed fall, for whichever content lands; only the character gets OnAirTime.
    if (!content || !airTimeArmed_) return;
    attachTextTip(Vector{content->x, content->y}, gameString(kStrAirTime));
    if (content->getContentType() == CONTENT_CHARACTER) static_cast<Nibblo*>(content)->OnAirTime();
    airTimeArmed_ = false;
}

// ---- fever time ----

void GameScene::startFeverTime() {
    GameInfo::setFeverTime(true);
    // The pop count restarts for the next fever.
    poppedCount_ = 0;
    // The start delay runs first, and the duration counts only once the delay has ended.
    feverDelay_ = feverParameters_ ? feverParameters_->getStartDelay() : 0.0f;
    feverTimeLeft_ = feverParameters_ ? feverParameters_->getDuration() : 0.0f;
    if (feverCaption_) feverCaption_->setEnabled(true);
    if (recordCaption_) recordCaption_->setEnabled(false);
    if (feverBanner_) feverBanner_->playTimeline(FX_FEVER_TIME_FEVER_TIME);
    playSound(kSndFeverTime);
    // The bags are cleared so that spawns draw from the fever lists.
    contentBag_.clear();
    laneBag_.clear();
}

void GameScene::updateFeverTimers(float step) {
    // E.g. a start delay of 1 and a duration of 10 end fever about 11 s after it starts.
    if (GameInfo::getFeverTime() && feverDelay_ == 0.0f) {
        feverTimeLeft_ -= step;
        if (feverTimeLeft_ <= 0.0f) endFeverTime();
    }
    if (feverDelay_ > 0.0f) {
        feverDelay_ -= step;
        // Clamped so that the == 0 tests elsewhere see an exact zero.
        if (feverDelay_ < 0.0f) feverDelay_ = 0.0f;
    }
}

void GameScene::endFeverTime() {
    GameInfo::setFeverTime(false);
    // The end delay holds back spawning and fever counting after fever.
    feverDelay_ = feverParameters_ ? feverParameters_->getEndDelay() : 0.0f;
    contentBag_.clear();
    laneBag_.clear();
    float coefficient = feverParameters_ ? feverParameters_->getCoefficient() : 0.0f;
    float next = float(feverRequirement_) * coefficient;
    // The next requirement is the old one times the coefficient, truncated: 20 × 1.5 gives 30, and
    // 15 × 1.5 gives 22. A non-finite product gives 0, which the == test in onBubbleTouch never
    // meets.
    feverRequirement_ = isFinite(next) ? int(next) : 0;
}

// ---- losing and revive ----

void GameScene::lose() {
    ++failNumber_;
    playSound(kSndNibbloFallResult);
    if (delegate_) delegate_->onGameLostAnimation();
    // stopped_ is set between the two delegate calls; from here on update returns at once.
    stopped_ = true;
    if (delegate_) delegate_->onGameLost();
}

void GameScene::revive() {
    GameInfo::incrementReviveCount();
    LDictionary* params = LDictionary::create();
    auto put = [params](const char* key, int value) {
        params->setObjectforKey(LNumber::numberWithInt(value), LString::createWithUtf8(key));
    };
    put("current_box", GameInfo::getCurrentBoxIdForAnalytics());
    put("times", int(GameInfo::getReviveCount()));
    put("seconds_played", int(GameInfo::getLevelTime()));
    put("current_score", levelScore_);
    put("fever_times", GameInfo::getFeverCount());
    put("fever_score", GameInfo::getFeverScores());
    put("common_matches", GameInfo::getCommonMatches());
    put("uncommon_matches", GameInfo::getUncommonMatches());
    AnalyticsSupervisor::instance()->log(&GAME_REVIVE_USED, params);
    // Analytics go first, then the run restarts straight into fever.
    paused_ = false;
    stopped_ = false;
    characterLost_ = false;
    // The field is not cleared: play goes on, and the next spawned bubble carries a new character.
    characterNext_ = true;
    startFeverTime();
    sendStartGameAnalytics();
}

// ---- tutorial ----

void GameScene::onTutorialStepStarted(int step) {
    // Steps outside 0..3 are ignored.
    if (step < 0 || step > 3) return;
    // The step's bubble is found by slot. Tutorial bubbles were added in step order, and removal
    // leaves holes, so the slots hold.
    Bubble* bubble = static_cast<Bubble*>(bubbleLayer_->getChild(step));
    if (step < 3) {
        if (!bubble) return;
        if (tutorialHand_) {
            // The hand sits in scene coordinates, so the screen offset is added.
            tutorialHand_->setPos(Vector{bubble->x + ScreenSizeMgr::SCREEN_OFFSET.x,
                                         bubble->y + ScreenSizeMgr::SCREEN_OFFSET.y});
            tutorialHand_->onTap();
        }
        // Step 0's bubble is not made touchable here.
        if (step > 0) bubble->setTouchable(true);
        return;
    }
    if (tutorialHand_) removeChild(tutorialHand_);
    tutorialHand_ = nullptr;
    GameInfo::onTutorialFinished();
    if (CloudAccessor* cloud = CloudAccessor::sharedInstance()) cloud->updateProgress(false);
    // tutorialActive_ is still true, so startGame keeps the field; the last bubble then rises like
    // a lane bubble.
    startGame();
    if (!bubble) return;
    bubble->setTouchable(true);
    bubble->setMoveWidth(ScreenSizeMgr::SCREEN.x * kTutorialSwayWidth);
    bubble->setDirection(1.0f);
    bubble->setFrequency(kTutorialFrequency);
    bubble->setSpeedFactor(1.0f);
    bubble->setFeverSpeed(feverSpeed_);
    bubble->setMoveY(float(riseSpeed_));
}

// ---- drawing and sound ----

void GameScene::draw() {
    BaseElement::preDraw();
    BaseElement::postDraw();
    // Road traces are drawn over the field when the box asks for them.
    if (boxParameters_ && boxParameters_->getTraceRoads()) drawTr();
}

void GameScene::drawTr() {
    LArray<RoadParameters>* roads = currentRoads();
    if (!roads) return;
    // One dot is reused for every point.
    Image* dot = Image::createWithQuad((kResGameplay << 16) | 33);
    if (!dot) return;
    dot->setAnchors(ANCHOR_CENTER);
    dot->setScale(0.1f);
    float w = ScreenSizeMgr::SCREEN.x;
    for (int r = 0; r < roads->count(); ++r) {
        RoadParameters* road = roads->objectAtIndex(r);
        if (!road) continue;
        float y = spawnLine_;
        for (int i = 1; i <= 100; ++i) {
            // Points are 0.1 s apart: x = w × position + w × move width × sin(direction ×
            // frequency × t), and y rises by riseSpeed_ × 0.1 per point. E.g. a rise speed of 100
            // spaces the 100 dots 10 px apart over 1000 px.
            float p = 0.1f * float(i);
            dot->x = w * road->getPosition() +
                     w * road->getMoveWidth() * sinf(float(road->getDirection()) * road->getFrequency() * p);
            dot->y = y;
            // The dot borrows this scene as its parent only while drawing and is detached
            // afterwards.
            dot->parent = this;
            dot->draw();
            y -= float(riseSpeed_) * 0.1f;
        }
    }
    dot->parent = nullptr;
}

void GameScene::playSound(int id) {
    // With no sound manager, sounds are skipped.
    if (soundMgr_) soundMgr_->play(id, 0, 1.0f);
}
