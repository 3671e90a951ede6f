#pragma once
// A headless player for whole runs of the play field: it looks at the
// bubbles as a player sees them and taps at a human pace. Used to tune the
// boxes' settings and to check that the shipped ones stay playable.

#include <string>
#include <vector>

#include "classes/game/GameScene.h"

namespace playtest {

enum class BotPolicy {
    Idle,    // never touches the screen
    Simple,  // spiders that fall out harmlessly first, then candies above
             // the character, a jump to a bubble below when the character
             // nears the top, then a candy above a like one (a match)
};

struct BotRun {
    float seconds = 0.0f;  // run length in game time
    int score = 0;
    int fevers = 0;
    int pops = 0;
    bool capped = false;  // still alive at the time cap
};

// One run of the scene (which must have run show()) stepped at 1/60 s until
// the character is lost or maxSeconds have passed.
BotRun playRun(GameScene* scene, BotPolicy policy, float maxSeconds);

// The bubble the policy would tap now, or null.
Bubble* chooseBubble(GameScene* scene, BotPolicy policy);

}  // namespace playtest
