#pragma once
// Draws the system alerts (AlertPresenter's list) with the game's popup:
// the newest alert on the screen gets a popup with its title, its message
// and one caption button per alert button; a pressed button answers the
// alert, and an alert answered another way (the keyboard) closes its
// popup. Call update once per frame with the element the popups go on.

#include <map>

#include "classes/common/LTPopup.h"
#include "ios/LObject.h"
#include "native/AlertPresenter.h"

class BaseElement;

class AlertPopups {
public:
    static AlertPopups& instance();

    void update(BaseElement* host);
    // The popup drawn for the alert, or null.
    LTPopup* popupFor(AlertPresenter* alert) const;
    // Forgets every popup (they close with their host).
    void reset();

private:
    // The alert is kept with its popup: the popup's buttons answer it.
    struct Shown {
        utility::shared<AlertPresenter> alert;
        utility::shared<LTPopup> popup;
    };
    std::map<AlertPresenter*, Shown> popups_;
};
