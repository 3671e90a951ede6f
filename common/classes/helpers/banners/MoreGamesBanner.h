#pragma once
// The more-games list at the end of the menu's box column: a board with a
// header and up to a few entries of the maker's other games from the
// more-games banner system, each with its picture, a badge and its text.
// Each display starts one banner further on than the last one ended, so
// every banner gets its turn at the top. Once a day the list asks the menu
// to scroll to it. Main thread.

#include "helpers/Banners/MoreGamesBannerSystem.h"
#include "visual/BaseElement.h"
#include "visual/widgets/Button.h"

class MoreGamesBanner : public BaseElement, public ButtonDelegate {
public:
    const char* className() const override { return "MoreGamesBanner"; }

    // Autoreleased list over the system (not retained) showing at most
    // maxCount entries; the list is built at once. Null for a null system.
    static MoreGamesBanner* createWithParams(MoreGamesBannerSystem* system, int maxCount);

    // Rebuilds the list. Without banners the list flags itself for removal.
    void refreshBanners();
    // An entry's touch areas report the banner id: its link is opened.
    void onButtonPressed(int bannerId) override;

    // Whether the menu should scroll to the list now: in the ad session
    // after the one in which a day had passed since the last forced
    // display. Asking may schedule that session (saved).
    static bool shouldForce();
    // The list was shown by force: the day starts again.
    static void setForceShowed();

    // The games' names share one size, the list's: lines kNameLine of the
    // height of the entry's text place, which leaves the usual names room
    // in its width. Only a name too long for the place at that size is
    // shrunk (alone) to fit it.
    static constexpr float kNameLine = 0.75f;
    // A name's text box (a container of the place's size, its text named
    // "text") in the first and second fonts.
    static BaseElement* createName(LString* name, Vector place, int font, int font2);

    // ---- state, for the menu and tests ----
    // Banner ids of the entries, top to bottom.
    const std::vector<int>& getShownIds() const { return shownIds; }
    BaseElement* getEntry(int n);

private:
    // Held while the list lives, as the place may get a new system.
    utility::shared<MoreGamesBannerSystem> system;
    int maxCount;
    std::vector<int> shownIds;
    std::vector<BaseElement*> entries;  // children
};
