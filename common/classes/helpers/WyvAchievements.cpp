/*
 * Defines the eighteen achievement globals and builds them all from one table. createAll walks
 * kDefinitions in order. It makes each Achievement from its name, title string id, type and
 * target, then stores it both in its global and in g_families at the row's position. family and
 * descriptionStringIdForTitle rely on the same layout: three consecutive rows per family, with
 * title entries 20 to 37 in row order. Every pointer stays null until createAll has run.
 */
#include "classes/helpers/WyvAchievements.h"

Achievement* acFloater1 = nullptr;
Achievement* acFloater2 = nullptr;
Achievement* acFloater3 = nullptr;
Achievement* acBubble1 = nullptr;
Achievement* acBubble2 = nullptr;
Achievement* acBubble3 = nullptr;
Achievement* acSpider1 = nullptr;
Achievement* acSpider2 = nullptr;
Achievement* acSpider3 = nullptr;
Achievement* acMatcher1 = nullptr;
Achievement* acMatcher2 = nullptr;
Achievement* acMatcher3 = nullptr;
Achievement* acScorer1 = nullptr;
Achievement* acScorer2 = nullptr;
Achievement* acScorer3 = nullptr;
Achievement* acCandies1 = nullptr;
Achievement* acCandies2 = nullptr;
Achievement* acCandies3 = nullptr;

namespace {

// One table row: global is the address of the pointer to fill, and titleEntry is an entry of the
// strings file that wyvStringId turns into a string id.
struct Definition {
    Achievement** global;
    const char* name;
    int titleEntry;
    AchievementType type;
    int target;
};

// Row order is load-bearing: row i goes to family i / 3, rank i % 3, and
// descriptionStringIdForTitle assumes row i has titleEntry 20 + i, so inserting or reordering rows
// breaks both.
const Definition kDefinitions[] = {
    {&acFloater1, "acFloater1", 20, ACHIEVEMENT_COUNTED, 20},
    {&acFloater2, "acFloater2", 21, ACHIEVEMENT_COUNTED, 300},
    {&acFloater3, "acFloater3", 22, ACHIEVEMENT_COUNTED, 5000},
    {&acBubble1, "acBubble1", 23, ACHIEVEMENT_COUNTED, 500},
    {&acBubble2, "acBubble2", 24, ACHIEVEMENT_COUNTED, 5000},
    {&acBubble3, "acBubble3", 25, ACHIEVEMENT_COUNTED, 10000},
    {&acSpider1, "acSpider1", 26, ACHIEVEMENT_COUNTED, 15},
    {&acSpider2, "acSpider2", 27, ACHIEVEMENT_COUNTED, 250},
    {&acSpider3, "acSpider3", 28, ACHIEVEMENT_COUNTED, 1000},
    {&acMatcher1, "acMatcher1", 29, ACHIEVEMENT_COUNTED, 50},
    {&acMatcher2, "acMatcher2", 30, ACHIEVEMENT_COUNTED, 500},
    {&acMatcher3, "acMatcher3", 31, ACHIEVEMENT_COUNTED, 5000},
    {&acScorer1, "acScorer1", 32, ACHIEVEMENT_DIRECT, 100},
    {&acScorer2, "acScorer2", 33, ACHIEVEMENT_DIRECT, 300},
    {&acScorer3, "acScorer3", 34, ACHIEVEMENT_DIRECT, 600},
    {&acCandies1, "acCandies1", 35, ACHIEVEMENT_COUNTED, 1000},
    {&acCandies2, "acCandies2", 36, ACHIEVEMENT_COUNTED, 5000},
    {&acCandies3, "acCandies3", 37, ACHIEVEMENT_COUNTED, 10000},
};

// Description strings by family: floaters, bubbles, spiders, matchers,
// scorers, candies.
const int kDescriptionEntries[WYV_FAMILY_COUNT] = {38, 39, 40, 41, 42, 43};

// Set by the first createAll; later calls see it and leave the globals untouched.
bool g_created = false;
// Zero-initialised, so family() hands back three null pointers before createAll.
Achievement* g_families[WYV_FAMILY_COUNT][3] = {};

}  // namespace

void WyvAchievements::createAll() {
    if (g_created) return;
    g_created = true;
    int i = 0;
    for (const Definition& d : kDefinitions) {
        Achievement* a = new Achievement;
        // The framework's registry retains it; the global keeps our reference
        // for the process.
        a->initWith(LString::createWithUtf8(d.name), wyvStringId(d.titleEntry), d.type, d.target, 0);
        *d.global = a;
        // Worked example: row 13 (acScorer2) lands at g_families[4][1], the middle achievement of
        // the scorer family.
        g_families[i / 3][i % 3] = a;
        ++i;
    }
}

bool WyvAchievements::created() { return g_created; }

Achievement* const* WyvAchievements::family(WyvAchievementFamily f) {
    // Out-of-range values, possible with a cast int, give null instead of reading past the array.
    if (f < 0 || f >= WYV_FAMILY_COUNT) return nullptr;
    return g_families[f];
}

int WyvAchievements::descriptionStringIdForTitle(int titleStringId) {
    // Subtracting the strings file's base id (53 << 16) leaves the entry number; ids of other
    // resources fall far outside 20..37 and get 0.
    int entry = titleStringId - wyvStringId(0);
    if (entry < 20 || entry > 37) return 0;
    // Example: the acScorer2 title, entry 33, gives (33 - 20) / 3 = 4, so kDescriptionEntries[4] =
    // 42 and the result is wyvStringId(42).
    return wyvStringId(kDescriptionEntries[(entry - 20) / 3]);
}
