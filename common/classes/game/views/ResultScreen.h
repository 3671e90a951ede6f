#pragma once
// The end of a game: the score and the previous best over the falling
// character, the score credited as coins, a new best recorded, the score
// reported to the leaderboard, the achievements and the analytics (once,
// when the screen is built), and the home and replay buttons.

#include <utility>
#include <vector>

#include "classes/common/CurtainHook.h"
#include "classes/common/WyvView.h"
#include "classes/helpers/banners/PromoBanner.h"
#include "visual/Timeline.h"
#include "visual/primitives/RectangleElement.h"

class LButton;
class LString;

class ResultScreenDelegate {
public:
    virtual int getLevelScore() = 0;
    // The current box id.
    virtual int getCurrentPack() = 0;
    // 0 replay, 1 home.
    virtual void onResultScreenButtonPressed(int answer) = 0;
    virtual ~ResultScreenDelegate() = default;
};

class ResultScreen : public WyvView, public TimelineDelegate, public PromoBannerDelegate {
public:
    static constexpr RGBAColor kTextColour{97 / 255.0f, 0, 68 / 255.0f, 1};
    enum Answer : int { REPLAY = 0, HOME = 1 };

    const char* className() const override { return "ResultScreen"; }

    // Autoreleased; null when the screen's pictures are not loaded.
    static ResultScreen* create(View* parent, ResultScreenDelegate* delegate);
    virtual ResultScreen* initWithParentDelegate(View* parent, ResultScreenDelegate* delegate);

    void addAndUpdateScoreLabel();
    void addAndUpdateRecordLabel();
    void createButtons();
    // The back button: the same as home.
    void onBackbuttonPressed();
    // The curtain promotion between levels (empty until a curtain banner
    // is built on the screen).
    void setCurtain(CurtainHook hook) { curtain = std::move(hook); }
    bool isCurtainOpen() const { return curtain.open(); }
    void closeCurtain() { curtain.shut(); }
    // The curtain banner between levels, made on top of the screen when the
    // feed has a curtain system there; it fills in the hook.
    void recreateCurtainBanner();
    PromoBanner* getCurtainBanner() const { return curtainBanner; }
    void promoBannerOpen() override {}
    void promoBannerClose() override {}

    void timelineFinished(Timeline* timeline) override;

    bool isNewRecord() const { return newRecord; }
    // The best score before this game (0: none: no best row, the short card).
    int getPreviousRecord() const { return previousRecord; }
    BaseElement* getResultAnimation() const { return resultAnimation; }
    BaseElement* getCharacterAnimation() const { return characterAnimation; }
    LButton* getHomeButton() const { return homeButton; }
    LButton* getReplayButton() const { return replayButton; }
    bool isCharacterIdle() const { return characterIdle; }

    ResultScreenDelegate* delegate;   // not retained
    BaseElement* resultAnimation;     // child
    BaseElement* characterAnimation;  // child
    LButton* homeButton;              // in the result animation
    LButton* replayButton;            // in the result animation
    PromoBanner* curtainBanner;       // child or null
    int score;
    int previousRecord;
    bool newRecord;
    bool answered;
    bool characterIdle;
    // The falling timelines of the character's elements still running.
    int fallingLeft;
    CurtainHook curtain;

private:
    void answer(int id);
    BaseElement* named(const char* name);
    // A text box of the quad's size with the string, in the text colour,
    // into the named element.
    void putCaption(const char* into, int sizeQuad, int stringId);
    // The coin and the number in a row scaled to the named element's height.
    void putNumberRow(const char* into, int number, float coinLift);
};
