#pragma once
// The card of one box in the menu's column: the box's picture with its
// name, a padlock with the coins needed while the box is locked, and a
// press animation. A press on a locked card is reported at once; a press on
// an unlocked card starts the press animation and is reported when it ends.
// The same class makes the coming-soon card at the end of the column.

#include <vector>

#include "classes/helpers/Box.h"
#include "visual/Timeline.h"
#include "visual/widgets/Button.h"

class BoxManager;
class FlashAnimation;
class Image;

class BoxViewElementDelegate {
public:
    // A locked card was pressed, or an unlocked card's press animation ended.
    virtual void onBoxButtonPressed(BoxId id) = 0;
    // An unlocked card started its press animation.
    virtual void onBoxButtonDown(BoxId id) = 0;
    virtual ~BoxViewElementDelegate() = default;
};

class BoxViewElement : public Button, public TimelineDelegate {
public:
    const char* className() const override { return "BoxViewElement"; }

    // Autoreleased card of the box; null when its pictures are not loaded.
    static BoxViewElement* createWithBox(Box* box, BoxManager* manager, BoxId id, BoxViewElementDelegate* delegate);
    // Autoreleased coming-soon card (button id -1, never reports a press).
    static BoxViewElement* createComingSoon();

    virtual BoxViewElement* initWithBox(Box* box, BoxManager* manager, BoxId id, BoxViewElementDelegate* delegate);
    virtual BoxViewElement* initComingSoon();

    // Shows the card unlocked and plays the padlock's opening.
    void unlockBox();
    // A locked box gets its price again; a box unlocked elsewhere (restore,
    // cloud progress) opens its padlock; otherwise nothing.
    void refreshData();
    // The card keeps the state but has no pressed look.
    void setState(int s) override;
    void timelineFinished(Timeline* timeline) override;

    // What the card shows, for the menu and for tests.
    bool isShownUnlocked() const { return unlockedShown; }
    bool isPressing() const { return pressing; }
    Box* getBox() const { return box.get(); }
    FlashAnimation* getPadlock() const { return padlock; }
    FlashAnimation* getPressAnimation() const { return pressAnimation; }
    Image* getPicture() const { return picture; }
    // The group of the coin and the price, or null (unlocked at creation).
    BaseElement* getCoinsLabel() const { return coinsLabel; }
    // The price the coins label shows (0 without a label).
    int getShownTarget() const { return shownTarget; }

private:
    void onPressed();
    void addUpdateTargetCoins();
    BaseElement* padlockPart();

    bool unlockedShown = false;
    bool pressing = false;
    utility::shared<Box> box;
    BoxManager* boxManager = nullptr;  // not retained (the root view owns it)
    BoxId boxId = BOX_ID_FIRST;
    BoxViewElementDelegate* delegate = nullptr;  // not retained
    FlashAnimation* padlock = nullptr;           // child of the picture
    BaseElement* coinsLabel = nullptr;           // child of the padlock part
    Image* picture = nullptr;                    // child of the press animation's part
    FlashAnimation* pressAnimation = nullptr;    // child
    std::vector<Timeline*> pressTimelines;  // the press animation's, by part
    int pressLeft = 0;
    int shownTarget = 0;
};
