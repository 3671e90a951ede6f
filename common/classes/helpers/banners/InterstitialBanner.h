#pragma once
// The full-screen promotion picture of a feed banner, placed on the menu
// after loading or on the game screen between games. It grows in over half
// a second, is modal while shown, and carries an action button and a close
// button that its owner supplies. A tap on the picture outside the buttons
// counts as the action; the back button closes it. Main thread.

#include <memory>

#include "helpers/Banners/BaseBanner.h"
#include "helpers/Banners/InterstitialBannerSystem.h"
#include "visual/Timeline.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/widgets/Button.h"

class InterstitialBannerDelegate {
public:
    virtual void interstitialActionPressed(BaseBanner* banner) = 0;
    virtual void interstitialCancelPressed(BaseBanner* banner) = 0;
    virtual void interstitialOpened(BaseBanner* banner) = 0;
    virtual void interstitialClosed(BaseBanner* banner) = 0;
    // The buttons shown on the picture (autoreleased; null for none).
    virtual Button* provideActionButton(BaseBanner* banner) = 0;
    virtual Button* provideCloseButton(BaseBanner* banner) = 0;
    virtual ~InterstitialBannerDelegate() = default;
};

class InterstitialBanner : public RectangleElement, public ButtonDelegate, public TimelineDelegate {
public:
    enum : int { BUTTON_CLOSE = 0, BUTTON_ACTION = 1 };
    enum : int { TIMELINE_SHOW = 0, TIMELINE_HIDE = 1 };

    const char* className() const override { return "InterstitialBanner"; }

    // Autoreleased interstitial of the banner, or null when its picture
    // cannot be shown (the picture is then asked for again). The picture is
    // decoded on a worker: when it does not decode, the interstitial closes
    // itself.
    static InterstitialBanner* create(BaseBanner* banner, InterstitialBannerDelegate* delegate);
    virtual InterstitialBanner* initWithBannerAndDelegate(BaseBanner* banner, InterstitialBannerDelegate* delegate);

    // The scale that fits a picture of the size to a screen whose physical
    // size is (physicalWidth, physicalHeight) and whose full logic size is
    // full: by the width on narrow and very tall screens, by the height
    // otherwise.
    static float fitScale(Vector picture, Vector physical, Vector full);

    // The buttons both owners (the menu, the game screen) give the picture:
    // the promotion button with the banner's text (string 50 without one),
    // 40 above the bottom, and the small close icon at the top right.
    // Autoreleased; the ids are the owner's.
    static Button* createActionButton(BaseBanner* banner, int id);
    static Button* createCloseButton(int id);

    // The show is counted (PendingShow::shown) when the picture is shown;
    // a picture that does not decode, or an interstitial gone before its
    // picture came, counts nothing.
    void countShowWhenShown(std::unique_ptr<InterstitialBannerSystem::PendingShow> show);

    void update(float dt) override;
    bool processTouchDown(float px, float py, int index) override;
    bool processTouchUp(float px, float py, int index) override;
    bool processButtonDown(L_BASE_BUTTON_EVENT event) override;
    void onButtonPressed(int id) override;
    void timelineFinished(Timeline* timeline) override;

    BaseBanner* getBanner() const { return banner.get(); }
    BaseElement* getPicture() const { return picture; }
    Button* getActionButton() const { return actionButton; }
    Button* getCloseButton() const { return closeButton; }

private:
    utility::shared<BaseBanner> banner;
    InterstitialBannerDelegate* delegate;   // not retained
    BaseElement* picture;                   // child
    Button* actionButton;                   // child or null
    Button* closeButton;                    // child or null
    bool closing;
    std::unique_ptr<InterstitialBannerSystem::PendingShow> pendingShow;
};
