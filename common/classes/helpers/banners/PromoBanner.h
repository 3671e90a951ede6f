#pragma once
// The pull-down promotion curtain at the top of the menu, the pause screen
// and the result screen. Closed, only its bottom edge with the pull tab
// shows; dragging or tapping the tab slides the curtain down over a dimmed
// screen, showing one banner of the promotion feed with its button, the
// previous and next arrows and a close button. The banners come from the
// curtain banner system of the curtain's place.
//
// Threads: after a closing (and on the arrows, and when the feed changes
// while the curtain is closed) the next banner is prepared on a worker
// thread. The main thread chooses the banner and hands the worker only
// plain data (the picture's path); the worker reads and decodes the
// picture into plain memory; the main thread builds the elements from it
// and swaps them in at the first update after the worker is done. The
// worker never touches an element, a banner or any other counted object.

#include <functional>
#include <memory>

#include "helpers/Banners/BannerTypes.h"
#include "helpers/Banners/BaseBanner.h"
#include "helpers/Banners/CurtainBannerSystem.h"
#include "math/Geometry.h"
#include "ios/LObject.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"
#include "visual/widgets/Button.h"
#include "classes/common/WyvProcessing.h"

class FlashAnimation;
class LButton;
class PromoBanner;

// The owner of a curtain (menu, pause and result screens).
class PromoBannerDelegate {
public:
    // A link of the form "lk:<something>" other than a store link.
    virtual void openInternalLink(LString* link) { (void)link; }
    virtual void promoBannerOpen() = 0;
    virtual void promoBannerClose() = 0;
    virtual ~PromoBannerDelegate() = default;
};

// The draggable touch area of the pull tab (and of the more-games
// entries). A press is reported to the delegate when the finger lifts;
// while the finger is down the draggable element follows it vertically
// between its two limits.
class HookButton : public BaseElement {
public:
    const char* className() const override { return "HookButton"; }
    // Autoreleased; touchable with a touch zone of its own.
    static HookButton* create(int id, ButtonDelegate* delegate);
    // Keeps (retains) the element and its present y.
    void setDragableElement(BaseElement* element, float minY, float maxY);
    void dealloc() override;
    void update(float dt) override;

    bool isPressed() const { return pressed; }
    int getId() const { return buttonId; }

    ButtonDelegate* delegate;  // not retained

private:
    bool onDown(float px, float py);
    bool onMove(float px, float py);
    bool onUp();

    int buttonId;
    bool pressed;
    Vector pressPoint;
    Vector drag;
    BaseElement* dragable;  // not retained: an ancestor of the hook
    float startY;
    float lowestY;
    float highestY;
};

// The dimming overlay under an open curtain. It takes every touch; a touch
// near the curtain's bottom edge or below, with the curtain fully open,
// closes the curtain. It never removes itself.
class BProcessing : public WyvProcessing {
public:
    const char* className() const override { return "BProcessing"; }
    static BProcessing* create(PromoBanner* curtain);
    void timelineFinished(Timeline* timeline) override;
    bool processTouchDown(float px, float py, int index) override;

    PromoBanner* curtain;  // not retained: the curtain holds the overlay
};

// A banner view with the banner it shows (none for the default picture).
class BannerData : public LObject {
public:
    const char* className() const override { return "BannerData"; }
    // Autoreleased; keeps both.
    static BannerData* create(BaseElement* view, BaseBanner* banner);

    utility::shared<BaseElement> view;
    utility::shared<BaseBanner> banner;
};

class PromoBanner : public BaseElement,
                    public ButtonDelegate,
                    public TimelineDelegate,
                    public CurtainBannerSystemDelegate {
public:
    using Filter = CurtainBannerSystem::Filter;
    // The pull tab's part of the arrow tree that the banner's picture
    // replaces.
    static constexpr const char* kArrowPart = "promo";

    // Button ids.
    enum : int {
        BUTTON_BANNER = 0,
        BUTTON_DEFAULT_BANNER = 1,
        BUTTON_CLOSE = 2,
        BUTTON_HOOK = 3,
        BUTTON_DIMMER = 4,
        BUTTON_NEXT = 5,
        BUTTON_PREVIOUS = 6,
    };
    // The highest the curtain may be pulled (its top edge below the
    // screen's top).
    static constexpr float kHighestY = 100.0f;

    const char* className() const override { return "PromoBanner"; }

    // A zero-filled, autoreleased object; initWithLocation must follow.
    static PromoBanner* allocAndAutorelease();
    // The curtain of the place, or null when no curtain system exists for
    // it. A top offset other than -1 becomes the process-wide top offset
    // (where the closed curtain's tab ends); -1 keeps the last one.
    PromoBanner* initWithLocation(BannerSystemLocation location, int topOffset, Filter filter);
    void dealloc() override;

    // Opens the curtain at once when its system forces its banner.
    void showBanner();
    void openMainPromo(bool instant);
    void closeMainPromo();
    bool isHidden() const { return hidden; }

    // Registers an element whose y follows the curtain's openness:
    // base.y + openness * travel.y (x parts are not used).
    void addScrollableContainer(BaseElement* element, Vector travel, Vector base);
    // "MAIN_MENU", "PAUSE_MENU", "RESULT_VIEW" or "unknown".
    LString* getPlace() const;

    void update(float dt) override;
    bool processTouchDown(float px, float py, int index) override;
    bool processTouchUp(float px, float py, int index) override;
    bool processTouchMove(float px, float py, int index) override;

    void onButtonPressed(int id) override;
    void timelineFinished(Timeline* timeline) override;
    void bannerSystemUpdated(bool canChangeBanner) override;

    PromoBannerDelegate* delegate;  // not retained

    // ---- state, for the owners and tests ----
    // 0 closed, 1 open (more while pulled past the open place).
    float getOpenness() const;
    float getClosedY() const { return closedY; }
    BaseElement* getMainBanner() const { return mainBanner; }
    BProcessing* getDimmer() const { return dimmer; }
    BaseElement* getLowerContainer() const { return lowerContainer; }
    BaseElement* getUpperContainer() const { return upperContainer; }
    HookButton* getHook() const { return hook; }
    LButton* getNextButton() const { return nextButton; }
    LButton* getPreviousButton() const { return prevButton; }
    FlashAnimation* getArrow() const { return arrow; }
    // The banner shown (null for the default picture) and its view (null
    // while it is still to be made, see makeDueBanner).
    BaseBanner* getShownBanner() const;
    BaseElement* getShownView() const;
    // A banner view is being prepared on the worker thread.
    bool isPreparing() const;
    // A prepared view waits for the next update.
    bool hasPreparedView() const;
    CurtainBannerSystem* getSystem() const { return system.get(); }

    // The atlases the banner's view draws from (the default picture, the
    // banner's button), ended by -1.
    static const int* viewAtlases();

    // The awning along the curtain's bottom, `width` wide: the striped
    // fabric repeated across the width under two rounded ends, the left one
    // the right one mirrored. Its stripes are placed so that both ends cut
    // the same part of one, whatever the width. The right end, to hang the
    // pull tab from, goes to rightEnd when given.
    static BaseElement* createAwning(float width, Image** rightEnd = nullptr);

    // The process-wide top offset (-1 until a curtain sets one).
    static int topOffset;

private:
    struct Preparation;

    void createMainBanner();
    // The view of the banner the system gives now (the forced one when
    // allowed), built on this thread.
    BannerData* createBanner(bool allowForced);
    // The view of a banner with its picture, or of the default picture for
    // a null banner.
    BaseElement* createBannerView(BaseElement* picture, BaseBanner* banner);
    // Chooses the next banner and starts reading its picture on a worker.
    void prepareNextBanner();
    // Builds the prepared view when the worker is done.
    BannerData* takePreparedBanner();
    void swapIn(BannerData* data);
    // Makes the view of the banner to show, when it is still to be made:
    // once the atlases it draws from are in (asked without waiting for the
    // loader), or at once with now (the curtain starts to show; an atlas
    // still put off is then loaded on this thread).
    void makeDueBanner(bool now);
    void logShowEvent();
    void addArrowAttention();

    // Held while the curtain lives: the place may get a new system (a
    // configuration loaded again) while this curtain still shows the old one.
    utility::shared<CurtainBannerSystem> system;
    BannerSystemLocation location;
    BProcessing* dimmer;            // child or null
    BaseElement* lowerContainer;    // child or null
    BaseElement* mainBanner;        // child
    BaseElement* upperContainer;    // child or null
    FlashAnimation* arrow;          // in the main banner
    HookButton* hook;               // on the arrow
    LButton* nextButton;            // in the main banner
    LButton* prevButton;            // in the main banner
    bool hidden;
    float closedY;
    utility::shared<BannerData> currentData;
    bool bannerDue = false;  // the view of currentData is still to be made
    utility::shared<BannerData> nextData;
    std::shared_ptr<Preparation> preparation;
    utility::shared<BaseBanner> preparedBanner;  // while its picture is read
    BaseElement* follower;       // not retained
    Vector followerBase;
    Vector followerTravel;
};
