#pragma once
// The pause menu of a run: resume, restart and menu, and the music and
// effects switches, over a dimmed background. It swallows every touch
// while shown and carries the bottom ad banner.

#include <utility>

#include "classes/common/CurtainHook.h"
#include "classes/common/WyvView.h"
#include "classes/helpers/banners/PromoBanner.h"

class ToggleButton;

class PauseScreenDelegate {
public:
    virtual int getLevelScore() = 0;
    // 0 restart, 1 menu, 2 resume.
    virtual void onPauseScreenButtonPressed(int id) = 0;
    virtual ~PauseScreenDelegate() = default;
};

class PauseScreen : public WyvView, public PromoBannerDelegate {
public:
    enum ButtonId : int { RESTART = 0, MENU = 1, RESUME = 2, EFFECTS = 3, MUSIC = 4 };

    const char* className() const override { return "PauseScreen"; }

    // Autoreleased; null when the pictures are not loaded.
    static PauseScreen* create(PauseScreenDelegate* delegate);
    virtual PauseScreen* initWithDelegate(PauseScreenDelegate* delegate);

    // Places the ad banner on the screen and shows it.
    void show();
    // Hides the ad banner and the screen.
    void hide();
    bool isShown() { return isEnabled(); }

    // The curtain promotion of the pause location (empty until a curtain
    // banner is built on the screen).
    void setCurtain(CurtainHook hook) { curtain = std::move(hook); }
    bool isCurtainOpen() const { return curtain.open(); }
    void closeCurtain() { curtain.shut(); }
    // The curtain banner of the pause location, over the content, which
    // slides down as the curtain opens; it fills in the hook. A curtain
    // left open is open again on the next pause screen.
    void createCurtainBanner();
    PromoBanner* getCurtainBanner() const { return curtainBanner; }
    void promoBannerOpen() override;
    void promoBannerClose() override;

    BaseElement* getContent() const { return content; }
    ToggleButton* getMusicToggle() const { return musicToggle; }
    ToggleButton* getEffectsToggle() const { return effectsToggle; }

    PauseScreenDelegate* delegate;  // not retained
    BaseElement* content;           // child
    ToggleButton* musicToggle;      // in the content
    ToggleButton* effectsToggle;    // in the content
    CurtainHook curtain;
    PromoBanner* curtainBanner;     // child or null
};
