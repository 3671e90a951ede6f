#pragma once
// The game's widget builders: caption, icon, audio and promotion buttons,
// popups with their close and OK buttons, the error and cloud-progress
// popups, full-screen backgrounds and fitted text boxes, all made from the
// quads of the button, popup, busy-overlay, background and screen atlases.
//
// Every builder returns an autoreleased element, or null when a picture it
// needs is not loaded. "Placed at place in base" means: anchor and parent
// anchor top-left, position = where place lies relative to base in the
// art, added to the parent. The pressed look of a button shows its caption
// or icon at 0.9 of its size unless said otherwise.

#include "math/Geometry.h"

class BaseElement;
class Button;
class ButtonDelegate;
class LButton;
class LString;
class LTPopup;
class ToggleButton;

namespace Factory {

// ---- caption buttons ----
LButton* createCaptionButton(LString* text, int id);
LButton* createCaptionButtonWithTopAndBottom(LString* text, int up, int down, int id);
LButton* createAndPlaceCaptionButton(LString* text, int id, int base, int place, BaseElement* parent);
// Captions are text boxes of textQuad's size at textQuad's place in place.
LButton* createBoundedCaptionButtonWithTopAndBottom(LString* text, int place, int textQuad, int up, int down, int id);
LButton* createAndPlaceBoundedCaptionButton(LString* text, int textQuad, int id, int base, int place,
                                            BaseElement* parent);
// Both pictures scaled to bound's size; the caption fitted into textQuad's
// size, pressed at 0.95 of that.
LButton* createBoundedScaledCaptionButtonWithTopAndBottom(LString* text, int textQuad, int bound, int up, int down,
                                                          int id, ButtonDelegate* delegate);

// ---- picture and icon buttons ----
LButton* createSimpleButton(int quad, int id, ButtonDelegate* delegate);
LButton* createIconButton(int icon, int up, int down, int id);
Button* createBaseIconButton(int icon, int up, int down, int id);
LButton* createAndPlaceBigIconButton(int icon, int id, int base, int place, BaseElement* parent);
Button* createBaseSmallIconButton(int icon, int id);
LButton* createAndPlaceSmallIconButton(int icon, int id, int base, int place, BaseElement* parent);
LButton* createAndPlaceSmallIconButtonWithIconOffset(int icon, int id, int base, int place, int iconQuad,
                                                     BaseElement* parent);
LButton* createMediumIconButtonWithIconOffset(int icon, int id, int iconQuad);
LButton* createAndPlaceMediumIconButtonWithIconOffset(int icon, int id, int base, int place, int iconQuad,
                                                      BaseElement* parent);
LButton* createAndPlaceClosePopupButton(int id, BaseElement* parent);
LButton* createAndPlaceOkPopupButton(int id, BaseElement* parent);
// On/off switch: the first state shows iconOn, the second iconOff.
ToggleButton* createAudioButton(int iconOn, int iconOff, int up, int down, int id);
ToggleButton* createAndPlaceAudioButton(int iconOn, int iconOff, int id, int base, int place, BaseElement* parent);
// The pressed picture sits at down's offset in up; with placed the button
// is put at up's own offset in the art.
LButton* createButton(int up, int down, int id, ButtonDelegate* delegate, bool placed, float pressedScale);
// Promotion buttons: the pill picture scaled to the bound quad's size with
// the text centred on the pill's face, scaled down to at most
// kPillLabelRoom of the pill's width and of its face's height when it is
// larger.
constexpr float kPillLabelRoom = 0.8f;
// The face of the pill pictures (from their template), as parts of the
// picture's height: its top and bottom edges inside the outline (the lip
// lies below), and how far the pressed picture's face moves down.
constexpr float kPillFaceTop = 0.06f;
constexpr float kPillFaceBottom = 0.80f;
constexpr float kPillPress = 0.05f;
LButton* createPromoButton(LString* text, int bound, int id, ButtonDelegate* delegate);
Button* createBasePromoButton(LString* text, int id, int bound);

// ---- text, backgrounds, placement ----
// A container (anchor top-left) of the size with its height * 1.2 holding
// the text fitted into the size (scale 0.1 to maxScale), named "text", with
// the given anchors. The container comes back even when the font is
// missing.
BaseElement* createTextInContainer(Vector size, LString* text, int font, int font2, int alignment,
                                   float maxScale = 10.0f);
// A centred picture, scaled by 1.05 times the larger screen-to-picture
// ratio when that ratio is above 1 (it then covers the screen with a
// margin), added to the parent.
BaseElement* createAndPlaceBackground(int quad, BaseElement* parent);
// Position = the quad's offset in the screen art plus (dx, dy).
void setBaseElementPositionWithOffsets(BaseElement* element, int quad, float dx, float dy);
// Places an element at place in base (see above) and adds it to parent.
void placeAt(BaseElement* element, int base, int place, BaseElement* parent);

// ---- popups ----
LTPopup* createPopup(float height);
// The text box, the close and OK buttons; either button plays a tap sound
// and closes the popup.
LTPopup* createErrorPopup(float height, LString* text);
// Height from the panel's top-left to its bottom's bottom-right.
float cloudPopupHeight();
// Close (0) and OK (1) report to the popup itself.
LTPopup* createCloudNotificationPopup();
LTPopup* createCloudLoadedPopupWithSuccess(bool success);

// ---- helpers of the screens ----
// A line of the strings file of the current resource manager; an empty
// string when it is missing.
LString* string(int stringId);
// Plays one of the two tap sounds.
void playTapSound();

}  // namespace Factory
