#pragma once
// Helpers of the play-field tests: a logic screen of 640 x 960 without
// offsets, a fixed random seed, the game's preferences, a sound manager
// that records what is played, box parameters from a configuration text,
// and a delegate that records what the scene reports. Without a bundle the
// element trees are absent: bubbles and contents have no animations, so a
// popped bubble is gone on the next frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameObjects/BubbleContent.h"
#include "classes/game/GameScene.h"
#include "classes/helpers/Box.h"
#include "media/SoundMgr.h"
#include "common/support/GameTestSupport.h"

namespace playtest {

// Remembers every played and stopped sound id, in order.
class RecordingSoundMgr : public SoundMgr {
public:
    static RecordingSoundMgr* create();
    void play(int id, int loops, float volume) override;
    void stop(int id, int count) override;
    int playedCount(int id) const;
    std::vector<int> played;
    std::vector<int> stopped;
};

class RecordingDelegate : public GameSceneDelegate {
public:
    void onGameLostAnimation() override { log.push_back("lostAnimation"); }
    void onGameLost() override { log.push_back("lost"); }
    void onCandyCollected(Candy* candy) override;
    void onBubbleBurst() override { log.push_back("burst"); }
    void onTutorialStart() override { log.push_back("tutorialStart"); }
    void onTutorialEnd() override { log.push_back("tutorialEnd"); }
    int count(const std::string& what) const;
    std::vector<std::string> log;
};

// A box configuration: one box with these settings inside <box>, and the
// usual lanes unless the settings bring their own.
std::string boxConfig(const std::string& boxSettings);
// Settings of a plain box: three lanes, standard lanes 1,2,3, candies only,
// fever after `requirement` pops.
std::string plainBox(int requirement = 0, const std::string& extra = "");

// s with the first occurrence of from replaced (s itself when it has none).
std::string replaced(std::string s, const std::string& from, const std::string& to);

class PlayFieldFixture : public gametest::GamePrefsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Parses the configuration and makes its box 0 the current parameters.
    void useConfig(const std::string& config);
    // A scene (retained by the fixture) that has run show().
    GameScene* startScene();
    // n frames of 1/60 s.
    void step(int frames, float dt = 1.0f / 60.0f);

    // A rising bubble holding the content, placed by hand (no sway, speed
    // factor as given), added to the scene's bubble layer.
    Bubble* placeBubble(BubbleContent* content, float x, float y, float speedFactor = 0.0f);
    // A content falling from (x, y) with the velocity, in the falling layer.
    BubbleContent* dropContent(BubbleContent* content, float x, float y, Vector velocity = {0.0f, 0.0f});
    // The scene's own character bubble (addBubble(true)), moved to (x, y)
    // and held still.
    Bubble* placeCharacterBubble(float x, float y);
    // The bubble of the layer that holds the content, or null.
    Bubble* bubbleHolding(BubbleContent* content);

    Box* box_ = nullptr;  // the current box (id 0)
    RecordingSoundMgr* sound_ = nullptr;
    RecordingDelegate delegate_;
    GameScene* scene_ = nullptr;
};

}  // namespace playtest
