#pragma once
// What a screen knows of its curtain promotion banner: whether it is open
// and how to close it. The banner fills both in when it is built on the
// screen; a screen without one has an empty hook (never open). The back
// button closes an open curtain before it does anything else.

#include <functional>

struct CurtainHook {
    std::function<bool()> isOpen;
    std::function<void()> close;

    bool open() const { return isOpen && isOpen(); }
    void shut() const {
        if (close) close();
    }
};
