/*
 * Builds the sound world shared by the media tests: a bundle folder of generated CAF files made
 * once per process, a resource table naming them, and per test the preferences, movie and sound
 * managers plus a resource manager that loads the table. SetUp must run first, since it points
 * LF_BUNDLE_DIR at the folder and the audio layer at a loopback device at RENDER_RATE; start then
 * calls makeManagers and a synchronous loadSounds. The render helpers pull interleaved 16-bit
 * stereo frames from that device, so sources advance only when a test renders. TearDown releases
 * everything and clears the main queue, so the next test starts empty.
 */
#include "SoundFixture.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "../CafBuilder.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "media/linux/AudioDevice.h"
#include "native/MainQueue.h"
#include "support/TestDirs.h"
#include "support/HangTimeout.h"

namespace lftest {

namespace {

// Each name gets one extra retain that is never balanced, so it outlasts every autorelease drain
// the tests run.
LString* keep(const char* s) {
    LString* str = LString::createWithUtf8(s);
    str->retain();  // the table lives for the process
    return str;
}

// One entry per SoundId in enum order, so a SoundId indexes both arrays; the type picks effect,
// music, click or binary handling.
const ResEntry kEntries[SOUND_COUNT] = {
    {keep("pop.caf"), RES_TYPE_SOUND, 0, nullptr},     {keep("music_a.caf"), RES_TYPE_SOUND_2, 0, nullptr},
    {keep("music_b.caf"), RES_TYPE_SOUND_2, 0, nullptr}, {keep("click.caf"), RES_TYPE_SOUND_3, 0, nullptr},
    {keep("broken.caf"), RES_TYPE_SOUND, 0, nullptr},  {keep("blob.bin"), RES_TYPE_BINARY, 0, nullptr},
    {keep("music_long.caf"), RES_TYPE_SOUND_2, 0, nullptr},
};
// Each record points at its own single entry, with a count of 1.
const ResRecord kTable[SOUND_COUNT] = {{&kEntries[0], 1}, {&kEntries[1], 1}, {&kEntries[2], 1}, {&kEntries[3], 1},
                                       {&kEntries[4], 1}, {&kEntries[5], 1}, {&kEntries[6], 1}};

// An empty dir means the folder is not made yet, so the files are written once per process. At
// 22050 Hz the pop is 2205 mono frames, music_a and music_b are 1102 frames each, and music_long
// is 88200 frames (4 s).
std::string& bundleDir() {
    static std::string dir;
    if (dir.empty()) {
        dir = makeTempDir("bundle");
        const double rate = RENDER_RATE;
        writeFile(dir + "/pop.caf",
                  cafFile(imaDesc(1, rate), encodeIma4(sine(size_t(rate / 10), 1, 440, rate, 16000), 1)));
        writeFile(dir + "/music_a.caf",
                  cafFile(imaDesc(2, rate), encodeIma4(sine(size_t(rate / 20), 2, 330, rate, 12000), 2)));
        writeFile(dir + "/music_b.caf",
                  cafFile(lpcmDesc(1, 16, rate, false), bigEndian16(sine(size_t(rate / 20), 1, 550, rate, 12000))));
        std::vector<uint8_t> eight;
        // Keeps the high byte of each 16-bit sample, so 12000 becomes 46.
        for (int16_t v : sine(size_t(rate / 20), 1, 880, rate, 12000)) eight.push_back(uint8_t(int8_t(v >> 8)));
        writeFile(dir + "/click.caf", cafFile(lpcmDesc(1, 8, rate, false), eight));
        writeFile(dir + "/broken.caf", "caff\0\1\0\0 this is not a sound");
        writeFile(dir + "/blob.bin", "data");
        writeFile(dir + "/music_long.caf",
                  cafFile(lpcmDesc(1, 16, rate, false), bigEndian16(sine(size_t(rate * 4), 1, 440, rate, 12000))));
    }
    return dir;
}

}  // namespace

void SoundFixture::SetUp() {
    ::setenv("LF_BUNDLE_DIR", bundleDir().c_str(), 1);
    lf_audio::useLoopbackDevice(RENDER_RATE);
    SoundMgrImpl::setExternalAudioQuery(nullptr);
}

void SoundFixture::start(int audioState) {
    makeManagers(audioState);
    loadSounds(false);
    // An ASSERT in a helper only leaves the helper; the calling test goes on after a fatal failure
    // here.
    ASSERT_FALSE(mixer()->isAudioUnavailable());
}

void SoundFixture::makeManagers(int audioState) {
    prefs = Preferences::alloc();
    ASSERT_TRUE(prefs->init());
    // A negative state leaves the key missing, to test the managers' default.
    if (audioState < 0)
        prefs->deleteKey(PREFS_AUDIO_STATE_KEY, true);
    else
        prefs->setIntForKey(audioState, PREFS_AUDIO_STATE_KEY, true);
    movies = new MovieMgr;
    ASSERT_TRUE(movies->init());
    sounds = new SoundMgr;
    ASSERT_TRUE(sounds->init());
}

namespace {
// Sets done under the mutex, so the waiting thread cannot miss a report that comes before it
// waits.
class LoadWaiter : public ResourceMgrDelegate {
public:
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    void allResourcesLoaded() override {
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_all();
    }
};
}  // namespace

void SoundFixture::loadSounds(bool async) {
    resources = new ResourceMgr;
    ASSERT_TRUE(resources->init());
    resources->setResList(kTable);
    resources->initLoading();
    for (int id = 0; id < SOUND_COUNT; ++id) resources->addResourceToLoadQueue(id);
    if (!async) {
        resources->loadImmediately(true);
    } else {
        LoadWaiter waiter;
        resources->delegate = &waiter;
        resources->loadAsync();
        std::unique_lock<std::mutex> lock(waiter.m);
        // Bounded by kHangTimeoutMs, so a loader that never reports fails the test instead of
        // hanging it; the predicate also covers spurious wakeups.
        ASSERT_TRUE(waiter.cv.wait_for(lock, std::chrono::milliseconds(lftest::kHangTimeoutMs), [&] { return waiter.done; }));
        lock.unlock();
        // The loader thread leaves the lock before it ends.
        std::lock_guard<std::recursive_mutex> wait(resource_mgr::mutex);
        resources->delegate = nullptr;
    }
    LAutoReleasePool::instance()->performAutorelease();
}

void SoundFixture::TearDown() {
    // A test that failed while holding a mixer's opening lets it go on.
    lf_audio::holdOpening(false);
    // Sounds go before the mixer that made their buffers.
    LSafeRelease(resources);
    LSafeRelease(sounds);
    LSafeRelease(movies);
    LSafeRelease(prefs);
    // Nulled so a later start, or a test that calls TearDown then SetUp itself, never releases a
    // manager twice.
    resources = nullptr;
    sounds = nullptr;
    movies = nullptr;
    prefs = nullptr;
    // Drops main-thread tasks left by a released movie manager, so none runs during the next test.
    LNative::MainQueue::clear();
    LAutoReleasePool::instance()->performAutorelease();
    SoundMgrImpl::setExternalAudioQuery(nullptr);
    lf_audio::useLoopbackDevice(0);
}

std::vector<int16_t> SoundFixture::render(int frames) {
    // Two samples per frame: 441 frames fill 882 samples. A failed render is reported, and the
    // zeros are still returned.
    std::vector<int16_t> out(size_t(frames) * 2);
    EXPECT_TRUE(lf_audio::renderLoopback(out.data(), frames));
    return out;
}

int SoundFixture::renderPeak(int frames) {
    int peak = 0;
    // Taken as int, so a sample of -32768 counts as 32768 without overflowing int16_t.
    for (int16_t v : render(frames)) peak = std::max(peak, std::abs(int(v)));
    return peak;
}

int SoundFixture::settledPeak() {
    // 22050/50 = 441 frames (20 ms) let the ramps settle, then 22050/100 = 220 frames are
    // measured.
    render(RENDER_RATE / 50);
    return renderPeak(RENDER_RATE / 100);
}

std::string SoundFixture::bundleFile(const char* name) { return bundleDir() + "/" + name; }

// Null for a missing id or for a resource that is not an OALSound, such as the binary blob.
OALSound* SoundFixture::sound(int id) { return dynamic_cast<OALSound*>(resources->getResource(id)); }

// Starts at source 1 because source 0 holds the music. It counts sources that are playing with
// this sound's buffer attached, so 36 plays of POP count 35.
int SoundFixture::playingCopies(int id) {
    OALSound* s = sound(id);
    if (!s) return 0;
    int n = 0;
    for (int i = 1; i < SoundMgrImpl::MAX_SOUND_SOURCES; ++i)
        if (mixer()->attachedBuffer(i) == s->getBuffer() && mixer()->sourceState(i) == SoundMgrImpl::SOURCE_PLAYING) ++n;
    return n;
}

}  // namespace lftest
