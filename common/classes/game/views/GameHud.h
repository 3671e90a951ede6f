#pragma once
// The head-up display of a run: the score next to a coin, and the pause
// button. The score keeps its right end in place: every further digit
// moves the label and the coin 25 units to the left. A translucent dark
// plate lies under the coin and the number, from the coin's left to the
// number's right end, so the white digits read on every box's walls.

#include "core/View.h"

class HorizontallyTiledImage;
class Image;
class LButton;

class GameHudDelegate {
public:
    // 0: the pause button.
    virtual void onGameHudButtonPressed(int id) = 0;
    virtual ~GameHudDelegate() = default;
};

class GameHud : public View {
public:
    const char* className() const override { return "GameHud"; }

    // Autoreleased; null when the HUD's pictures are not loaded.
    static GameHud* create(GameHudDelegate* delegate);
    virtual GameHud* initWithDelegate(GameHudDelegate* delegate);

    void addAndUpdateScoreLabel(int score);
    // The HUD shows no pop count.
    void addAndUpdatePopedBubblesCount(int) {}
    // The pause button is hidden while the tutorial runs.
    void onTutorialStart();
    void onTutorialEnd();

    // How far a score's label moves left of a one-digit score's.
    static float digitShift(int score);

    BaseElement* getScoreLabel() const { return scoreLabel; }
    Image* getCoin() const { return coin; }
    HorizontallyTiledImage* getPlate() const { return plate; }
    LButton* getPauseButton() const { return pauseButton; }

    GameHudDelegate* delegate;      // not retained
    HorizontallyTiledImage* plate;  // child, drawn first
    Image* coin;                    // child
    BaseElement* scoreLabel;        // child
    LButton* pauseButton;           // child

private:
    // Stretches the plate over the coin and the label's text.
    void fitPlate();
};
