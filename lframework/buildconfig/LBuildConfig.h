#pragma once
// Build configuration of the application: logic resolution, orientation and
// the switches the framework reads at launch.

namespace LBuildConfig {
inline constexpr int preferredScreenWidth = 640;
inline constexpr int preferredScreenHeight = 960;
// 0 portrait, 1 landscape, 2 any.
inline constexpr int buildOrientation = 0;
inline constexpr bool multipleTouchEnabled = false;
inline constexpr bool localizationEnabled = false;
inline constexpr bool enableFPSIndicator = false;
inline constexpr int depthBufferBits = 0;
inline constexpr int stencilBufferBits = 0;
// The first entry is the default locale.
inline constexpr const char* SUPPORTED_LANGS[] = {"en", "ru", "de", "fr", "it", "es", "nl", "br", "zh", "ko", "ja"};
inline constexpr int SUPPORTED_LANGS_COUNT = sizeof(SUPPORTED_LANGS) / sizeof(SUPPORTED_LANGS[0]);
}  // namespace LBuildConfig
