#pragma once
// What the revive offer and the result screen share: both cover the whole
// screen with a background picture, and both show the run's score as a
// coloured caption over a row of the coin and the number.

#include "visual/BaseElement.h"

class HBox;
class LString;
class View;

namespace EndScreenParts {

// Puts the view over the full screen (the play area's offset undone) with
// the background picture under everything; false when the picture is not
// loaded.
bool coverScreen(View* view, int backgroundQuad);

// A text box of the size with the text in the small dark font, centred and
// drawn in the colour.
BaseElement* caption(Vector size, LString* text, RGBAColor colour);

// The coin and the number side by side, 10 units apart and centred on a
// line of the height. With fitToHeight both are scaled to that height and
// the coin is lifted by coinLift (its picture sits low beside the digits).
HBox* coinRow(int number, float height, bool fitToHeight, float coinLift = 0);

}  // namespace EndScreenParts

// Names of the tree parts that the revive and result screens fill in, as
// text: the catalogue's element-name strings exist only once the catalogue
// is built at program start, and the screens also run over made-up trees.
namespace GameTrees {
constexpr const char* REVIVE_CHARACTER_SLOT = "_nibblo";
constexpr const char* RESULT_SCORE_TEXT = "_txt_score_text";
constexpr const char* RESULT_SCORE_BOX = "_txt_score_textbox";
constexpr const char* RESULT_BEST_TEXT = "_txt_best_text";
constexpr const char* RESULT_BEST_BOX = "_txt_best_textbox";
constexpr const char* RESULT_HOME = "_btn_button_home";
constexpr const char* RESULT_REPLAY = "_btn_button_replay";
}  // namespace GameTrees
