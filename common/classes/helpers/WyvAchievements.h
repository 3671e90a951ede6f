#pragma once
// The game's eighteen achievements, six families of three, created once at
// start-up and kept for the process in the framework's achievement list.

#include "helpers/achievements/Achievement.h"

extern Achievement* acFloater1;
extern Achievement* acFloater2;
extern Achievement* acFloater3;
extern Achievement* acBubble1;
extern Achievement* acBubble2;
extern Achievement* acBubble3;
extern Achievement* acSpider1;
extern Achievement* acSpider2;
extern Achievement* acSpider3;
extern Achievement* acMatcher1;
extern Achievement* acMatcher2;
extern Achievement* acMatcher3;
extern Achievement* acScorer1;
extern Achievement* acScorer2;
extern Achievement* acScorer3;
extern Achievement* acCandies1;
extern Achievement* acCandies2;
extern Achievement* acCandies3;

// Families in the order the achievement manager flushes its counters.
enum WyvAchievementFamily : int {
    WYV_FAMILY_FLOATER = 0,  // games played
    WYV_FAMILY_BUBBLE = 1,   // bubbles popped
    WYV_FAMILY_SPIDER = 2,   // bubbles holding a spider popped
    WYV_FAMILY_MATCHER = 3,  // candies matched
    WYV_FAMILY_SCORER = 4,   // score of one game
    WYV_FAMILY_CANDIES = 5,  // candies collected
    WYV_FAMILY_COUNT = 6
};

// Ids of the strings file (resource 53): entry n is 53 << 16 | n.
constexpr int kWyvStringsResource = 53;
constexpr int wyvStringId(int entry) { return (kWyvStringsResource << 16) | entry; }

class WyvAchievements {
public:
    // Creates the eighteen achievements in table order; later calls do
    // nothing. The application calls it as it finishes launching.
    static void createAll();
    static bool created();
    // The three achievements of a family (null before createAll).
    static Achievement* const* family(WyvAchievementFamily f);
    // The description string id of the family an achievement's title string
    // belongs to; 0 for a title string of no family.
    static int descriptionStringIdForTitle(int titleStringId);
};
