// The movie player of this system: the states its callers observe, the
// main-thread hand-off, the touch that skips a movie, and sound handling.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundFixture.h"
#include "ios/LString.h"
#include "media/iMovieMgr.h"
#include "native/MainQueue.h"
#include "support/TestDirs.h"

namespace lftest {
namespace {

// Records the URL of each finished movie as UTF-8, or "<null>" when the report has no URL, so
// tests check both how many reports came and for which movie.
class Recorder : public MovieMgrDelegate {
public:
    std::vector<std::string> finished;
    void movieDidFinish(LString* url) override { finished.push_back(url ? url->asUtf8() : std::string("<null>")); }
};

class Movies : public SoundFixture {
protected:
    // Writes intro.mov into the bundle named by LF_BUNDLE_DIR, which SetUp has set. Its content is
    // not a movie, and the tests only check that the file is found. Queued work from earlier is
    // cleared, and the music volume is set to 0.8 so a test can see it drop to 0 and come back.
    void startMovies(int audioState) {
        start(audioState);
        writeFile(std::string(std::getenv("LF_BUNDLE_DIR")) + "/intro.mov", "not decoded");
        movies->delegate = &recorder;
        LNative::MainQueue::clear();
        iMovieMgr::setApplicationMusicVolume(0.8f);
    }
    // The manager's inner player, whose moviePlayer, overlay and counters the tests read directly.
    iMovieMgr* player() { return movies->player.get(); }
    LString* name(const char* s) { return LString::createWithUtf8(s); }

    Recorder recorder;
};

// State 7 has everything on. A looping pop stops when the movie starts; the player is made with no
// controls, fullscreen and scaling mode 3, and it stays stopped until its one queued load report
// runs.
TEST_F(Movies, ExistingFileStartsOnTheMainQueueAndATouchSkipsIt) {
    startMovies(7);
    EXPECT_EQ(player()->wrapper, movies);
    sounds->play(POP, -1, 1.0f);
    movies->playURL(name("intro.mov"));
    // Every sound stops when a movie starts.
    EXPECT_EQ(playingCopies(POP), 0);
    ASSERT_NE(player()->moviePlayer, nullptr);
    EXPECT_TRUE(player()->moviePlayer->fileExists);
    EXPECT_EQ(player()->moviePlayer->controlStyle, iMovieMgr::CONTROL_STYLE_NONE);
    EXPECT_TRUE(player()->moviePlayer->fullscreen);
    EXPECT_EQ(player()->moviePlayer->scalingMode, 3);
    ASSERT_NE(movies->url, nullptr);
    EXPECT_EQ(movies->url->asUtf8(), "intro.mov");
    // Nothing plays before the main thread handles the load report.
    EXPECT_EQ(player()->moviePlayer->playbackState, iMovieMgr::PLAYBACK_STOPPED);
    // A touch before playback has started is not taken.
    EXPECT_FALSE(movies->handleTouch());
    EXPECT_EQ(LNative::MainQueue::drain(), 1u);
    EXPECT_EQ(player()->moviePlayer->playbackState, iMovieMgr::PLAYBACK_PLAYING);
    EXPECT_TRUE(player()->overlay);
    EXPECT_TRUE(recorder.finished.empty());

    // A touch while playing ends the movie, reports it once and removes the player, the overlay
    // and the black view.
    EXPECT_TRUE(movies->handleTouch());
    EXPECT_EQ(recorder.finished, std::vector<std::string>{"intro.mov"});
    EXPECT_EQ(player()->moviePlayer, nullptr);
    EXPECT_FALSE(player()->overlay);
    EXPECT_FALSE(player()->blackView);
    EXPECT_EQ(movies->url, nullptr);
    EXPECT_FALSE(movies->handleTouch());  // once
    EXPECT_EQ(player()->finishedCount, 1);
}

// A missing file or a web link still gets a player, but its finish is only reported when the main
// queue is drained; afterwards the player is gone.
TEST_F(Movies, MissingFilesAndWebLinksFinishOnTheMainQueue) {
    startMovies(7);
    movies->playURL(name("missing.mov"));
    ASSERT_NE(player()->moviePlayer, nullptr);
    EXPECT_FALSE(player()->moviePlayer->fileExists);
    EXPECT_TRUE(recorder.finished.empty());
    LNative::MainQueue::drain();
    EXPECT_EQ(recorder.finished, std::vector<std::string>{"missing.mov"});

    movies->playURL(name("https://example.invalid/v.mp4"));
    EXPECT_TRUE(player()->moviePlayer->isWeb);
    LNative::MainQueue::drain();
    ASSERT_EQ(recorder.finished.size(), 2u);
    EXPECT_EQ(recorder.finished[1], "https://example.invalid/v.mp4");
    EXPECT_EQ(player()->moviePlayer, nullptr);
}

TEST_F(Movies, SoundOffSilencesTheMusicVolumeForTheMovie) {
    startMovies(3);  // effects off: the movie plays without music
    EXPECT_TRUE(movies->soundOff);
    movies->playURL(name("intro.mov"));
    EXPECT_FLOAT_EQ(iMovieMgr::applicationMusicVolume(), 0.0f);
    LNative::MainQueue::drain();
    player()->stop();
    EXPECT_FLOAT_EQ(iMovieMgr::applicationMusicVolume(), 0.8f);
    EXPECT_EQ(recorder.finished.size(), 1u);

    // With sound on the volume is left alone.
    sounds->toggle(AUDIO_STATE_EFFECTS);
    EXPECT_FALSE(movies->soundOff);
    movies->playURL(name("intro.mov"));
    EXPECT_FLOAT_EQ(iMovieMgr::applicationMusicVolume(), 0.8f);
    LNative::MainQueue::drain();
    // Calling the playback-end handler directly reports the finish just as a stop does.
    player()->moviePlayBackDidFinish();
    EXPECT_EQ(recorder.finished.size(), 2u);
}

// The second playURL parks the first player in moviePlayerOld. Both load reports run (2 tasks),
// but only the newer player plays.
TEST_F(Movies, ReleasedManagerIgnoresItsPendingReport) {
    startMovies(7);
    movies->playURL(name("intro.mov"));
    // A newer movie replaces the first before its report arrives: only the
    // newer one starts.
    movies->playURL(name("intro.mov"));
    EXPECT_NE(player()->moviePlayerOld, nullptr);
    EXPECT_EQ(LNative::MainQueue::drain(), 2u);
    EXPECT_EQ(player()->moviePlayer->playbackState, iMovieMgr::PLAYBACK_PLAYING);
    movies->playURL(name("intro.mov"));
    LSafeRelease(movies);
    // Cleared so TearDown does not release the manager again.
    movies = nullptr;
    // The third movie's report still runs, but no delegate hears of it.
    EXPECT_EQ(LNative::MainQueue::drain(), 1u);  // runs on the player kept alive, tells nobody
    EXPECT_TRUE(recorder.finished.empty());
}

// With controls shown the style is fullscreen and no overlay is added. continuePlayback on a
// stopped movie keeps the player and queues a new start, which plays after the drain without a
// finish report.
TEST_F(Movies, ContinuePlaybackReplaysAStoppedMovie) {
    startMovies(7);
    player()->setControlsHidden(false);
    movies->playURL(name("intro.mov"));
    EXPECT_EQ(player()->moviePlayer->controlStyle, iMovieMgr::CONTROL_STYLE_FULLSCREEN);
    LNative::MainQueue::drain();
    EXPECT_FALSE(player()->overlay);  // visible controls: no touch overlay
    player()->moviePlayer->playbackState = iMovieMgr::PLAYBACK_STOPPED;
    player()->continuePlayback();
    ASSERT_NE(player()->moviePlayer, nullptr);
    LNative::MainQueue::drain();
    EXPECT_EQ(player()->moviePlayer->playbackState, iMovieMgr::PLAYBACK_PLAYING);
    EXPECT_TRUE(recorder.finished.empty());
}

}  // namespace
}  // namespace lftest
