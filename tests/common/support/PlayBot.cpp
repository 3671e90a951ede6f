#include "common/support/PlayBot.h"

#include <algorithm>
#include <cmath>

#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameObjects/BubbleContent.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/helpers/GameInfo.h"
#include "core/FixedStepper.h"
#include "gfx/ScreenSizeMgr.h"
#include "math/LMath.h"

namespace playtest {

namespace {

// A tap every quarter of a second at most: a quick but human player.
constexpr int kFramesBetweenTaps = 15;
// Bubbles are only tapped once they are well on screen.
constexpr float kVisibleMargin = 60.0f;
// A content dropped from a bubble lands in one below when it falls within
// this horizontal distance of its centre (the bubble radius is 100; the
// margin allows for the sway during the fall).
constexpr float kLandingReach = 75.0f;
// The character's bubble pops near the top line: jump before that.
constexpr float kJumpLine = 220.0f;

int contentType(Bubble* b) {
    BubbleContent* c = b ? b->getContent() : nullptr;
    return c ? c->getContentType() : -1;
}

// The bubbles of the field; with onScreen, only those well inside the
// screen, which a player would tap.
std::vector<Bubble*> fieldBubbles(GameScene* scene, bool onScreen) {
    std::vector<Bubble*> out;
    WYVBaseElement* layer = scene->getBubbleLayer();
    const float bottom = ScreenSizeMgr::SCREEN.y - kVisibleMargin;
    for (int i = 0; layer->children && i <= layer->children->lastIndex(); ++i) {
        Bubble* b = static_cast<Bubble*>(layer->getChild(i));
        if (!b || !b->getContent()) continue;
        if (onScreen && !(b->getTouchable() && b->y > kVisibleMargin && b->y < bottom)) continue;
        out.push_back(b);
    }
    return out;
}

std::vector<Bubble*> visibleBubbles(GameScene* scene) { return fieldBubbles(scene, true); }

}  // namespace

Bubble* chooseBubble(GameScene* scene, BotPolicy policy) {
    if (policy == BotPolicy::Idle || scene->isLevelEnded()) return nullptr;
    std::vector<Bubble*> bubbles = visibleBubbles(scene);
    Bubble* home = nullptr;
    for (Bubble* b : bubbles)
        if (contentType(b) == CONTENT_CHARACTER) home = b;
    // While the character falls or is not on screen, wait.
    if (!home) return nullptr;
    // Whether b is below from (greater y) and within reach: where a content
    // dropped from `from` lands on its way down.
    auto below = [](Bubble* from, Bubble* b) { return b->y > from->y && std::fabs(b->x - from->x) < kLandingReach; };
    auto candyKind = [](Bubble* b) {
        return contentType(b) == CONTENT_CANDY ? static_cast<Candy*>(b->getContent())->getCandyType() : -1;
    };

    // 1. A spider that falls out of the field without landing anywhere:
    // one bubble fewer to fear when the character drops.
    for (Bubble* b : bubbles) {
        if (contentType(b) != CONTENT_SPIDER) continue;
        bool lands = false;
        // Bubbles just below the screen's edge catch falling contents too.
        for (Bubble* under : fieldBubbles(scene, false)) lands = lands || (under != b && below(b, under));
        if (!lands) return b;
    }
    // 2. A candy above the character falls onto it and is eaten.
    Bubble* best = nullptr;
    for (Bubble* b : bubbles)
        if (contentType(b) == CONTENT_CANDY && below(b, home) && (!best || b->y > best->y)) best = b;
    if (best) return best;
    // 3. Near the top, the character jumps into a bubble below that holds
    // no spider. (Jumping earlier, say into a candy far below, misses more
    // often than it gains: the bubbles sway while the character falls.)
    if (home->y < kJumpLine) {
        for (Bubble* b : bubbles)
            if (b != home && below(home, b) && contentType(b) != CONTENT_SPIDER) return home;
    }
    // 4. A candy above a like one (not gold) makes a better candy.
    for (Bubble* b : bubbles) {
        int kind = candyKind(b);
        if (kind < 0 || kind == CANDY_GOLD) continue;
        for (Bubble* under : bubbles)
            if (under != b && below(b, under) && candyKind(under) == kind) return b;
    }
    return nullptr;
}

Vector tapPoint(GameScene* scene, Bubble* target) {
    // The touch goes to the bubble of the highest priority within reach of
    // the point; the character's bubble has the lowest. Tap on the side of
    // the target away from its nearest neighbour.
    Vector p{target->x, target->y};
    Bubble* nearest = nullptr;
    float nearestDistance = 0.0f;
    WYVBaseElement* layer = scene->getBubbleLayer();
    for (int i = 0; layer->children && i <= layer->children->lastIndex(); ++i) {
        Bubble* b = static_cast<Bubble*>(layer->getChild(i));
        if (!b || b == target) continue;
        float d = std::hypot(b->x - target->x, b->y - target->y);
        if (d < 200.0f && (!nearest || d < nearestDistance)) {
            nearest = b;
            nearestDistance = d;
        }
    }
    if (nearest && nearestDistance > 0.0f) {
        p.x += (target->x - nearest->x) / nearestDistance * 90.0f;
        p.y += (target->y - nearest->y) / nearestDistance * 90.0f;
    }
    // A finger touches the screen: a bubble swaying out over the edge is
    // tapped on the part that shows.
    const float edge = 10.0f;
    p.x = std::clamp(p.x, edge, ScreenSizeMgr::SCREEN.x - edge);
    p.y = std::clamp(p.y, edge, ScreenSizeMgr::SCREEN.y - edge);
    return p;
}

const char* policyName(BotPolicy policy) {
    switch (policy) {
        case BotPolicy::Idle: return "idle";
        case BotPolicy::Simple: return "simple";
        case BotPolicy::Strong: return "strong";
    }
    return "?";
}

// ---- the model ----

namespace {

FieldModel::Body bodyOf(BubbleContent* c) {
    FieldModel::Body b;
    b.what = c;
    b.type = c ? c->getContentType() : CONTENT_EMPTY;
    b.kind = b.type == CONTENT_CANDY ? static_cast<Candy*>(c)->getCandyType() : -1;
    b.x = c ? c->x : 0.0f;
    b.y = c ? c->y : 0.0f;
    Vector v = c ? c->getContentMove() : Vector{0.0f, 0.0f};
    b.vx = v.x;
    b.vy = v.y;
    return b;
}

int candyScore(const FieldModel::Body& b) {
    return b.type == CONTENT_CANDY && b.what ? static_cast<Candy*>(b.what)->getScore() : 0;
}

}  // namespace

FieldModel FieldModel::capture(GameScene* scene, bool everything) {
    FieldModel m;
    m.oy_ = ScreenSizeMgr::SCREEN_OFFSET.y;
    m.screenH_ = ScreenSizeMgr::SCREEN.y;
    m.lossLine_ = scene->getLossLine();
    m.characterTopLine_ = scene->getCharacterTopLine();
    m.levelTime_ = scene->getLevelTime();
    m.levelSpeed_ = GameInfo::getLevelSpeed();
    m.tutorial_ = scene->isTutorialActive();
    if (BoxParameters* p = GameInfo::getCurrentBoxParameters()) {
        if (SpeedParameters* s = p->getSpeedParameters()) {
            m.startTime_ = s->getStartTime();
            m.endSpeed_ = s->getEndSpeed();
            m.accelLength_ = s->getAccelTimeLength();
        }
        if (FeverTimeParameters* f = p->getFeverTimeParameters()) {
            m.feverStartDelay_ = f->getStartDelay();
            m.feverEndDelay_ = f->getEndDelay();
            m.feverDuration_ = f->getDuration();
            m.feverCoefficient_ = f->getCoefficient();
        }
    }
    m.fever_ = GameInfo::getFeverTime();
    m.feverDelay_ = scene->getFeverDelay();
    m.feverLeft_ = scene->getFeverTimeLeft();
    m.poppedCount_ = scene->getPopedBubblesCount();
    m.feverRequirement_ = scene->getFeverRequirement();

    BubbleContent* character = scene->getCharacter();
    auto note = [&m](BubbleContent* c) {
        if (c && c->getContentType() == CONTENT_CANDY) {
            int kind = static_cast<Candy*>(c)->getCandyType();
            if (kind >= 0 && kind < 3 && !m.candies_[kind]) m.candies_[kind] = c;
        }
    };
    // A bubble comes into sight when its top shows above the screen's
    // bottom edge.
    const float sightLine = m.screenH_ + m.oy_ + GameScene::kBubbleRadius * 0.6f;
    WYVBaseElement* layer = scene->getBubbleLayer();
    for (int i = 0; layer->children && i <= layer->children->lastIndex(); ++i) {
        Bubble* b = static_cast<Bubble*>(layer->getChild(i));
        if (!b || (!everything && b->y > sightLine)) continue;
        Ball ball;
        ball.real = b;
        ball.content = bodyOf(b->getContent());
        ball.content.character = character && b->getContent() == character;
        note(b->getContent());
        ball.x = b->x;
        ball.y = b->y;
        ball.initialX = b->getInitialPos().x;
        ball.sway = b->getMoveWidth();
        ball.direction = b->getDirection();
        ball.frequency = b->getFrequency();
        ball.phase = b->getPhase();
        ball.speedFactor = b->getSpeedFactor();
        ball.moveSpeed = b->getMoveY();
        ball.feverSpeed = b->getFeverSpeed();
        ball.radius = b->getRadius();
        ball.lastMove = b->getMove();
        ball.touchable = b->getTouchable();
        m.balls.push_back(ball);
    }
    WYVBaseElement* fallingLayer = scene->getFallingLayer();
    for (int i = 0; fallingLayer->children && i <= fallingLayer->children->lastIndex(); ++i) {
        BubbleContent* c = static_cast<BubbleContent*>(fallingLayer->getChild(i));
        if (!c) continue;
        Body body = bodyOf(c);
        body.character = c == character;
        note(c);
        m.falling.push_back(body);
    }
    return m;
}

int FieldModel::touchTarget(Vector p) const {
    static const int priority[] = {1, 2, 3, 0};  // empty, candy, spider, character (the game's touch priorities)
    int chosen = -1, chosenPriority = -1;
    for (size_t i = 0; i < balls.size(); ++i) {
        const Ball& b = balls[i];
        if (!b.alive || !b.touchable) continue;
        float dx = p.x - b.x, dy = p.y - b.y;
        if (dx * dx + dy * dy > GameScene::kBubbleRadius * GameScene::kBubbleRadius) continue;
        if (b.content.type == CONTENT_SPIDER) return int(i);
        int pr = priority[b.content.type & 3];
        if (pr >= chosenPriority) {
            chosen = int(i);
            chosenPriority = pr;
        }
    }
    return chosen;
}

int FieldModel::characterBall() const {
    for (size_t i = 0; i < balls.size(); ++i)
        if (balls[i].alive && balls[i].content.character) return int(i);
    return -1;
}

int FieldModel::fallingCharacter() const {
    for (size_t i = 0; i < falling.size(); ++i)
        if (falling[i].character) return int(i);
    return -1;
}

void FieldModel::release(Body body, float x, float y, Vector velocity) {
    if (body.type == CONTENT_EMPTY) return;
    body.x = x;
    body.y = y;
    body.vx = velocity.x;
    body.vy = velocity.y;
    falling.push_back(body);
}

BubbleContent* FieldModel::candyOfKind(int kind) const { return kind >= 0 && kind < 3 ? candies_[kind] : nullptr; }

void FieldModel::startFever() {
    fever_ = true;
    poppedCount_ = 0;
    feverDelay_ = feverStartDelay_;
    feverLeft_ = feverDuration_;
}

void FieldModel::pop(int index) {
    if (index < 0 || index >= int(balls.size()) || !balls[size_t(index)].alive) return;
    Ball& b = balls[size_t(index)];
    b.alive = false;
    release(b.content, b.x, b.y, b.lastMove);
    ++countedPops;
    if (!fever_ && feverDelay_ == 0.0f) {
        ++poppedCount_;
        if (poppedCount_ == feverRequirement_) startFever();
    }
}

void FieldModel::step() {
    const float dt = 1.0f / 60.0f;
    ++frames;
    // Bubbles rise and sway (Bubble::calculatePhysics).
    for (Ball& b : balls) {
        if (!b.alive) continue;
        float factor = b.speedFactor;
        if (b.content.character) {
            const float bottom = float(Bubble::kSlowZoneBottom);
            const float top = float(Bubble::kSlowZoneBottom - Bubble::kSlowZoneHeight);
            if (b.y > top && b.y < bottom)
                factor *= Bubble::kSlowFactor + (b.y - top) * (1.0f - Bubble::kSlowFactor) / float(Bubble::kSlowZoneHeight);
            else if (b.y < top)
                factor *= Bubble::kSlowFactor;
        }
        float speed = fever_ ? b.feverSpeed : levelSpeed_;
        float oldX = b.x, oldY = b.y;
        b.phase += factor * speed * dt;
        b.y -= factor * b.moveSpeed * dt * speed;
        b.x = b.initialX + b.sway * sinf(b.frequency * b.direction * b.phase);
        b.lastMove = Vector{b.x - oldX, b.y - oldY};
    }
    // Contents fall, counted in frames (BubbleContent::update).
    for (Body& f : falling) {
        f.vy += BubbleContent::kGravity;
        f.y += f.vy;
        f.vx *= BubbleContent::kDamping;
        f.x += f.vx;
    }
    levelTime_ += dt;
    // The top line and landings (GameScene::update).
    for (Ball& b : balls) {
        if (!b.alive) continue;
        int line = b.content.character ? characterTopLine_
                                       : int(-oy_ - b.radius * GameScene::kTopMarginFactor);
        if (b.y < float(line)) {
            b.alive = false;
            if (b.content.character) release(b.content, b.x, b.y, b.lastMove);
            continue;
        }
        const bool visible = b.y < oy_ + screenH_ + Bubble::kVisibleMargin && b.y > -oy_ - Bubble::kVisibleMargin;
        const size_t count = falling.size();
        for (size_t i = 0; i < count && i < falling.size(); ++i) {
            Body& f = falling[i];
            if (f.type < 0) continue;  // taken
            float dx = f.x - b.x, dy = f.y - b.y;
            if (!(f.y < lossLine_) || !visible || !(std::sqrt(dx * dx + dy * dy) < b.radius) || !(b.y > f.y)) continue;
            Body held = b.content;
            int r = held.what ? GameScene::getCollisionResult(f.what, held.what)
                              : int(COLLISION_TAKES_BUBBLE);  // an empty bubble takes anything
            Body in = f;
            switch (r) {
                case COLLISION_FALLING_EATS:
                    if (in.character) scoreGained += candyScore(held);
                    b.content = in;
                    f.type = -1;
                    break;
                case COLLISION_HELD_EATS:
                    if (held.character) scoreGained += candyScore(in);
                    f.type = -1;
                    break;
                case COLLISION_TAKES_BUBBLE:
                    f.type = -1;
                    b.content = in;
                    release(held, b.x, b.y, b.lastMove);
                    break;
                case COLLISION_GOLD_ON_SPIDER: {
                    b.content = Body{};
                    release(held, b.x, b.y, b.lastMove);
                    Body& gold = falling[i];  // release may have moved the vector
                    gold.x = b.x;
                    gold.y = b.y;
                    gold.vx = -8.0f * b.lastMove.x;
                    gold.vy = 0.0f;
                    break;
                }
                case COLLISION_MATCH: {
                    int kind = held.kind + 1;
                    b.content.kind = kind;
                    if (BubbleContent* c = candyOfKind(kind)) b.content.what = c;
                    f.type = -1;
                    break;
                }
                default:
                    break;
            }
        }
        falling.erase(std::remove_if(falling.begin(), falling.end(), [](const Body& f) { return f.type < 0; }),
                      falling.end());
    }
    for (Body& f : falling) {
        if (!(f.y > lossLine_)) continue;
        if (f.character) characterLost = true;
        if (f.type == CONTENT_SPIDER) ++spidersDropped;
        if (f.type == CONTENT_CANDY) ++candiesLost;
        f.type = -1;
    }
    falling.erase(std::remove_if(falling.begin(), falling.end(), [](const Body& f) { return f.type < 0; }),
                  falling.end());
    // Fever timers, then the level speed (GameScene::updateFeverTimers,
    // updateSpeedForBubbles).
    if (fever_ && feverDelay_ == 0.0f) {
        feverLeft_ -= dt;
        if (feverLeft_ <= 0.0f) {
            fever_ = false;
            feverDelay_ = feverEndDelay_;
            feverRequirement_ = int(float(feverRequirement_) * feverCoefficient_);
        }
    }
    if (feverDelay_ > 0.0f) feverDelay_ = std::max(0.0f, feverDelay_ - dt);
    if (!tutorial_ && !fever_ && levelTime_ >= startTime_) {
        if (!(accelLength_ > 0.0f))
            levelSpeed_ = endSpeed_;
        else
            moveVariableToTarget(&levelSpeed_, endSpeed_, 1.0f / accelLength_, dt);
    }
}

// ---- the strong player ----

namespace {

// How far ahead a tap is played out: long enough for a dropped content to
// fall through the whole field, and for the character's bubble to reach
// the top when it is near it.
constexpr int kLookAheadFrames = 150;
constexpr int kLongestLookAhead = 300;

// Whether the character, riding its bubble from the model's moment on,
// can still get away before its bubble reaches the top: a jump (its own
// bubble popped) at some later moment, or the fall from the top, that
// lands it in a bubble with time to ride.
bool canGetAway(FieldModel m) {
    constexpr int kJumpEvery = 10;
    constexpr int kLongestRide = 420;
    constexpr float kSafeLanding = 250.0f;  // the landing bubble is this far below the top
    for (int waited = 0; waited < kLongestRide; waited += kJumpEvery) {
        int home = m.characterBall();
        FieldModel jump = m;
        if (home >= 0) jump.pop(home);
        for (int f = 0; f < 120 && !jump.characterLost && jump.characterBall() < 0; ++f) jump.step();
        int landed = jump.characterBall();
        if (landed >= 0 && jump.balls[size_t(landed)].y > kSafeLanding) return true;
        if (home < 0) return false;  // it fell from the top and found nothing
        for (int f = 0; f < kJumpEvery; ++f) m.step();
        if (m.characterLost) return false;
    }
    return true;
}

// What a played-out tap is worth: losing the character outweighs all else
// (later is less bad); then whether it can still get away from the top; then
// score and a character riding low (half a point per unit: the longer the
// ride, the more new bubbles come in below it), counted pops (fever time
// comes sooner) and spiders gone.
float outcome(FieldModel m) {
    while (m.frames < kLongestLookAhead && !m.characterLost) {
        if (m.frames >= kLookAheadFrames && m.falling.empty()) break;
        m.step();
    }
    if (m.characterLost) return -100000.0f + float(m.frames);
    float value = 10.0f * float(m.scoreGained) + 0.5f * float(m.countedPops) + 3.0f * float(m.spidersDropped) -
                  3.0f * float(m.candiesLost);
    int home = m.characterBall();
    if (home >= 0) {
        value += 0.5f * m.balls[size_t(home)].y;
        value += canGetAway(m) ? 0.0f : -1000.0f;
    }
    return value;
}

// The tap (a point) that the strong player makes now; false for none.
bool chooseStrongTap(GameScene* scene, Vector* point) {
    if (scene->isLevelEnded()) return false;
    FieldModel now = FieldModel::capture(scene);
    // While the character falls or is not yet on screen, watch.
    if (now.characterBall() < 0) return false;
    float best = outcome(now);
    bool tap = false;
    std::vector<int> tried;
    for (Bubble* b : visibleBubbles(scene)) {
        Vector p = tapPoint(scene, b);
        int target = now.touchTarget(p);
        if (target < 0 || std::find(tried.begin(), tried.end(), target) != tried.end()) continue;
        tried.push_back(target);
        FieldModel after = now;
        after.pop(target);
        float v = outcome(after);
        // A tap must be clearly better than waiting.
        if (v > best + 1.0f) {
            best = v;
            *point = p;
            tap = true;
        }
    }
    return tap;
}

}  // namespace

BotRun playRun(GameScene* scene, BotPolicy policy, float maxSeconds) {
    BotRun run;
    const int maxFrames = int(maxSeconds * 60.0f);
    int frame = 0;
    int sinceTap = kFramesBetweenTaps;
    while (!scene->isLevelEnded() && frame < maxFrames) {
        if (++sinceTap >= kFramesBetweenTaps) {
            Vector p{0.0f, 0.0f};
            bool tap = false;
            if (policy == BotPolicy::Strong) {
                tap = chooseStrongTap(scene, &p);
            } else if (Bubble* b = chooseBubble(scene, policy)) {
                p = tapPoint(scene, b);
                tap = true;
            }
            if (tap) {
                int before = scene->getBurstLayer()->childrenCount();
                scene->processTouchDown(p.x, p.y, 0);
                if (scene->getBurstLayer()->childrenCount() > before) ++run.pops;
                sinceTap = 0;
            }
        }
        scene->update(float(LF::FixedStepper::kStep));
        ++frame;
    }
    run.seconds = float(frame) / 60.0f;
    run.capped = !scene->isLevelEnded();
    run.score = scene->getLevelScore();
    run.fevers = GameInfo::getFeverCount();
    return run;
}

}  // namespace playtest
