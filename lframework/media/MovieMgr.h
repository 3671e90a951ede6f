#pragma once
// Full-screen movie playback. The application creates one movie manager at
// launch; the sound manager keeps its soundOff flag up to date. Playing goes
// through the platform player iMovieMgr (see media/iMovieMgr.h).

#include "ios/LObject.h"
#include "ios/LString.h"
#include "media/iMovieMgr.h"

// Told when a movie ends, with the movie's URL.
class MovieMgrDelegate {
public:
    virtual void movieDidFinish(LString* url) = 0;
    virtual ~MovieMgrDelegate() = default;
};

class MovieMgr : public LObject {
public:
    // Set while effects or all sound are off: a movie then silences the
    // application's music player.
    bool soundOff;
    // The platform player; it points back to this manager.
    utility::shared<iMovieMgr> player;
    // URL of the current movie, or null.
    utility::shared<LString> url;
    // Not retained.
    MovieMgrDelegate* delegate;

    const char* className() const override { return "MovieMgr"; }
    // Makes the platform player and links it back. Becomes current().
    LObject* init() override;
    // Unlinks and releases the player.
    void dealloc() override;

    // The movie manager initialised last that is still alive, or null.
    static MovieMgr* current();

    // Starts the movie named url (a bundle file name or an http(s) URL).
    void playURL(LString* movieUrl);
    // Offers a touch to a playing movie: true when the movie's touch
    // overlay took it (the movie is dismissed).
    bool handleTouch();
    // Stores the current URL.
    void setURL(LString* movieUrl);
};
