#pragma once
// GameScene: the play field. One full-screen element of the game screen
// that owns every bubble and content of a run: it spawns bubbles along the
// box's lanes from two bags (contents and lanes), moves them, scrolls the
// side walls, speeds the level up over time and applies the rules of play
// (touches, falling contents landing in bubbles, scoring, fever time,
// losing, revive, the tutorial). It reads its settings from the current
// box's parameters in the game state and reports to its owner through
// GameSceneDelegate.
//
// The frame step is deterministic: every random draw goes through the
// program's seedable source (LRandom), so with a fixed seed, a fixed step
// and the same touches a run repeats exactly.

#include <map>
#include <memory>
#include <vector>

#include "classes/BoxParameters/BoxParameters.h"
#include "classes/game/GameObjects/BubbleContent.h"
#include "classes/game/TutorialManager.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"

class LDictionary;
class SoundMgr;
class FeverTimeParameters;
class SpeedParameters;
class RoadParameters;
class FlashAnimation;
class AchievementManager;
class WYVBaseElement;
class Bubble;
class Candy;
class TiledDynamicBgr;
class TutorialHand;
namespace LF {
namespace ParticleSystem {
class LParticleSystem;
}
}  // namespace LF

// What the play field tells its owner (the game screen).
class GameSceneDelegate {
public:
    // A run has just been lost, before the scene stops.
    virtual void onGameLostAnimation() = 0;
    // The run is lost and the scene has stopped (revive or result).
    virtual void onGameLost() = 0;
    // The character ate a candy; the score changed.
    virtual void onCandyCollected(Candy* candy) = 0;
    // A pop was counted towards fever time.
    virtual void onBubbleBurst() = 0;
    // The tutorial begins.
    virtual void onTutorialStart() = 0;
    // A run begins (after the tutorial or at any start).
    virtual void onTutorialEnd() = 0;
    virtual ~GameSceneDelegate() = default;
};

// Content kinds of the content bag.
enum BCTypes : int {
    BC_EMPTY = 0,
    BC_SPIDER = 1,
    BC_CANDY_0 = 2,
    BC_CANDY_1 = 3,
    BC_CANDY_GOLD = 4,
};

// Results of GameScene::getCollisionResult.
enum CollisionResult : int {
    COLLISION_NONE = -1,
    COLLISION_FALLING_EATS = 0,   // the falling content eats the held candy
    COLLISION_HELD_EATS = 1,      // the held content eats the falling candy
    COLLISION_TAKES_BUBBLE = 2,   // the falling content takes the bubble
    COLLISION_GOLD_ON_SPIDER = 3, // a gold candy knocks the spider out
    COLLISION_FIGHT = 4,          // the falling character meets a held spider
    COLLISION_MATCH = 5,          // two like candies match
};

class GameScene : public BaseElement, public TimelineDelegate, public TutorialDelegate,
                  public BubbleContentDelegate {
public:
    // Bubble geometry and the lines of the field (logic units).
    static constexpr float kBubbleRadius = 100.0f;
    static constexpr float kMaxStep = 0.1f;
    static constexpr int kRiseSpeed = 200;
    static constexpr float kTopMarginFactor = 1.2f;
    // A tip is removed this many seconds after it was added.
    static constexpr float kTipLifetime = 5.0f;

    const char* className() const override { return "GameScene"; }
    // Autoreleased; the parameters are accepted and not used.
    static GameScene* create(GameSceneDelegate* delegate, const LDictionary* parameters);
    virtual GameScene* init(GameSceneDelegate* delegate, const LDictionary* parameters);

private:
    // The base class's initialiser stays out of reach: this class is set
    // up only through the one above.
    using BaseElement::init;

public:
    void dealloc() override;

    // Starts a run (or the tutorial, when the game state asks for it) with
    // the current box parameters of the game state (checked when the game
    // was loaded).
    virtual void show();
    // Continues a lost run: a new character and a fever time.
    virtual void revive();

    void setPause(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }
    // Whether the character fell out of the field.
    bool isLevelEnded() const { return characterLost_; }
    // Set after a loss until revive or the next show.
    bool isStopped() const { return stopped_; }
    int getLevelScore() const { return levelScore_; }
    int getPopedBubblesCount() const { return poppedCount_; }
    int getFailNumber() const { return failNumber_; }
    bool isTutorialActive() const { return tutorialActive_; }

    // ---- element hooks ----
    void update(float dt) override;
    void draw() override;
    // Pops the touched bubble; always takes the touch.
    bool processTouchDown(float x, float y, int touchId) override;

    // Spawns one bubble on the next lane of the bag.
    virtual void addBubble(bool withCharacter);

    // ---- rules ----
    void onBubbleTouch(Bubble* bubble);
    void burstBubble(Bubble* bubble, bool silent);
    void processCollisionsWithBubble(Bubble* bubble);
    static int getCollisionResult(BubbleContent* falling, BubbleContent* held);
    void onCandyCollected(BubbleContent* candy);
    void attachTextTip(Vector position, LString* text);
    void showNewRecord();
    void startFeverTime();
    void updateFeverTimers(float step);
    void endFeverTime();
    void lose();
    void startGame();

    // BubbleContentDelegate (the character's air time).
    void OnContentBubbleIn(BubbleContent* content) override;
    void OnContentFall(BubbleContent* content) override;
    void OnContentBubbleOut(BubbleContent* content) override;
    // TutorialDelegate.
    void onTutorialStepStarted(int step) override;

    // ---- observation (owner and tests) ----
    WYVBaseElement* getBubbleLayer() const { return bubbleLayer_; }
    WYVBaseElement* getBurstLayer() const { return burstLayer_; }
    WYVBaseElement* getFallingLayer() const { return fallingLayer_; }
    WYVBaseElement* getEffectsLayer() const { return effectsLayer_; }
    // The character of the run while it is on the field, else null.
    BubbleContent* getCharacter() const { return character_; }
    TutorialHand* getTutorialHand() const { return tutorialHand_; }
    TutorialManager* getTutorialManager() const { return tutorialManager_.get(); }
    float getLevelTime() const { return levelTime_; }
    float getSpawnTimer() const { return spawnTimer_; }
    int getFeverRequirement() const { return feverRequirement_; }
    float getFeverTimeLeft() const { return feverTimeLeft_; }
    float getFeverDelay() const { return feverDelay_; }
    bool isRecordShown() const { return recordShown_; }
    bool isCharacterNext() const { return characterNext_; }
    float getLossLine() const { return lossLine_; }
    float getSpawnLine() const { return spawnLine_; }
    int getCharacterTopLine() const { return characterTopLine_; }
    const std::vector<int>& getContentBag() const { return contentBag_; }
    const std::vector<int>& getLaneBag() const { return laneBag_; }
    TiledDynamicBgr* getWall(int index) const { return (index >= 0 && index < 4) ? walls_[index] : nullptr; }
    FlashAnimation* getFeverBanner() const { return feverBanner_; }
    BaseElement* getFeverCaption() const { return feverCaption_.get(); }
    BaseElement* getRecordCaption() const { return recordCaption_.get(); }
    // Number of spawns skipped because the mode had no lane or no content.
    int getSkippedSpawns() const { return skippedSpawns_; }

protected:
    void initTutorial();
    void initTutorialHand();
    void initLevel();
    void removeSceneObjects();
    bool checkBubbleMaxPosition(Bubble* bubble);
    void updateBgrTiles(float step);
    void updateSpeedForBubbles(float step);
    void fillRoadNumbersBlock();
    void fillContentBlock();
    // False when the mode's bag cannot give a content (nothing to draw).
    bool addBubbleContent(Bubble* bubble, bool withCharacter);
    void drawTr();
    void takeRunParameters();
    // The lanes of the current mode (fever or standard), autoreleased.
    LArray<RoadParameters>* currentRoads() const;
    void playSound(int id);
    // Forgets the character when it is this content.
    void forgetCharacterIf(BubbleContent* content);

    GameSceneDelegate* delegate_;  // not retained
    SoundMgr* soundMgr_;           // the application's, not retained
    // The layers, walls, fever banner, tutorial hand and particle systems
    // are children of the scene: the scene's child list keeps them, these
    // members only point at them.
    WYVBaseElement* fallingLayer_;
    WYVBaseElement* bubbleLayer_;
    WYVBaseElement* burstLayer_;
    WYVBaseElement* effectsLayer_;
    BubbleContent* character_;  // not retained
    std::vector<int> contentBag_;
    std::vector<int> laneBag_;
    utility::shared<BoxParameters> boxParameters_;
    // Parts of boxParameters_, which keeps them.
    FeverTimeParameters* feverParameters_;
    SpeedParameters* speedParameters_;
    TiledDynamicBgr* walls_[4];   // children
    FlashAnimation* feverBanner_;  // a child
    AchievementManager* achievements_;  // the process-wide instance
    std::unique_ptr<TutorialManager> tutorialManager_;
    TutorialHand* tutorialHand_;  // a child while the tutorial runs
    LF::ParticleSystem::LParticleSystem* ambientParticles_;  // a child
    LF::ParticleSystem::LParticleSystem* burstParticles_;    // a child
    bool paused_;
    bool stopped_;
    bool characterLost_;
    float levelTime_;
    float spawnTimer_;
    int levelScore_;
    int feverRequirement_;
    int poppedCount_;
    float feverTimeLeft_;
    float feverSpeed_;
    float feverDelay_;
    // Kept by the scene as well as by the banner's text box, so that the
    // rules can switch them even when the banner has no box to hold them.
    utility::shared<BaseElement> feverCaption_;
    utility::shared<BaseElement> recordCaption_;
    bool recordShown_;
    bool characterNext_;
    int failNumber_;
    bool tutorialActive_;
    float topMarginFactor_;
    float lossLine_;
    float maxStep_;
    int riseSpeed_;
    float spawnLine_;
    int characterTopLine_;
    bool airTimeArmed_;
    float airStartY_;
    std::map<int, int> touchPriorities_;
    int skippedSpawns_;
    bool warnedNoLane_;
    bool warnedNoContent_;
};

// Logs GAME_LEVEL_STARTED with the current box and the start reason.
void sendStartGameAnalytics();
