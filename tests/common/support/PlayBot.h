#pragma once
// Headless players for whole runs of the play field: they look at the
// bubbles as a player sees them and tap at a human pace. Used to tune the
// boxes' settings and to check that the shipped ones reward playing well.

#include <string>
#include <vector>

#include "classes/game/GameScene.h"
#include "math/Geometry.h"

class Bubble;

namespace playtest {

enum class BotPolicy {
    Idle,    // never touches the screen
    Simple,  // spiders that fall out harmlessly first, then candies above
             // the character, a jump to a bubble below when the character
             // nears the top, then a candy above a like one (a match)
    Strong,  // plays each possible tap forward on a model of what the
             // screen shows (FieldModel) and takes the one that ends best:
             // candies into the character's path, spiders away, jumps that
             // land
};

const char* policyName(BotPolicy policy);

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

// The bubble the simple policy would tap now, or null (null always for the
// idle policy).
Bubble* chooseBubble(GameScene* scene, BotPolicy policy);

// The play field as the player sees it, moved on by the game's rules of
// motion, falling and landing (the collision rule is the game's own,
// GameScene::getCollisionResult) without anything new: no bubble spawns in
// the model, because the player cannot know which will come. Bubbles that
// have not yet come into sight are left out.
class FieldModel {
public:
    struct Body {
        BubbleContent* what = nullptr;  // a content of the same type and kind (the rule's input); null: empty
        int type = CONTENT_EMPTY;
        int kind = -1;  // candy kind, else -1
        bool character = false;
        float x = 0.0f, y = 0.0f;
        float vx = 0.0f, vy = 0.0f;
    };
    struct Ball {  // a rising bubble
        Bubble* real = nullptr;
        Body content;
        float x = 0.0f, y = 0.0f;
        float initialX = 0.0f;
        float sway = 0.0f, direction = 0.0f, frequency = 0.0f, phase = 0.0f;
        float speedFactor = 1.0f, moveSpeed = 0.0f, feverSpeed = 0.0f, radius = 0.0f;
        Vector lastMove{0.0f, 0.0f};
        bool touchable = true;
        bool alive = true;
    };

    // What the scene shows now; with everything, also the bubbles still
    // below the screen's edge (for checking the model against the game).
    static FieldModel capture(GameScene* scene, bool everything = false);

    // The bubble a touch at p pops, by the game's touch rule (the first
    // spider within reach, else the highest touch priority, the later one
    // on a tie), or -1.
    int touchTarget(Vector p) const;
    // A counted pop of the bubble, as a touch does it.
    void pop(int ball);
    // One frame of 1/60 s.
    void step();

    // The bubble that holds the character, or -1.
    int characterBall() const;
    // The falling character, or -1.
    int fallingCharacter() const;

    std::vector<Ball> balls;      // in the bubble layer's order
    std::vector<Body> falling;    // in the falling layer's order
    bool characterLost = false;
    int scoreGained = 0;
    int countedPops = 0;
    int spidersDropped = 0;  // spiders that fell out of the field
    int candiesLost = 0;     // candies that fell out of the field
    int frames = 0;

private:
    void release(Body body, float x, float y, Vector velocity);
    BubbleContent* candyOfKind(int kind) const;
    void startFever();

    // Lines of the field and the run's state the motion depends on.
    float oy_ = 0.0f, screenH_ = 0.0f, lossLine_ = 0.0f;
    int characterTopLine_ = 0;
    float levelTime_ = 0.0f, levelSpeed_ = 1.0f;
    float startTime_ = 0.0f, endSpeed_ = 1.0f, accelLength_ = 0.0f;
    bool fever_ = false;
    float feverDelay_ = 0.0f, feverLeft_ = 0.0f;
    float feverStartDelay_ = 0.0f, feverEndDelay_ = 0.0f, feverDuration_ = 0.0f, feverCoefficient_ = 0.0f;
    int poppedCount_ = 0, feverRequirement_ = 0;
    bool tutorial_ = false;
    // Contents of the scene by candy kind, for candies a match makes.
    BubbleContent* candies_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace playtest
