#pragma once
// Quads and strings of the promotion elements: the curtain (resource 5 and
// the default picture of resource 25), the more-games list in the menu's
// atlas (resource 47) and the promotion button (resource 10). Quads are
// resource * 65536 + index, texts line n of the strings file (resource 53).

#include "classes/common/GameQuads.h"

namespace PromoArt {

using GameQuads::quad;
using GameQuads::string;

constexpr int RES_PROMO = 5;
constexpr int RES_PROMOBANNER = 25;
constexpr int RES_MENU_MAIN = 47;

// Curtain: the pause screen's travel reference, the bottom edge (middle,
// end), the top edge (middle, end), close, next, the banner button's
// place and the pull tab's place under the bottom edge's end.
constexpr int TRAVEL = quad(RES_PROMO, 4);
constexpr int BOTTOM_MIDDLE = quad(RES_PROMO, 5);
constexpr int BOTTOM_END = quad(RES_PROMO, 6);
constexpr int TOP_MIDDLE = quad(RES_PROMO, 7);
constexpr int TOP_END = quad(RES_PROMO, 8);
constexpr int CLOSE = quad(RES_PROMO, 9);
constexpr int NEXT = quad(RES_PROMO, 10);
constexpr int BUTTON_PLACE = quad(RES_PROMO, 11);
constexpr int TAB_PLACE = quad(RES_PROMO, 12);
// The picture shown when the feed has no banner for the curtain.
constexpr int DEFAULT_BANNER = quad(RES_PROMOBANNER, 0);

// Menu atlas: the curtain's place under the top bar (0 is the frame's
// origin, 30 the curtain mark).
constexpr int MENU_BASE = quad(RES_MENU_MAIN, 0);
constexpr int MENU_CURTAIN = quad(RES_MENU_MAIN, 30);
// More-games list: board top, middle and bottom, an entry's board, its
// text box and picture place, three badges, the entry reference, the
// header and the header's text box.
constexpr int LIST_TOP = quad(RES_MENU_MAIN, 7);
constexpr int LIST_MIDDLE = quad(RES_MENU_MAIN, 8);
constexpr int LIST_BOTTOM = quad(RES_MENU_MAIN, 9);
constexpr int ENTRY = quad(RES_MENU_MAIN, 10);
constexpr int ENTRY_TEXT = quad(RES_MENU_MAIN, 11);
constexpr int ENTRY_PICTURE = quad(RES_MENU_MAIN, 12);
constexpr int BADGE_FIRST = quad(RES_MENU_MAIN, 13);
constexpr int ENTRY_PLACE = quad(RES_MENU_MAIN, 15);
constexpr int HEADER = quad(RES_MENU_MAIN, 16);
constexpr int HEADER_TEXT = quad(RES_MENU_MAIN, 17);

// Strings: the default call to action, the list's title.
constexpr int STR_PLAY_NOW = string(50);
constexpr int STR_MORE_GAMES = string(53);

// The pull tab's element tree and its timelines.
constexpr int ARROW_TREE = 1;
constexpr int ARROW_DISAPPEAR = 0;
constexpr int ARROW_APPEAR = 1;
constexpr int ARROW_ATTENTION = 2;
constexpr const char* ARROW_PART = "promo";

}  // namespace PromoArt
