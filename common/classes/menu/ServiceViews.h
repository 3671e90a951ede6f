#pragma once
// The game service's achievements and leaderboards views and the two
// cloud-progress popups, drawn with the game's widget kit where the
// platform's services only take note of the request.
//
// The achievements view lists every registered achievement with its title,
// its description (the family's text with the target) and the progress
// kept for it; the leaderboards view has one row per box with its best
// score and today's record, a dash for a box without one (never played,
// or not played today). Both are popups with a close button, as high as
// their rows need up to most of the screen, with a scrolling list.

#include <string>
#include <vector>

#include "classes/helpers/WYVCloudAccessor.h"
#include "visual/widgets/Popup.h"

class BaseElement;
class BoxManager;
class LTPopup;

namespace ServiceViews {

// What one row shows; the rows are made from these.
struct Row {
    std::string title;
    std::string detail;
    std::string value;
    double progress;  // 0..1, or below 0 for no bar
};

// The rows of the two views, in list order.
std::vector<Row> achievementRows();
std::vector<Row> leaderboardRows(BoxManager* boxes);

// The views (autoreleased, shown), named "achievementsView" and
// "leaderboardsView"; null when the popup pictures are not loaded.
LTPopup* createAchievementsView();
LTPopup* createLeaderboardsView(BoxManager* boxes);

}  // namespace ServiceViews

// The cloud question and the "progress loaded" notice, added to a host
// element; the player's answers go to the process's cloud popup listener.
class CloudPopups : public WYVCloudPopups, public PopupDelegate {
public:
    explicit CloudPopups(BaseElement* host) : host_(host) {}
    void showCloudQuestion() override;
    void showCloudLoaded(bool success) override;
    void popupClosePressed(Popup* popup) override;
    void popupCustomButtonPressed(Popup* popup, int id) override;
    void popupClosed(Popup* popup) override;

private:
    BaseElement* host_;  // not retained; outlives this object
};
