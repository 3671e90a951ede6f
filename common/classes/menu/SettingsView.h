#pragma once
// The menu's settings screen: a full-screen panel with the close button,
// the music and sound switches, the restore-purchases button, the button
// that turns on cloud progress, and the application's version. The menu
// makes it once, keeps it as a hidden child and shows or hides it in place;
// the close and cloud buttons are reported to the menu.

#include "classes/common/WyvView.h"
#include "classes/helpers/PurchaseManager.h"
#include "visual/widgets/Processing.h"

class LButton;
class MenuViewRoot;
class Text;
class ToggleButton;

class SettingsViewDelegate {
public:
    // 2: close, 4: cloud.
    virtual void onSettingsViewButtonPressed(int id) = 0;
    virtual ~SettingsViewDelegate() = default;
};

class SettingsView : public WyvView, public PurchaseMgrDelegate, public ProcessingDelegate {
public:
    enum ButtonId : int { BUTTON_SOUND = 0, BUTTON_MUSIC = 1, BUTTON_CLOSE = 2, BUTTON_RESTORE = 3, BUTTON_CLOUD = 4 };

    const char* className() const override { return "SettingsView"; }

    // Autoreleased; null when its pictures are not loaded.
    static SettingsView* create(MenuViewRoot* root, SettingsViewDelegate* delegate);
    virtual SettingsView* init(MenuViewRoot* root, SettingsViewDelegate* delegate);

private:
    // The base class's initialiser stays out of reach: this class is set
    // up only through the one above.
    using WyvView::init;

public:
    void dealloc() override;

    // Visible and enabled / invisible and disabled.
    void show();
    void hide();
    bool isShown() { return isEnabled(); }

    // ---- PurchaseMgrDelegate: a restore ended ----
    void boxPurchased(BoxId) override {}
    void boxPurchaseFailed(IapErrorCode) override {}
    void finishedRestoringPurchasedItems() override;
    void failedRestoringPurchasedItems() override;
    void handleUserProcessingInterrupt() override {}
    void onChildDeactivated(int id) override;

    ToggleButton* getMusicToggle() const { return musicToggle; }
    ToggleButton* getSoundToggle() const { return soundToggle; }
    LButton* getCloudButton() const { return cloudButton; }
    LButton* getRestoreButton() const { return restoreButton; }
    LButton* getCloseButton() const { return closeButton; }
    Processing* getRestoreOverlay() const { return restoreOverlay.get(); }
    Text* getVersionLabel() const { return versionLabel; }

private:
    void onRestorePressed();
    void onCloudPressed();
    void hideRestoreOverlay();

    MenuViewRoot* root = nullptr;              // not retained
    SettingsViewDelegate* delegate = nullptr;  // not retained (the menu)
    utility::shared<Processing> restoreOverlay;  // while shown
    ToggleButton* musicToggle = nullptr;
    ToggleButton* soundToggle = nullptr;
    LButton* closeButton = nullptr;
    LButton* restoreButton = nullptr;
    LButton* cloudButton = nullptr;
    Text* versionLabel = nullptr;
};
