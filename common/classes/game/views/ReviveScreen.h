#pragma once
// The revive offer after a lost run: a five-second countdown, the revive
// button (a rewarded video continues the run), the run's score and the
// character waving from its bubble. When the countdown ends the result
// screen replaces it without any press.

#include "classes/common/WyvView.h"
#include "visual/primitives/RectangleElement.h"

class LButton;
class LTPopup;

class ReviveScreenDelegate {
public:
    // 0 revive chosen, 1 countdown ended.
    virtual void onReviveScreenButtonPressed(int answer) = 0;
    virtual int getLevelScore() = 0;
    virtual ~ReviveScreenDelegate() = default;
};

class ReviveScreen : public WyvView {
public:
    static constexpr float kCountdown = 5.0f;
    static constexpr RGBAColor kTextColour{97 / 255.0f, 0, 68 / 255.0f, 1};

    const char* className() const override { return "ReviveScreen"; }

    // Autoreleased; null when the screen's pictures are not loaded.
    static ReviveScreen* create(View* parent, ReviveScreenDelegate* delegate);
    virtual ReviveScreen* initWithParentDelegate(View* parent, ReviveScreenDelegate* delegate);

    void update(float dt) override;
    void addAndUpdateResultTimer();
    void addAndUpdateScoreLabel();
    // The revive button's press: the video when it can be shown, else an
    // error popup while the countdown goes on.
    void onReviveButtonPressed();

    // The digit the timer shows with that many seconds left: 5 at the
    // start, 4 from 4.3 s, ..., 0 during the last 0.3 s.
    static int timerDigit(float timeLeft);
    // The timer's text: "00:0" and the digit.
    static LString* timerText(float timeLeft);

    float getTimeLeft() const { return timeLeft; }
    bool isCounting() const { return counting; }
    BaseElement* getTimerText() const { return timerTextBox; }
    LButton* getReviveButton() const { return reviveButton; }
    LTPopup* getErrorPopup() const { return errorPopup; }

    ReviveScreenDelegate* delegate;  // not retained
    float timeLeft;
    bool counting;
    BaseElement* caption;       // child
    BaseElement* scoreRow;      // child
    BaseElement* timerFrame;    // child
    BaseElement* timerTextBox;  // in the frame
    int shownDigit;             // the digit of timerTextBox
    LButton* reviveButton;      // child
    BaseElement* character;     // child
    LTPopup* errorPopup;        // child while shown; not retained
};
