#pragma once
// The dark brown of the menu's card titles and texts.

namespace MenuStyle {
constexpr float kTitleR = 131.0f / 255.0f, kTitleG = 54.0f / 255.0f, kTitleB = 7.0f / 255.0f;
}  // namespace MenuStyle
