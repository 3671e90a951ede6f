#pragma once
// Quad, string and sound ids of the menu, the box cards and the settings
// screen. Quads are addressed as quad N of resource R (R * 65536 + N).

#include "classes/common/GameQuads.h"

namespace MenuQuads {

using GameQuads::quad;
using GameQuads::string;

constexpr int RES_MENU_MAIN = 47;
constexpr int RES_MENU_LEVELS = 73;
constexpr int RES_MENU_SETTINGS = 23;
constexpr int TREE_BOX_PRESSED = 45;
constexpr int TREE_BOX_LOCKED = 46;

// The menu art: the reference frame, the two backgrounds, the top bar,
// the title, the first two card places (their distance gives the gap of
// the column), the coming-soon card, the top-bar buttons, the coins
// counter and the curtain's place.
constexpr int MENU_BASE = quad(RES_MENU_MAIN, 0);
constexpr int MENU_BGR = quad(RES_MENU_MAIN, 1);
constexpr int MENU_BGR_LIGHT = quad(RES_MENU_MAIN, 2);
constexpr int MENU_TOP_BAR = quad(RES_MENU_MAIN, 3);
constexpr int MENU_TITLE = quad(RES_MENU_MAIN, 4);
constexpr int MENU_CARD = quad(RES_MENU_MAIN, 5);
constexpr int MENU_NEXT_CARD = quad(RES_MENU_MAIN, 6);
constexpr int MENU_SOON_PICTURE = quad(RES_MENU_MAIN, 18);
constexpr int MENU_SOON_CARD = quad(RES_MENU_MAIN, 19);
constexpr int MENU_SOON_TEXT = quad(RES_MENU_MAIN, 20);
constexpr int MENU_ACHIEVEMENTS_PLACE = quad(RES_MENU_MAIN, 21);
constexpr int MENU_ACHIEVEMENTS_ICON = quad(RES_MENU_MAIN, 22);
constexpr int MENU_LEADERBOARDS_PLACE = quad(RES_MENU_MAIN, 23);
constexpr int MENU_LEADERBOARDS_ICON = quad(RES_MENU_MAIN, 24);
constexpr int MENU_SETTINGS_PLACE = quad(RES_MENU_MAIN, 25);
constexpr int MENU_SETTINGS_ICON = quad(RES_MENU_MAIN, 26);
constexpr int MENU_COINS = quad(RES_MENU_MAIN, 27);
constexpr int MENU_COINS_COIN = quad(RES_MENU_MAIN, 28);
constexpr int MENU_COINS_PAD = quad(RES_MENU_MAIN, 29);
constexpr int MENU_CURTAIN = quad(RES_MENU_MAIN, 30);

// The card art: the lowest box picture (the column's spacer ends at its
// top), the title place, the padlock place and the price counter.
constexpr int LEVELS_PICTURE_LAST = quad(RES_MENU_LEVELS, 2);
constexpr int LEVELS_TITLE = quad(RES_MENU_LEVELS, 4);
constexpr int LEVELS_LOCK = quad(RES_MENU_LEVELS, 5);
constexpr int LEVELS_PRICE = quad(RES_MENU_LEVELS, 6);
constexpr int LEVELS_PRICE_COIN = quad(RES_MENU_LEVELS, 7);
constexpr int LEVELS_PRICE_PAD = quad(RES_MENU_LEVELS, 8);

// Icons of the top bar.
constexpr int ICON_SETTINGS = quad(GameQuads::RES_BUTTONS, 21);
constexpr int ICON_LEADERBOARDS = quad(GameQuads::RES_BUTTONS, 22);
constexpr int ICON_ACHIEVEMENTS = quad(GameQuads::RES_BUTTONS, 23);

// Popup art beyond the widget kit's: the coin and price places of the
// purchase popup, and the place of its text.
constexpr int POPUP_TEXT_WIDE = quad(GameQuads::RES_POPUP, 8);
constexpr int POPUP_COIN = quad(GameQuads::RES_POPUP, 9);
constexpr int POPUP_COINS_TEXT = quad(GameQuads::RES_POPUP, 10);
constexpr int POPUP_PRICE_TEXT = quad(GameQuads::RES_POPUP, 11);

// The settings art: the panel, the close button's place and icon place,
// the two toggles' places, and the two caption buttons with their text
// places.
constexpr int SETTINGS_BASE = quad(RES_MENU_SETTINGS, 1);
constexpr int SETTINGS_CLOSE = quad(RES_MENU_SETTINGS, 2);
constexpr int SETTINGS_SOUND = quad(RES_MENU_SETTINGS, 3);
constexpr int SETTINGS_MUSIC = quad(RES_MENU_SETTINGS, 4);
constexpr int SETTINGS_RESTORE_TEXT = quad(RES_MENU_SETTINGS, 5);
constexpr int SETTINGS_RESTORE = quad(RES_MENU_SETTINGS, 6);
constexpr int SETTINGS_CLOUD_TEXT = quad(RES_MENU_SETTINGS, 7);
constexpr int SETTINGS_CLOUD = quad(RES_MENU_SETTINGS, 8);
constexpr int SETTINGS_BGR = quad(GameQuads::RES_SETTINGS_BGRS, 0);

// Fonts.
constexpr int FONT_BIG = GameQuads::FONT_BIG;
constexpr int FONT_SMALL = GameQuads::FONT_SMALL;
constexpr int FONT_SMALL_DARK = GameQuads::FONT_SMALL_DARK;
constexpr int FONT_BIG_DARK = GameQuads::FONT_BIG_DARK;

// Strings.
constexpr int STR_COMING_SOON = string(6);
constexpr int STR_UNLOCK_WITH_COINS = string(7);
constexpr int STR_UNLOCK_NEED_COINS = string(8);
constexpr int STR_RESTORE = string(17);
constexpr int STR_QUIT_QUESTION = string(44);
constexpr int STR_NO_NETWORK = string(51);
constexpr int STR_VERSION = string(52);
constexpr int STR_CLOUD_SAVE = string(54);
constexpr int STR_QUIT = string(57);
constexpr int STR_STAY = string(58);
constexpr int STR_RESTORE_NO_NETWORK = string(61);
constexpr int STR_STORE_NO_PRODUCTS = string(65);
constexpr int STR_PURCHASES_OFF = string(66);
constexpr int STR_ACHIEVEMENTS = string(69);
constexpr int STR_LEADERBOARDS = string(71);
constexpr int STR_PURCHASE_FAILED = string(75);
constexpr int STR_BEST = string(10);
constexpr int STR_TODAY = string(76);

// Sounds.
constexpr int SND_MENU_MUSIC = 51;
constexpr int SND_BOX_OPENED = 38;

// The card's title colour.
constexpr float kTitleR = 131.0f / 255.0f, kTitleG = 54.0f / 255.0f, kTitleB = 7.0f / 255.0f;

}  // namespace MenuQuads
