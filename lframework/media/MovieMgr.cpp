// The movie manager and its link to the platform player.

#include "media/MovieMgr.h"

#include <atomic>

#include "ios/LString.h"
#include "media/iMovieMgr.h"

namespace {
// Only the pointer is shared; it holds no reference to the manager.
std::atomic<MovieMgr*> currentMovieMgr{nullptr};
}  // namespace

LObject* MovieMgr::init() {
    player.adopt(new iMovieMgr);
    // When the player fails, it is released, init returns null, and this manager does not become
    // current.
    if (!player->init()) {
        player = nullptr;
        return nullptr;
    }
    player->wrapper = this;
    currentMovieMgr.store(this);
    return this;
}

void MovieMgr::dealloc() {
    MovieMgr* self = this;
    // Clears the pointer only if it still names this manager, so a manager initialised later stays
    // current.
    currentMovieMgr.compare_exchange_strong(self, nullptr);
    if (player) {
        // The back link is cleared before release, so the player keeps no pointer to a manager
        // being freed.
        player->wrapper = nullptr;
        player = nullptr;
    }
    url = nullptr;
    LObject::dealloc();
}

MovieMgr* MovieMgr::current() { return currentMovieMgr.load(); }

void MovieMgr::playURL(LString* movieUrl) {
    if (player) player->playURL(movieUrl);
}

bool MovieMgr::handleTouch() { return player ? player->overlayTouched() : false; }

void MovieMgr::setURL(LString* movieUrl) { url = movieUrl; }
