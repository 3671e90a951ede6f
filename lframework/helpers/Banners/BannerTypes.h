#pragma once
// Kinds and places of the cross-promotion banner systems, with the names the
// banner feed uses for them.

namespace Banners {
inline constexpr int kTypeCount = 6;
inline constexpr int kLocationCount = 7;
}  // namespace Banners

// The kinds of banner systems.
enum BannerSystemType : int {
    BANNER_SYSTEM_CURTAIN = 0,
    BANNER_SYSTEM_INTERSTITIAL = 1,
    BANNER_SYSTEM_MORE_GAMES = 2,
    BANNER_SYSTEM_DAILY_GIFT = 3,
    BANNER_SYSTEM_SPONSORSHIP = 4,
    BANNER_SYSTEM_MISSION = 5,
};

// The places of banner systems.
enum BannerSystemLocation : int {
    BANNER_LOCATION_MAIN_MENU = 0,
    BANNER_LOCATION_PAUSE_MENU = 1,
    BANNER_LOCATION_AFTER_LOAD = 2,
    BANNER_LOCATION_BETWEEN_LEVELS = 3,
    BANNER_LOCATION_MAP_MORE_GAMES = 4,
    BANNER_LOCATION_SPONSORSHIP = 5,
    BANNER_LOCATION_MISSION = 6,
};

// The types callers look systems up with.
inline constexpr BannerSystemType CurtainWrapper = BANNER_SYSTEM_CURTAIN;
inline constexpr BannerSystemType InterstitialWrapper = BANNER_SYSTEM_INTERSTITIAL;
inline constexpr BannerSystemType MoreGamesWrapper = BANNER_SYSTEM_MORE_GAMES;
inline constexpr BannerSystemType SponsorshipWrapper = BANNER_SYSTEM_SPONSORSHIP;

// Feed names of the types and locations, indexed by their values.
inline constexpr const char* typeStrings[Banners::kTypeCount] = {"curtain",     "interstitial", "more_games",
                                                                 "daily_gift",  "sponsorship",  "mission"};
inline constexpr const char* locationStrings[Banners::kLocationCount] = {
    "main_menu", "pause_menu", "after_load", "between_levels", "map_more_games", "sponsorship", "mission"};

namespace Banners {
inline constexpr bool isValidType(int t) { return t >= 0 && t < kTypeCount; }
inline constexpr bool isValidLocation(int l) { return l >= 0 && l < kLocationCount; }
}  // namespace Banners
