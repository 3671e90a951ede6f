#pragma once
// The game's cloud accessor: builds the progress dictionary from the game
// state ("BOX_%d_STATUS", "PREFS_TOTAL_COINS", "IS_TUTORIAL_NEEDED_GLOBAL"),
// merges two of them, applies one, and decides when to ask the player
// about the cloud copy. Main thread only.

#include <functional>

#include "helpers/cloud/CloudStorage.h"

class BoxManager;
class Preferences;

class WYVCloudDelegate {
public:
    virtual void onProgressRestored() = 0;
    virtual ~WYVCloudDelegate() = default;
};

// The two popups of the cloud (the question and the "loaded" notice) are
// drawn by the game's widget kit; the accessor asks for them through this
// interface and hears the player's answer through WYVCloudPopupListener.
class WYVCloudPopups {
public:
    virtual void showCloudQuestion() = 0;
    virtual void showCloudLoaded(bool success) = 0;
    virtual ~WYVCloudPopups() = default;
};

// The answer to either popup (one for the process).
class WYVCloudPopupListener {
public:
    static WYVCloudPopupListener& instance();

    // Close: the cloud is switched off (not saved).
    void popupClosePressed();
    // Button 1 switches the cloud on and merges, stores and applies the
    // progress; any other button switches it off. Either way the question
    // counts as answered.
    void popupCustomButtonPressed(int button);
    void popupClosed() {}

    // Plays a tap sound for each handled press (the game's resource manager).
    static void setTapSound(std::function<void()> play);
};

class WYVCloudAccessor : public CloudAccessor {
public:
    const char* className() const override { return "WYVCloudAccessor"; }

    static WYVCloudAccessor* create();  // autoreleased, initialised
    LObject* init() override;

    LDictionary* getLocalProgress() override;
    LDictionary* mergeProgresses(LDictionary* local, LDictionary* cloud, bool flag) override;
    void applyProgress(LDictionary* progress) override;
    void tryToRestorePurchases() override {}
    void showRestorePopup(bool success) override;
    void updatePurchases() override {}
    void showCloudNotificationPopup() override;
    void onCloudDataChanged() override;

    // True when it showed a popup.
    bool showCloudNotificationPopupIfNessesary();

    void setDelegate(WYVCloudDelegate* delegate) { delegate_ = delegate; }  // not retained
    WYVCloudDelegate* getDelegate() const { return delegate_; }
    // Where the box manager comes from (the root view's); not retained.
    void setBoxManagerSource(std::function<BoxManager*()> source) { boxManagerSource_ = std::move(source); }
    void setPopups(WYVCloudPopups* popups) { popups_ = popups; }  // not retained
    WYVCloudPopups* getPopups() const { return popups_; }

private:
    BoxManager* boxManager();
    Preferences* prefs() const;
    // Boxes, coins and the tutorial flag of a restored progress, saved once.
    void applyProgressValues(LDictionary* progress);

    WYVCloudDelegate* delegate_;
    WYVCloudPopups* popups_;
    std::function<BoxManager*()> boxManagerSource_;
};
