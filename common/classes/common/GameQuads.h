#pragma once
// Quad and string ids of the game's widgets and screens. Quads without a
// generated name are addressed as quad N of resource R (R * 65536 + N);
// texts as line n of the strings file (resource 53).

namespace GameQuads {

constexpr int quad(int resource, int index) { return resource * 65536 + index; }
constexpr int string(int index) { return 53 * 65536 + index; }

// Resources.
constexpr int RES_PROCESSING = 9;
constexpr int RES_BUTTONS = 10;
constexpr int RES_POPUP = 12;
constexpr int RES_HUD = 15;
constexpr int RES_PAUSE = 16;
constexpr int RES_REVIVE = 17;
constexpr int RES_SETTINGS_BGRS = 24;
constexpr int RES_SCREEN = 42;
constexpr int RES_RESULT = 48;
constexpr int RES_COIN = 57;

// Fonts.
constexpr int FONT_BIG = 2;
constexpr int FONT_SMALL = 3;
constexpr int FONT_SMALL_DARK = 33;
constexpr int FONT_BIG_DARK = 34;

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
constexpr int STR_SCORE = string(9);
constexpr int STR_BEST = string(10);
constexpr int STR_NEW_RECORD = string(11);
constexpr int STR_NEW_BEST = string(12);
constexpr int STR_OK = string(13);
constexpr int STR_REVIVE = string(16);
constexpr int STR_PROCESSING = string(19);
constexpr int STR_CLOUD_QUESTION = string(45);
constexpr int STR_CLOUD_LOADED = string(48);
constexpr int STR_CLOUD_FAILED = string(49);
constexpr int STR_NO_VIDEO = string(51);

// Sounds.
constexpr int SND_TAP_1 = 49;
constexpr int SND_TAP_2 = 50;
constexpr int SND_GAME_MUSIC = 32;
constexpr int SND_RESULT_FAIL = 39;
constexpr int SND_RESULT_REVIVE = 66;

}  // namespace GameQuads

// Element trees of the revive and result screens, their timelines and the
// names of their elements looked up by the screens.
namespace GameTrees {
constexpr int REVIVE_CHARACTER = 20;
constexpr int REVIVE_CHARACTER_1 = 0;
constexpr int REVIVE_CHARACTER_2 = 1;
constexpr const char* REVIVE_CHARACTER_SLOT = "_nibblo";

constexpr int RESULT = 58;
constexpr int RESULT_CHAR_FALLING = 0;
constexpr int RESULT_CHAR_IDLE = 1;
constexpr int RESULT_SCREEN = 2;
constexpr int RESULT_NEW_RECORD = 3;
constexpr const char* RESULT_SCORE_TEXT = "_txt_score_text";
constexpr const char* RESULT_SCORE_BOX = "_txt_score_textbox";
constexpr const char* RESULT_BEST_TEXT = "_txt_best_text";
constexpr const char* RESULT_BEST_BOX = "_txt_best_textbox";
constexpr const char* RESULT_HOME = "_btn_button_home";
constexpr const char* RESULT_REPLAY = "_btn_button_replay";
}  // namespace GameTrees
