#pragma once
// System alerts shown inside the game window. An alert is a model: the
// presenters on the screen are kept in a process-wide list that the
// application draws and answers; the frame loop never stops for them. A
// pressed button takes the alert off the screen at once, and its answer
// reaches the delegate when the main thread next calls
// deliverPendingAnswers (at the start of a frame).

#include <mutex>

#include "ios/LObject.h"
#include "ios/LString.h"

// Told about an alert's answer, on the main thread.
class SystemPopupDelegate {
public:
    virtual ~SystemPopupDelegate() = default;
    // A text-input alert was answered with this text.
    virtual void onPopupTextEntered(LString* text) { (void)text; }
    // Another alert was answered: ok is true exactly for button 1.
    virtual void onPopupAnswered(bool ok) { (void)ok; }
    // Never called by the presenter; kept for delegates that implement it.
    virtual void onPopupClosed() {}
    // With useCustomCheck, decides whether replacing `length` characters at
    // `start` of `current` with `replacement` is accepted.
    virtual bool onPopupTextCheck(LString* current, LString* replacement, int start, int length) {
        (void)current;
        (void)replacement;
        (void)start;
        (void)length;
        return true;
    }
};

class AlertPresenter : public LObject {
public:
    enum Kind : int { KIND_MESSAGE = 0, KIND_OK_CANCEL = 1, KIND_TEXT_INPUT = 2 };

    const char* className() const override { return "AlertPresenter"; }
    void dealloc() override;

    // Each fills the alert and shows it (showAlertView). The caller made the
    // presenter with new and autoreleases it; the list keeps it alive.
    // Title, message and one button "OK".
    void showPopupWithTitle(LString* title, LString* description, SystemPopupDelegate* delegate);
    // Button 0 carries the cancel caption, button 1 the OK caption.
    void showOKCancelWithTitle(LString* title, LString* description, LString* ok, LString* cancel,
                               SystemPopupDelegate* delegate);
    // The button "OK" and one text field (the hint as its placeholder).
    void showTextInputWithTitle(LString* title, LString* description, SystemPopupDelegate* delegate);
    void showTextInputWithTitle(LString* title, LString* description, LString* hint, SystemPopupDelegate* delegate);
    // Adds the presenter to the list of alerts on the screen.
    void showAlertView();
    // Takes every alert off the screen without telling anyone.
    static void hideAllAlerts();

    // ---- the window's side: drawing and answering ----
    static int shownCount();
    // The alert at that position of the list (oldest first), or null.
    // Main thread; valid until the list changes.
    static AlertPresenter* shownAlertAt(int index);
    // A press of the button: the alert leaves the list and its answer is
    // queued for the delegate. False when the alert is not on the screen or
    // there is no such button.
    bool pressButton(int index);
    // Return in the text field: a press of the alert's first other button.
    bool pressReturn();
    // Edits the field's text (text-input alerts) when the rules accept the
    // change; the range is clamped to the text. Returns whether accepted.
    bool changeText(int start, int length, LString* replacement);
    // Whether that change would be accepted (the text-change rules alone).
    bool shouldChangeText(int start, int length, LString* replacement);

    // Main thread: tells the delegates of every answered alert, in the
    // order of the presses. Returns how many answers were delivered.
    static int deliverPendingAnswers();
    // Clears this delegate from every shown or answered alert, for a
    // delegate that is going away.
    static void forgetDelegate(SystemPopupDelegate* delegate);

    // ---- fields ----
    Kind kind() const { return kind_; }
    LString* title() const { return title_.get(); }
    LString* message() const { return message_.get(); }
    LString* hint() const { return hint_.get(); }
    LString* text() const { return text_.get(); }
    LArray<LString>* buttons() const { return buttons_.get(); }
    SystemPopupDelegate* delegate() const { return delegate_; }
    void setDelegate(SystemPopupDelegate* d) { delegate_ = d; }
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }
    // The characters a change must contain one of; null for no rule.
    LString* allowedCharacters() const { return allowed_.get(); }
    void setAllowedCharacters(LString* chars);
    bool useCustomCheck() const { return useCustomCheck_; }
    void setUseCustomCheck(bool on) { useCustomCheck_ = on; }

private:
    void fill(Kind kind, LString* title, LString* description, SystemPopupDelegate* delegate);
    void addButton(const char* caption);
    void addButton(LString* caption);

    Kind kind_;
    utility::shared<LString> title_;
    utility::shared<LString> message_;
    utility::shared<LString> hint_;
    utility::shared<LString> text_;
    utility::shared<LArray<LString>> buttons_;
    SystemPopupDelegate* delegate_;
    int maxLength_;
    utility::shared<LString> allowed_;
    bool useCustomCheck_;
};
