#pragma once
// The platform movie player behind MovieMgr. This system has no video
// decoder: a movie "plays" as far as its callers can observe it. A movie
// file of the bundle that exists is prepared, reports that it can play on
// the main-thread queue, starts (with a full-screen touch overlay when the
// controls are hidden) and runs until it is touched, stopped, dismissed or
// told that playback finished; a missing file or a web URL finishes at once
// (on the main-thread queue). All sounds stop when a movie starts, and the
// application music volume is silenced while it plays when the manager's
// soundOff flag is set. At the end the delegate hears the URL.

#include <string>

#include "ios/LObject.h"

class LString;
class MovieMgr;

class iMovieMgr : public LObject {
public:
    enum PlaybackState : int { PLAYBACK_STOPPED = 0, PLAYBACK_PLAYING = 1, PLAYBACK_PAUSED = 2 };
    enum LoadState : int { LOAD_UNKNOWN = 0, LOAD_PLAYABLE = 1 };
    // Control styles: none while the controls are hidden, else full screen.
    enum ControlStyle : int { CONTROL_STYLE_NONE = 0, CONTROL_STYLE_FULLSCREEN = 2 };

    // The player object of one movie.
    struct Player : LObject {
        std::string location;  // file path or web URL
        bool isWeb = false;
        bool fileExists = false;
        int controlStyle = CONTROL_STYLE_NONE;
        bool fullscreen = false;
        int scalingMode = 0;
        int loadState = LOAD_UNKNOWN;
        int playbackState = PLAYBACK_STOPPED;
        float opacity = 1.0f;
    };

    const char* className() const override { return "iMovieMgr"; }
    LObject* init() override;
    void dealloc() override;

    void playURL(LString* url);
    // Adds the full-screen touch overlay that dismisses the movie.
    void addTouchOverlay();
    // Once per movie: fades out (when fadeOnDismiss) and stops.
    void dismiss();
    // Stops the player and runs the end handling.
    void stop();
    // The application became active: a paused movie resumes; a stopped one
    // with a URL is cleared and played again.
    void continuePlayback();
    void clearMoviePlayer();
    void setControlsHidden(bool hidden) { controlsHidden = hidden; }
    void setFadeOnDismiss(bool fade) { fadeOnDismiss = fade; }

    // Platform callbacks.
    void moviePlayerLoadStateChanged(int loadState);
    void moviePlayBackDidFinish();
    // A touch on the overlay; true when there was one (it dismisses).
    bool overlayTouched();

    // The application's music player volume (0..1), silenced during a
    // movie when sound is off.
    static float applicationMusicVolume();
    static void setApplicationMusicVolume(float volume);

    // ---- state ----
    utility::shared<Player> moviePlayer;
    utility::shared<Player> moviePlayerOld;
    bool overlay;
    bool blackView;
    bool controlsHidden;
    bool fadeOnDismiss;
    bool isDismissed;
    float appVolume;
    utility::shared<LString> _url;
    // The manager that owns this player; it clears this before letting go.
    MovieMgr* wrapper;  // not retained
    bool useFadeView;
    // Whether the music volume was silenced by the current movie.
    bool volumeSilenced;
    // Movies that reached the end handling (observation).
    int finishedCount;

private:
    void endPlayback();
};
