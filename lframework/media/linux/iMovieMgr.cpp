// The movie player of this system: no video is decoded; the player goes
// through the states a movie player reports, on the main-thread queue.

#include "media/iMovieMgr.h"

#include <sys/stat.h>

#include <atomic>

#include "resources/ResourceMgr.h"
#include "ios/LString.h"
#include "media/MovieMgr.h"
#include "media/SoundMgr.h"
#include "media/SoundMgrImpl.h"
#include "native/MainQueue.h"

namespace {

// Plays a movie only as a sequence of states. playURL resolves the URL to a web address or a
// bundle file, stops sounds, may mute application music, and posts a main-queue task that sends a
// readable file to playing and anything else straight to finish. Dismiss, stop and the finish
// callback all end in endPlayback, which restores the volume, clears the player and URL, and tells
// the wrapper's delegate.
std::atomic<float> musicVolume{1.0f};

// True only when stat succeeds and the path names a regular file, so a directory or a missing path
// counts as absent.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Runs task on the main thread with the player kept alive until then.
template <class F>
void postRetained(iMovieMgr* self, F task) {
    // The captured shared pointer holds a reference to self until the task has run; clearing it
    // right after task() releases it inside the call rather than when the queue destroys the
    // lambda.
    LNative::MainQueue::post([keep = utility::shared<iMovieMgr>(self), task]() mutable {
        task();
        keep = nullptr;
    });
}

}  // namespace

LObject* iMovieMgr::init() {
    controlsHidden = true;
    fadeOnDismiss = true;
    useFadeView = true;
    return this;
}

void iMovieMgr::dealloc() {
    moviePlayer = nullptr;
    moviePlayerOld = nullptr;
    _url = nullptr;
    LObject::dealloc();
}

float iMovieMgr::applicationMusicVolume() { return musicVolume.load(); }

void iMovieMgr::setApplicationMusicVolume(float volume) { musicVolume.store(volume); }

void iMovieMgr::playURL(LString* url) {
    if (!url) return;
    _url = url;
    if (wrapper) wrapper->setURL(url);
    const std::string text = url->asUtf8();

    Player* player = new Player;
    // Only the first four characters are compared, so both http and https count as web and are
    // never playable here.
    if (text.compare(0, 4, "http") == 0) {
        player->isWeb = true;
        player->location = text;
    } else {
        // A name found in the bundle plays from its bundle path; otherwise the URL text itself is
        // tried as a file path.
        LString* path = ResourceMgr::getBundlePath(url);
        player->location = path ? path->asUtf8() : text;
        player->fileExists = isRegularFile(player->location);
    }

    if (SoundMgr* sounds = SoundMgr::current()) sounds->stopAllSounds();

    isDismissed = false;
    // The previous player stays referenced in moviePlayerOld until the next playURL or dealloc.
    moviePlayerOld = std::move(moviePlayer);
    moviePlayer.adopt(player);

    // Music is muted only when the wrapper asks for sound off and no external audio is playing;
    // appVolume keeps the old level for endPlayback to restore.
    if (wrapper && wrapper->soundOff && !SoundMgrImpl::isExternalAudioPlaying()) {
        appVolume = applicationMusicVolume();
        setApplicationMusicVolume(0.0f);
        volumeSilenced = true;
    }
    player->controlStyle = controlsHidden ? CONTROL_STYLE_NONE : CONTROL_STYLE_FULLSCREEN;
    player->fullscreen = true;
    player->scalingMode = 3;
    blackView = useFadeView;

    // Preparing: a file that can be opened becomes playable; anything else
    // ends the playback with an error.
    const bool playable = !player->isWeb && player->fileExists;
    // If another playURL or a stop replaced or cleared moviePlayer before this runs, the
    // comparison fails and the stale result is dropped.
    postRetained(this, [this, keep = utility::shared<Player>(player), playable]() mutable {
        if (moviePlayer == keep) {
            if (playable)
                moviePlayerLoadStateChanged(LOAD_PLAYABLE);
            else
                moviePlayBackDidFinish();
        }
        keep = nullptr;
    });
}

void iMovieMgr::moviePlayerLoadStateChanged(int loadState) {
    if (!moviePlayer) return;
    moviePlayer->loadState = loadState;
    // An unknown load state is recorded but does not start playback.
    if (loadState == LOAD_UNKNOWN) return;
    moviePlayer->playbackState = PLAYBACK_PLAYING;
    if (controlsHidden) addTouchOverlay();
}

void iMovieMgr::addTouchOverlay() { overlay = bool(moviePlayer); }

bool iMovieMgr::overlayTouched() {
    if (!overlay || !moviePlayer) return false;
    dismiss();
    return true;
}

void iMovieMgr::dismiss() {
    // isDismissed makes repeat dismissals no-ops until the next playURL resets it.
    if (isDismissed || !moviePlayer) return;
    isDismissed = true;
    if (fadeOnDismiss) moviePlayer->opacity = 0.0f;
    stop();
}

void iMovieMgr::stop() {
    if (!moviePlayer) return;
    moviePlayer->playbackState = PLAYBACK_STOPPED;
    endPlayback();
}

void iMovieMgr::moviePlayBackDidFinish() {
    if (!moviePlayer) return;
    moviePlayer->playbackState = PLAYBACK_STOPPED;
    endPlayback();
}

void iMovieMgr::endPlayback() {
    if (volumeSilenced) {
        setApplicationMusicVolume(appVolume);
        volumeSilenced = false;
    }
    // Kept alive across the delegate, which may start another movie.
    utility::shared<LString> url = _url;
    // clearMoviePlayer nulls _url, which is why the copy above must be taken first.
    clearMoviePlayer();
    if (useFadeView) blackView = false;
    ++finishedCount;
    if (wrapper && wrapper->delegate) wrapper->delegate->movieDidFinish(url.get());
}

void iMovieMgr::clearMoviePlayer() {
    moviePlayer = nullptr;
    overlay = false;
    _url = nullptr;
    if (wrapper) wrapper->setURL(nullptr);
}

void iMovieMgr::continuePlayback() {
    if (!moviePlayer) return;
    if (moviePlayer->playbackState == PLAYBACK_PAUSED) {
        moviePlayer->playbackState = PLAYBACK_PLAYING;
    } else if (moviePlayer->playbackState == PLAYBACK_STOPPED && _url) {
        utility::shared<LString> url = _url;
        clearMoviePlayer();
        playURL(url.get());
    }
}
