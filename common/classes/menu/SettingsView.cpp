/*
 * Builds the settings screen once in init, placing every control and label at its quad's offset
 * from IMG_MENU_SETTINGS_base inside a screen-sized content element that is centred on the view.
 * Press handlers send close and cloud to the delegate, the two switches to the current SoundMgr,
 * and restore to the root's purchase manager. show and hide only flip the enabled state, and show
 * also decides from the preferences whether the cloud button takes touches. A restore puts up a
 * processing overlay, held in restoreOverlay until either restore callback hides it.
 */
#include "classes/menu/SettingsView.h"

#include "classes/common/Factory.h"
#include "classes/common/LTPopup.h"
#include "classes/common/WyvProcessing.h"
#include "classes/helpers/GameInfo.h"
#include "classes/menu/MenuView.h"
#include "prefs/Preferences.h"
#include "gfx/ScreenSizeMgr.h"
#include "helpers/cloud/CloudStorage.h"
#include "media/SoundMgr.h"
#include "native/ApplicationFunctionality.h"
#include "native/Device.h"
#include "res_gen/Resources.h"
#include "visual/text/Text.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ToggleButton.h"
#include "visual/images/Image.h"

namespace {
// A disabled button is drawn faded.
constexpr float kDisabledAlpha = 0.5f;
}  // namespace

// init returns this on success and null on failure; on failure the freshly allocated view is
// released here, so a failed create leaves nothing behind.
SettingsView* SettingsView::create(MenuViewRoot* r, SettingsViewDelegate* d) {
    SettingsView* v = LAlloc<SettingsView>();
    if (!v->init(r, d)) {
        v->release();
        return nullptr;
    }
    return LAutorelease(v);
}

SettingsView* SettingsView::init(MenuViewRoot* r, SettingsViewDelegate* d) {
    WyvView::init();
    root = r;
    delegate = d;
    Factory::createAndPlaceBackground(IMG_SETTINGS_BGRS_veil, this);

    // Sized to the screen and centred, so the base-relative offsets below land the same way
    // whatever size the view itself has.
    BaseElement* content = BaseElement::create();
    content->setSize(ScreenSizeMgr::SCREEN);
    content->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    addChild(content);
    // The board behind the controls.
    if (Image* panel = Image::createWithQuad(IMG_MENU_SETTINGS_panel)) {
        panel->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        panel->setPos(getRelativeQuadOffset(IMG_MENU_SETTINGS_base, IMG_MENU_SETTINGS_panel));
        content->addChild(panel);
    }

    closeButton = Factory::createAndPlaceMediumIconButtonWithIconOffset(IMG_COMMON_BUTTONS_icon_cross, BUTTON_CLOSE,
                                                                        IMG_MENU_SETTINGS_base, IMG_MENU_SETTINGS_close,
                                                                        IMG_COMMON_BUTTONS_icon_cross, content);
    musicToggle =
        Factory::createAndPlaceAudioButton(IMG_COMMON_BUTTONS_icon_music_on, IMG_COMMON_BUTTONS_icon_music_off,
                                           BUTTON_MUSIC, IMG_MENU_SETTINGS_base, IMG_MENU_SETTINGS_music, content);
    soundToggle =
        Factory::createAndPlaceAudioButton(IMG_COMMON_BUTTONS_icon_sound_on, IMG_COMMON_BUTTONS_icon_sound_off,
                                           BUTTON_SOUND, IMG_MENU_SETTINGS_base, IMG_MENU_SETTINGS_sound, content);
    // The two caption buttons share a wide picture and one size of text
    // box, so that the longer caption is drawn at the shorter one's size.
    auto captionButton = [content](int string, int textQuad, int id, int place) {
        LButton* b = Factory::createBoundedCaptionButtonWithTopAndBottom(
            Factory::string(string), place, textQuad, IMG_MENU_SETTINGS_button_up, IMG_MENU_SETTINGS_button_down, id);
        Factory::placeAt(b, IMG_MENU_SETTINGS_base, place, content);
        return b;
    };
    restoreButton =
        captionButton(STR_STRINGS_RESTORE, IMG_MENU_SETTINGS_restore_text, BUTTON_RESTORE, IMG_MENU_SETTINGS_restore);
    cloudButton = captionButton(STR_STRINGS_CLOUD_SAVE, IMG_MENU_SETTINGS_cloud_text, BUTTON_CLOUD, IMG_MENU_SETTINGS_cloud);
    // Any one of the five controls missing makes init fail; the labels and handlers below are then
    // never set up, and create releases the view.
    if (!closeButton || !musicToggle || !soundToggle || !restoreButton || !cloudButton) return nullptr;
    // The title and the switches' labels, each fitted into its text box.
    struct Label {
        int box, string, font;
    };
    for (const Label& l : {Label{IMG_MENU_SETTINGS_title, STR_STRINGS_SETTINGS, RES_FNT_BIG_FONT},
                           Label{IMG_MENU_SETTINGS_music_label, STR_STRINGS_MUSIC, RES_FNT_SMALL_FONT},
                           Label{IMG_MENU_SETTINGS_sound_label, STR_STRINGS_SOUNDS, RES_FNT_SMALL_FONT}}) {
        BaseElement* text =
            Factory::createTextInContainer(getQuadSize(l.box), Factory::string(l.string), l.font, l.font, ANCHOR_CENTER);
        text->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        text->setPos(getRelativeQuadOffset(IMG_MENU_SETTINGS_base, l.box));
        content->addChild(text);
    }

    // Close and the back key both report BUTTON_CLOSE, so the delegate has one path for leaving
    // the screen.
    closeButton->addPressHandler([this](LButton*) {
        Factory::playTapSound();
        if (delegate) delegate->onSettingsViewButtonPressed(BUTTON_CLOSE);
    });
    musicToggle->addPressHandler([](ToggleButton*) {
        Factory::playTapSound();
        if (SoundMgr* s = SoundMgr::current()) s->toggle(AUDIO_STATE_MUSIC);
    });
    soundToggle->addPressHandler([](ToggleButton*) {
        Factory::playTapSound();
        if (SoundMgr* s = SoundMgr::current()) s->toggle(AUDIO_STATE_EFFECTS);
    });
    restoreButton->addPressHandler([this](LButton*) { onRestorePressed(); });
    cloudButton->addPressHandler([this](LButton*) { onCloudPressed(); });
    // A switch that is off starts in its second (off) look.
    if (SoundMgr* s = SoundMgr::current()) {
        if (!s->isEnabled(AUDIO_STATE_MUSIC)) musicToggle->toggle();
        if (!s->isEnabled(AUDIO_STATE_EFFECTS)) soundToggle->toggle();
    }

    // While the view is disabled (hidden) the handler returns false without playing a sound, so
    // the back press is not taken here.
    setButtonHandler(BASE_BUTTON_BACK, [this]() {
        if (!isEnabled()) return false;
        Factory::playTapSound();
        if (delegate) delegate->onSettingsViewButtonPressed(BUTTON_CLOSE);
        return true;
    });

    LString* version = LString::format(Factory::string(STR_STRINGS_VERSION),
                                       LNative::ApplicationFunctionality::getVersion(true)->asUtf8());
    // Allocated and initialised in two steps so that a failed init can be released here;
    // versionLabel is then left null, and getVersionLabel returns null.
    versionLabel = LAlloc<Text>();
    if (versionLabel->initWithFontStringAlignandWidth(RES_FNT_SMALL_FONT, version, ANCHOR_RIGHT,
                                                      ScreenSizeMgr::SCREEN.x * 0.9f)) {
        LAutorelease(versionLabel);
        constexpr float kScale = 0.7f;
        versionLabel->setScale(kScale);
        versionLabel->color = RGBAColor{230.0f / 255.0f, 158.0f / 255.0f, 30.0f / 255.0f, 1.0f};
        versionLabel->setAnchors(ANCHOR_RIGHT | ANCHOR_BOTTOM, ANCHOR_RIGHT | ANCHOR_BOTTOM);
        // The label shrinks about its centre: its scaled corner goes into the
        // panel's bottom right corner, clear of the menu's cards. Inset from
        // the side by the frame and the whole rounding of its corner, so
        // that it stands on the panel's face well away from the curve; from
        // the bottom by the frame's lip and a margin, chosen so that its
        // letters stand about as far under the cloud button's pill as above
        // the frame (some 14 units each).
        const Vector screen = ScreenSizeMgr::SCREEN;
        const Vector panelAt = getRelativeQuadOffset(IMG_MENU_SETTINGS_base, IMG_MENU_SETTINGS_panel);
        const Vector panel = getQuadSize(IMG_MENU_SETTINGS_panel);
        constexpr float kInsetX = 48.0f, kInsetY = 21.0f;
        const float marginX = screen.x - (panelAt.x + panel.x) + kInsetX;
        const float marginY = screen.y - (panelAt.y + panel.y) + kInsetY;
        // The label is anchored by its right-bottom corner, but it shrinks about its centre, so
        // each offset adds back half the lost size. Example: a label 200 wide at 0.7 loses 60, so
        // it is moved right by 30, and its drawn right edge then sits marginX in from the screen's
        // right. With a screen 1024 wide and the panel's right edge at 900, marginX is 124 + 48 =
        // 172.
        versionLabel->setPos(Vector{versionLabel->width * (1 - kScale) / 2 - marginX,
                                    versionLabel->height * (1 - kScale) / 2 - marginY});
        addChild(versionLabel);
    } else {
        versionLabel->release();
        versionLabel = nullptr;
    }
    return this;
}

void SettingsView::dealloc() {
    // A restore may still be running when the view goes away; the purchase manager is told to drop
    // this delegate before the object is freed.
    if (root)
        if (PurchaseManager* pm = root->getPurchaseManager()) pm->forgetDelegate(this);
    restoreOverlay = nullptr;
    WyvView::dealloc();
}

void SettingsView::show() {
    setEnabled(true);
    // The cloud can be turned on here only after the cloud copy changed.
    Preferences* prefs = Preferences::myInstance;
    // If there is no preferences instance, or the flag is unset, the cloud button counts as not
    // offered.
    const bool cloudOffered = prefs && prefs->getBooleanForKey(PREFS_CLOUD_NOTIFICATION);
    // A button that is not offered takes no touches and is drawn at half alpha; one that is
    // offered gets full alpha back, because show can run many times.
    cloudButton->setTouchMode(TOUCHABLE, cloudOffered);
    cloudButton->color.a = cloudOffered ? 1.0f : kDisabledAlpha;
}

void SettingsView::hide() { setEnabled(false); }

void SettingsView::onRestorePressed() {
    Factory::playTapSound();
    // Checks run in order: network first, then store availability. Each failure adds an error
    // popup at cloud-popup height and stops before any overlay is shown.
    PurchaseManager* pm = root ? root->getPurchaseManager() : nullptr;
    const float height = Factory::cloudPopupHeight();
    if (!Device::connectedToNetwork()) {
        if (LTPopup* p = Factory::createErrorPopup(height, Factory::string(STR_STRINGS_RESTORE_NO_NETWORK)))
            addChild(p);
        return;
    }
    if (!pm || !pm->isPurchasingAvailable()) {
        if (LTPopup* p = Factory::createErrorPopup(height, Factory::string(STR_STRINGS_STORE_NO_PRODUCTS))) addChild(p);
        return;
    }
    // Any earlier overlay is hidden first, so a second press never leaves two on screen.
    hideRestoreOverlay();
    restoreOverlay = WyvProcessing::create(this);
    ProcessingSupervisor::show(restoreOverlay.get(), this);
    // The overlay stays up until finishedRestoringPurchasedItems or failedRestoringPurchasedItems
    // calls hideRestoreOverlay.
    pm->restorePurchasesWithDelegate(this);
}

void SettingsView::onCloudPressed() {
    Factory::playTapSound();
    if (Preferences* prefs = Preferences::myInstance) {
        // The preferences are written before the cloud notification popup is shown, and the
        // delegate hears BUTTON_CLOUD last.
        prefs->setBooleanForKey(true, props[PROPS_SHOW_CLOUD_SUCCESS], true);
        prefs->setBooleanForKey(true, PREFS_CLOUD_STORAGE_ON, false);
    }
    if (CloudAccessor* cloud = CloudAccessor::sharedInstance()) cloud->showCloudNotificationPopup();
    if (delegate) delegate->onSettingsViewButtonPressed(BUTTON_CLOUD);
}

void SettingsView::hideRestoreOverlay() {
    // Does nothing when no overlay is held, so a restore callback that arrives without a pending
    // overlay is ignored.
    if (!restoreOverlay) return;
    ProcessingSupervisor::hide(restoreOverlay.get());
    restoreOverlay = nullptr;
}

void SettingsView::finishedRestoringPurchasedItems() { hideRestoreOverlay(); }

void SettingsView::failedRestoringPurchasedItems() { hideRestoreOverlay(); }

void SettingsView::onChildDeactivated(int id) { deleteView(id); }
