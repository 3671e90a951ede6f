#pragma once
// Identifiers of this build towards outside services: the application id
// (store products, the bundle identifier), the game-service prefix and key,
// and the web address of the application's store page.

namespace LBuildConfig {
// The application's bundle identifier; store product ids are "<APP_ID>.<name>".
inline constexpr const char* APP_ID = "com.example.nibblo";
// Put before game-service ids (ends with a dot; may be empty).
inline constexpr const char* ACHIEVEMENT_PREFIX = "com.example.";
// The application key inside game-service ids.
inline constexpr const char* ACHIEVEMENTS_APP_ID = "wyv";
// Store page of an application: "%@" is replaced by its store id.
inline constexpr const char* STORE_PAGE_URL = "https://apps.example.com/app/id%@";
// Store id of this game's own page, opened by the curtain's default banner.
inline constexpr const char* OWN_STORE_ID = "nibblo";
}  // namespace LBuildConfig
