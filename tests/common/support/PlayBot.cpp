#include "common/support/PlayBot.h"

#include <cmath>

#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameObjects/BubbleContent.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/helpers/GameInfo.h"
#include "core/FixedStepper.h"
#include "gfx/ScreenSizeMgr.h"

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
    return p;
}

BotRun playRun(GameScene* scene, BotPolicy policy, float maxSeconds) {
    BotRun run;
    const int maxFrames = int(maxSeconds * 60.0f);
    int frame = 0;
    int sinceTap = kFramesBetweenTaps;
    while (!scene->isLevelEnded() && frame < maxFrames) {
        if (++sinceTap >= kFramesBetweenTaps) {
            if (Bubble* b = chooseBubble(scene, policy)) {
                int before = scene->getBurstLayer()->childrenCount();
                Vector p = tapPoint(scene, b);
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
