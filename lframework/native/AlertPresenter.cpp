/*
 * Keeps the process-wide list of shown alert presenters and the queue of their pending answers,
 * both guarded by one mutex. The show methods fill a presenter's kind, texts, buttons and delegate
 * and append it to the list; the window reads it through shownCount and shownAlertAt and edits
 * text fields through changeText. pressButton moves the presenter out of the list into an Answer,
 * copying the field's text, and deliverPendingAnswers later hands each answer to its delegate
 * outside the lock.
 */
#include "native/AlertPresenter.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// Holds a reference to its presenter, so an answered alert stays alive until its answer has been
// delivered.
struct Answer {
    utility::shared<AlertPresenter> presenter;
    int button = 0;
    utility::shared<LString> text;  // a copy for text-input alerts, else null
};

// Allocated with new and never freed, like the containers below, so none is destroyed at exit;
// every access to the list and the queue takes this one mutex.
std::mutex& listMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
// Presenters on the screen, oldest first.
std::vector<utility::shared<AlertPresenter>>& shownList() {
    static auto* v = new std::vector<utility::shared<AlertPresenter>>;
    return *v;
}

// Matches by pointer identity; the caller must already hold listMutex.
std::vector<utility::shared<AlertPresenter>>::iterator findShown(AlertPresenter* p) {
    auto& list = shownList();
    return std::find_if(list.begin(), list.end(), [p](const auto& shown) { return shown.get() == p; });
}
std::deque<Answer>& answerQueue() {
    static auto* q = new std::deque<Answer>;
    return *q;
}

utility::shared<LString> ownedString(const char* utf8) {
    utility::shared<LString> s;
    s.adopt(new LString);
    s->initWithUtf8(utf8);
    return s;
}

}  // namespace

void AlertPresenter::dealloc() {
    title_ = nullptr;
    message_ = nullptr;
    hint_ = nullptr;
    text_ = nullptr;
    buttons_ = nullptr;
    allowed_ = nullptr;
    LObject::dealloc();
}

void AlertPresenter::fill(Kind kind, LString* title, LString* description, SystemPopupDelegate* delegate) {
    kind_ = kind;
    title_ = title;
    message_ = description;
    delegate_ = delegate;
    // The button array is made once and emptied on every fill, so a presenter reused for a second
    // alert starts with no buttons.
    if (!buttons_) {
        buttons_.adopt(LAlloc<LArray<LString>>());
        buttons_->init();
    }
    buttons_->removeAll();
}

void AlertPresenter::addButton(LString* caption) {
    // A null caption becomes an empty one so the remaining buttons keep their indices.
    if (!caption) caption = LString::createWithUtf8("");
    buttons_->addObject(caption);
}

void AlertPresenter::addButton(const char* caption) {
    buttons_->addObject(ownedString(caption).get());
}

void AlertPresenter::showPopupWithTitle(LString* title, LString* description, SystemPopupDelegate* delegate) {
    fill(KIND_MESSAGE, title, description, delegate);
    addButton("OK");
    showAlertView();
}

void AlertPresenter::showOKCancelWithTitle(LString* title, LString* description, LString* ok, LString* cancel,
                                           SystemPopupDelegate* delegate) {
    fill(KIND_OK_CANCEL, title, description, delegate);
    // Cancel is added first so it is button 0 and OK button 1, matching onPopupAnswered(button ==
    // 1).
    addButton(cancel);
    addButton(ok);
    showAlertView();
}

void AlertPresenter::showTextInputWithTitle(LString* title, LString* description, SystemPopupDelegate* delegate) {
    showTextInputWithTitle(title, description, nullptr, delegate);
}

void AlertPresenter::showTextInputWithTitle(LString* title, LString* description, LString* hint,
                                            SystemPopupDelegate* delegate) {
    fill(KIND_TEXT_INPUT, title, description, delegate);
    hint_ = hint;
    text_ = ownedString("");
    addButton("OK");
    showAlertView();
}

void AlertPresenter::showAlertView() {
    std::lock_guard<std::mutex> lock(listMutex());
    // Showing an already shown presenter does nothing, so the list never holds it twice.
    if (findShown(this) != shownList().end()) return;
    shownList().emplace_back(this);
}

void AlertPresenter::hideAllAlerts() {
    // Let go outside the lock: a presenter's end may show another alert.
    std::vector<utility::shared<AlertPresenter>> gone;
    {
        std::lock_guard<std::mutex> lock(listMutex());
        // Swapping empties the list under the lock; the references are dropped when gone leaves
        // scope after the lock is released, and no answer is queued.
        gone.swap(shownList());
    }
}

int AlertPresenter::shownCount() {
    std::lock_guard<std::mutex> lock(listMutex());
    return static_cast<int>(shownList().size());
}

AlertPresenter* AlertPresenter::shownAlertAt(int index) {
    std::lock_guard<std::mutex> lock(listMutex());
    auto& list = shownList();
    // For example, with two alerts shown, index 2 or -1 gives null.
    if (index < 0 || size_t(index) >= list.size()) return nullptr;
    return list[size_t(index)].get();
}

bool AlertPresenter::pressButton(int index) {
    // The button index is checked before the lock; an alert no longer in the list, already pressed
    // or hidden, returns false.
    if (!buttons_ || index < 0 || index >= buttons_->count()) return false;
    std::lock_guard<std::mutex> lock(listMutex());
    auto it = findShown(this);
    if (it == shownList().end()) return false;
    Answer answer;
    answer.presenter = std::move(*it);  // the list's reference moves to the answer
    shownList().erase(it);
    answer.button = index;
    // The text is copied so later edits to the field cannot change a queued answer; a text-input
    // alert with no text answers an empty string.
    if (kind_ == KIND_TEXT_INPUT) {
        if (text_) {
            answer.text.adopt(text_->copy());
        } else {
            answer.text = ownedString("");
        }
    }
    answerQueue().push_back(std::move(answer));
    return true;
}

bool AlertPresenter::pressReturn() {
    // The first button after the cancel button: 1 when there is a cancel
    // button (OK/cancel alerts), else 0.
    return pressButton(kind_ == KIND_OK_CANCEL ? 1 : 0);
}

bool AlertPresenter::shouldChangeText(int start, int length, LString* replacement) {
    // A custom check, when on and a delegate is set, decides alone and bypasses the length and
    // character rules.
    if (useCustomCheck_ && delegate_) return delegate_->onPopupTextCheck(text_.get(), replacement, start, length);
    // Without an allowed-character set no rule applies, maxLength included.
    if (!allowed_) return true;
    int current = text_ ? text_->length() : 0;
    int added = replacement ? replacement->length() : 0;
    // The whole current length plus the added length is compared, without subtracting the replaced
    // range: with maxLength 5 and a five-character text, replacing one character with one gives 6
    // and is refused.
    if (maxLength_ > 0 && int64_t(current) + added > maxLength_) return false;
    // A pure deletion passes once under the limit; otherwise one allowed character anywhere in the
    // replacement is enough, so "a1" passes when only digits are allowed.
    if (added == 0) return true;
    const std::u32string& allowed = allowed_->asUtf32();
    for (char32_t c : replacement->asUtf32())
        if (allowed.find(c) != std::u32string::npos) return true;
    return false;
}

bool AlertPresenter::changeText(int start, int length, LString* replacement) {
    if (kind_ != KIND_TEXT_INPUT) return false;
    if (!shouldChangeText(start, length, replacement)) return false;
    std::u32string t = text_ ? text_->asUtf32() : std::u32string();
    // The range is clamped to the text: for "abc", start 5 and length 2 give s 3 and n 0, so the
    // replacement is appended; a negative start becomes 0.
    size_t s = size_t(std::clamp<int64_t>(start, 0, int64_t(t.size())));
    size_t n = size_t(std::clamp<int64_t>(length, 0, int64_t(t.size() - s)));
    t.replace(s, n, replacement ? replacement->asUtf32() : std::u32string());
    // A fresh string replaces text_ rather than the old one being edited in place.
    text_.adopt(new LString);
    text_->initWithU32String(t);
    return true;
}

void AlertPresenter::setAllowedCharacters(LString* chars) { allowed_ = chars; }

int AlertPresenter::deliverPendingAnswers() {
    // One answer at a time, so that a delegate that goes away during an
    // earlier answer (forgetDelegate) is not told a later one. Answers
    // queued while delivering wait for the next call.
    size_t pending;
    {
        std::lock_guard<std::mutex> lock(listMutex());
        pending = answerQueue().size();
    }
    int delivered = 0;
    for (; pending > 0; --pending) {
        Answer a;
        SystemPopupDelegate* d;
        {
            std::lock_guard<std::mutex> lock(listMutex());
            if (answerQueue().empty()) break;
            a = std::move(answerQueue().front());
            answerQueue().pop_front();
            // The delegate is read and cleared under the lock, so each answer reaches its delegate
            // at most once and a forgetDelegate made before this point wins.
            d = a.presenter->delegate_;
            a.presenter->delegate_ = nullptr;
        }
        // The callback runs outside the lock, so a delegate may show or press alerts from inside
        // it; a text-input alert reports its text whichever button was pressed.
        if (d) {
            if (a.presenter->kind_ == KIND_TEXT_INPUT)
                d->onPopupTextEntered(a.text.get());
            else
                d->onPopupAnswered(a.button == 1);
        }
        ++delivered;
        // The answer lets go of its text, then of its presenter.
    }
    return delivered;
}

void AlertPresenter::forgetDelegate(SystemPopupDelegate* delegate) {
    if (!delegate) return;
    std::lock_guard<std::mutex> lock(listMutex());
    // Both shown presenters and queued answers are cleared, under the same lock that
    // deliverPendingAnswers uses to read the delegate.
    for (auto& p : shownList())
        if (p->delegate_ == delegate) p->delegate_ = nullptr;
    for (Answer& a : answerQueue())
        if (a.presenter->delegate_ == delegate) a.presenter->delegate_ = nullptr;
}
