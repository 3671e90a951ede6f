#pragma once
// The resources, quads, strings, sounds and element trees of the game's
// widgets and screens, under the names these classes use for them.
// Resources, fonts, strings, sounds and timelines come from the generated
// catalogue (res_gen/Resources.h). Quads are addressed as quad N of their
// atlas (resource id x 65536 + N), the index the screens' layout is drawn
// for.

#include "res_gen/Resources.h"

namespace GameQuads {

constexpr int quad(int resource, int index) { return resource * 65536 + index; }
// Line n of the strings file.
constexpr int string(int index) { return RES_STR_STRINGS * 65536 + index; }

// Resources.
constexpr int RES_PROCESSING = RES_IMG_PROCESSING;
constexpr int RES_BUTTONS = RES_IMG_COMMON_BUTTONS;
constexpr int RES_POPUP = RES_IMG_COMMON_POPUP;
constexpr int RES_HUD = RES_IMG_GAME_HUD;
constexpr int RES_PAUSE = RES_IMG_GAME_PAUSE;
constexpr int RES_REVIVE = RES_IMG_REVIVE_SCREEN;
constexpr int RES_SETTINGS_BGRS = RES_IMG_SETTINGS_BGRS;
constexpr int RES_SCREEN = RES_IMG_SCREEN;
constexpr int RES_RESULT = RES_IMG_RESULT_SCREEN;
constexpr int RES_COIN = RES_IMG_COMMON_COIN;

// Fonts.
constexpr int FONT_BIG = RES_FNT_BIG_FONT;
constexpr int FONT_SMALL = RES_FNT_SMALL_FONT;
constexpr int FONT_SMALL_DARK = RES_FNT_SMALL_DARK_FONT;
constexpr int FONT_BIG_DARK = RES_FNT_BIG_DARK_FONT;

// Button pictures.
constexpr int BTN_BIG_UP = quad(RES_BUTTONS, 0);
constexpr int BTN_BIG_DOWN = quad(RES_BUTTONS, 1);
constexpr int BTN_MEDIUM_UP = quad(RES_BUTTONS, 3);
constexpr int BTN_MEDIUM_DOWN = quad(RES_BUTTONS, 4);
constexpr int BTN_SMALL_UP = quad(RES_BUTTONS, 12);
constexpr int BTN_SMALL_DOWN = quad(RES_BUTTONS, 13);
constexpr int BTN_CAPTION_UP = quad(RES_BUTTONS, 15);
constexpr int BTN_CAPTION_DOWN = quad(RES_BUTTONS, 16);
constexpr int BTN_PROMO_UP = quad(RES_BUTTONS, 19);
constexpr int BTN_PROMO_DOWN = quad(RES_BUTTONS, 20);
// Icons.
constexpr int ICON_PLAY = quad(RES_BUTTONS, 2);
constexpr int ICON_REPLAY = quad(RES_BUTTONS, 5);
constexpr int ICON_EFFECTS_ON = quad(RES_BUTTONS, 7);
constexpr int ICON_EFFECTS_OFF = quad(RES_BUTTONS, 8);
constexpr int ICON_HOME = quad(RES_BUTTONS, 9);
constexpr int ICON_MUSIC_ON = quad(RES_BUTTONS, 10);
constexpr int ICON_MUSIC_OFF = quad(RES_BUTTONS, 11);
constexpr int ICON_CLOSE = quad(RES_BUTTONS, 14);

// Popup art: the panel's top, middle and bottom, the OK button's place,
// the close button's place and the text box.
constexpr int POPUP_MIDDLE = quad(RES_POPUP, 1);
constexpr int POPUP_BOTTOM = quad(RES_POPUP, 2);
constexpr int POPUP_TOP = quad(RES_POPUP, 3);
constexpr int POPUP_OK_PLACE = quad(RES_POPUP, 4);
constexpr int POPUP_CLOSE_PLACE = quad(RES_POPUP, 6);
constexpr int POPUP_TEXT = quad(RES_POPUP, 7);

// Busy overlay: caption place, spinning candy, its highlight.
constexpr int PROCESSING_TEXT = quad(RES_PROCESSING, 0);
constexpr int PROCESSING_CANDY = quad(RES_PROCESSING, 1);
constexpr int PROCESSING_CANDY_TOP = quad(RES_PROCESSING, 2);

// The dimming picture behind popups and the pause and settings screens.
constexpr int SETTINGS_BGR = quad(RES_SETTINGS_BGRS, 0);
// The logic screen, reference frame of full-screen layouts.
constexpr int SCREEN_FRAME = quad(RES_SCREEN, 0);
constexpr int COIN = quad(RES_COIN, 0);

// Strings.
constexpr int STR_SCORE = STR_STRINGS_SCORE;
constexpr int STR_BEST = STR_STRINGS_BEST;
// The score caption of a game that beat the box's record.
constexpr int STR_NEW_RECORD = STR_STRINGS_NEW_SCORE;
constexpr int STR_NEW_BEST = STR_STRINGS_NEW_BEST;
constexpr int STR_OK = STR_STRINGS_OK;
constexpr int STR_REVIVE = STR_STRINGS_REVIVE;
constexpr int STR_PROCESSING = STR_STRINGS_PLEASE_WAIT;
constexpr int STR_CLOUD_QUESTION = STR_STRINGS_CLOUD_QUESTION;
constexpr int STR_CLOUD_LOADED = STR_STRINGS_CLOUD_LOADED;
constexpr int STR_CLOUD_FAILED = STR_STRINGS_CLOUD_FAILED;
constexpr int STR_NO_VIDEO = STR_STRINGS_NO_NETWORK;

// Sounds.
constexpr int SND_TAP_1 = RES_SND_MENU_BUTTON_TAP_01;
constexpr int SND_TAP_2 = RES_SND_MENU_BUTTON_TAP_02;
constexpr int SND_GAME_MUSIC = RES_SND_GAME_MUSIC;
constexpr int SND_RESULT_FAIL = RES_SND_GAME_RESULT_FAIL;
constexpr int SND_RESULT_REVIVE = RES_SND_GAME_RESULT_REVIVE;

}  // namespace GameQuads

// Element trees of the revive and result screens, their timelines and the
// names of their elements looked up by the screens (the catalogue's
// FX_REVIVE_NIBBLO__nibblo and FX_RESULT_SCREEN__* names, as text, so that
// screens built over made-up trees find them too).
namespace GameTrees {
constexpr int REVIVE_CHARACTER = RES_FX_REVIVE_NIBBLO;
constexpr int REVIVE_CHARACTER_1 = FX_REVIVE_NIBBLO_NIBBLO_1;
constexpr int REVIVE_CHARACTER_2 = FX_REVIVE_NIBBLO_NIBBLO_2;
constexpr const char* REVIVE_CHARACTER_SLOT = "_nibblo";

constexpr int RESULT = RES_FX_RESULT_SCREEN;
constexpr int RESULT_CHAR_FALLING = FX_RESULT_SCREEN_CHAR_FALLING;
constexpr int RESULT_CHAR_IDLE = FX_RESULT_SCREEN_CHAR_IDLE;
constexpr int RESULT_SCREEN = FX_RESULT_SCREEN_RESULT_SCREEN;
constexpr int RESULT_NEW_RECORD = FX_RESULT_SCREEN_NEW_RECORD;
constexpr const char* RESULT_SCORE_TEXT = "_txt_score_text";
constexpr const char* RESULT_SCORE_BOX = "_txt_score_textbox";
constexpr const char* RESULT_BEST_TEXT = "_txt_best_text";
constexpr const char* RESULT_BEST_BOX = "_txt_best_textbox";
constexpr const char* RESULT_HOME = "_btn_button_home";
constexpr const char* RESULT_REPLAY = "_btn_button_replay";
}  // namespace GameTrees
