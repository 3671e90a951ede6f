#pragma once
// The resource manager: owns every loaded resource, addressed by an integer
// resource id of the registered resource table. Resources are queued, then
// loaded on the calling thread (loadImmediately) or on a loader thread
// (loadAsync) that reports each resource and the end of the run to a
// ResourceMgrDelegate while it holds resource_mgr::mutex.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "resources/ResTable.h"
#include "ios/LNumber.h"  // complete: the queue is held through a handle
#include "ios/LObject.h"
#include "visual/ResourceSource.h"

class LString;
class LData;
class ElementFactory;

// Told of the progress of a load run. With loadAsync both calls arrive on
// the loader thread with resource_mgr::mutex held: an implementation must
// not wait for the main thread.
class ResourceMgrDelegate {
public:
    virtual void resourceLoaded(int id) { (void)id; }
    virtual void allResourcesLoaded() = 0;
    virtual ~ResourceMgrDelegate() = default;
};

namespace resource_mgr {
// Taken by the loader thread around each resource, its report and its
// autorelease drain, and by abortLoading and the manager's deallocation.
extern std::recursive_mutex mutex;
// Cleared when a resource manager is deallocated; a running loader thread
// stops at its next check without calling its delegate. A new manager sets
// it again (its own loader threads also check that their manager lives).
extern std::atomic<bool> valid;
}  // namespace resource_mgr

class ResourceMgr : public LObject, public ResourceSource {
public:
    // Not retained; set by callers after initLoading.
    ResourceMgrDelegate* delegate;

    const char* className() const override { return "ResourceMgr"; }
    LObject* init() override;
    void dealloc() override;

    static ResourceMgr* create();
    // The application's resource manager: the manager initialised last that
    // is still alive (the application makes one for the process). Pictures
    // and element trees look their textures up here. It is also the
    // current ResourceSource of the element layer.
    static ResourceMgr* current();

    // ---- set-up ----
    // Stores a copy of the n codes followed by 0.
    virtual void setFallbackResolutions(const Resolution* codes, unsigned long n);
    // Stores the table (not copied); ids are its row indices 0..count-1.
    virtual void setResList(const ResRecord* table, int count);
    // A table given as an array: its length is the array's.
    template <int N>
    void setResList(const ResRecord (&table)[N]) {
        setResList(table, N);
    }

    // ---- loading ----
    // Empties the queue, zeroes both counts and clears the delegate. A
    // loader thread of an earlier run still going stops at its next
    // resource without reporting to anyone (its resources loaded so far
    // stay).
    virtual void initLoading();
    // Under the mutex: frees every queued resource and empties the queue.
    virtual void abortLoading();
    // Queues id and returns the new queued count.
    virtual int addResourceToLoadQueue(int id);
    virtual void loadImmediately(bool uploadNow);
    // Starts the loader thread and returns at once. When no thread can be
    // started the queue is loaded on the calling thread instead, so the
    // delegate still hears allResourcesLoaded. Once the program ends
    // (LNative::Threads::shutdown) the loader thread stops at its next
    // resource without reporting the end.
    virtual void loadAsync();
    virtual bool isBusy();
    virtual bool isAllLoaded();
    virtual float getPercentLoaded();

    // ---- loaded resources ----
    virtual bool hasResource(int id);
    // Whether id is loaded, answered without waiting for the loader
    // thread: while it holds the lock (it loads a resource under it) the
    // answer is false, to be asked again later. For checks on the main
    // thread that must not hold up a frame.
    virtual bool hasResourceWithoutWaiting(int id);
    // The loaded object or null (also for ids outside the table).
    LObject* getResource(int id) override;
    // The resource's id, or -1.
    virtual int getResourceID(LObject* resource);
    // String stringId & 0xFFFF of the strings resource stringId >> 16.
    LString* getString(int stringId) override;
    virtual void freeResource(int id);
    // Queues each id of the list ended by -1 that is not loaded.
    virtual void loadPack(const int* ids);
    // Puts off each id of the list ended by -1 that is not loaded: a later
    // loadPack queues it as usual, and a getResource of it before it is
    // loaded loads it at once on the calling thread, so that nothing built
    // early finds it missing.
    void deferPack(const int* ids);
    // Queues each id of the list ended by -1 that is neither loaded nor
    // put off.
    void loadPackExceptDeferred(const int* ids);
    bool isDeferred(int id);
    // Frees each id of the list ended by -1, from the last to the first.
    virtual void freePack(const int* ids);

    // ---- lookups ----
    // Path of getResourceEntry(id, r); null for an unknown id.
    virtual LString* getResPath(int id, Resolution r);
    // Loads id by its entry's type, stores the result (even null) at the
    // id's slot and returns it.
    virtual LObject* loadResource(int id, bool uploadNow);

    // ---- loaders by type (overridable) ----
    virtual LObject* loadTextureImageInfo(LString* path, const ImageInfo* info, float sx, float sy, int id,
                                          bool uploadNow);
    // Sounds are loaded by the loader the sound layer installs with
    // setSoundLoader; without one the result is null.
    virtual LObject* loadSoundInfo(LString* path, const void* info, int id);
    // Loader of sound entries: bundle file name, info record and id give an
    // autoreleased object or null. Called on the loading thread. Null
    // uninstalls it.
    using SoundLoader = LObject* (*)(LString* path, const void* info, int id);
    static void setSoundLoader(SoundLoader loader);
    // Whether a sound loader is installed (without one, sounds are skipped,
    // as where there is no audio device).
    static bool hasSoundLoader();
    // A PrerenderedFont over the font's atlas; null when the picture cannot
    // be read.
    virtual LObject* loadVariableFontInfo(LString* path, const BitmapFontInfo* info, float sx, float sy, int id,
                                          bool uploadNow);
    // A FontAdapter over the cached (and, when asked, shadowed) chain of the
    // collection's TrueType faces and system font. Only parameters are
    // stored here; faces open on the main thread when text is laid out.
    virtual LObject* loadTrueTypeFont(const TTFontInfo* info, bool uploadNow);
    // The file's bytes (an LData). A binary resource that a font collection
    // of the table names as its face file loads only when each face the
    // collections use can draw text (FTFont::isUsableFace), checked here on
    // the loading thread; a damaged font is a failed load, not blank text.
    virtual LObject* loadBinaryInfo(LString* path, const void* info);
    virtual LObject* loadStringsInfo(LString* path, const void* info);
    virtual LObject* loadElementInfo(LString* path, const ElementInfo* info);

    // The entry to load for id at resolution r (0: the current one): the
    // only entry of a one-entry resource; else the first entry at r, then
    // at each fallback code in order, else the first entry. An unknown id
    // gives an entry with a null path and type -1.
    virtual ResEntry getResourceEntry(int id, Resolution r);
    // The same rule on one record of a table, at resolution r (not 0) with
    // the fallback codes given; no manager needed.
    static ResEntry entryAtResolution(const ResRecord& record, Resolution r, const std::vector<Resolution>& fallbacks);
    // Lowest id whose first entry has this path, or -1.
    virtual int getResourceIDFromPath(LString* path);
    // The scale of the entry's resolution (the current one for 0).
    virtual float getNormalScaleX(ResEntry entry);
    virtual float getNormalScaleY(ResEntry entry);

    // Path of the id's first entry, or null.
    LString* getPathFromResourceID(int id) override;

    // The bundle folder joined with name (autoreleased).
    static LString* getBundlePath(LString* name);
    // The bytes of that file, or null.
    static LData* getBundleFile(LString* name);

    // ---- failures ----
    // A resource whose file could not be read or decoded: its id and its
    // bundle file name.
    struct LoadFailure {
        int id = -1;
        std::string path;
    };
    // The first resource that failed to load in any run of this manager,
    // on whichever thread it loaded; false when none has. Any thread.
    bool firstLoadFailure(LoadFailure* out);
    // Records a failure unless one is recorded already: for a bundle file
    // that is read outside the table (id -1) and that the program cannot
    // do without, so that it ends the same way as a resource. Any thread.
    void recordLoadFailure(int id, const std::string& path);

    // ---- state for subclasses and tests ----
    Resolution getResolution() const { return resolution_; }
    void setResolution(Resolution r) { resolution_ = r; }
    // Sets the normal scale of a resolution code 0..6.
    void setNormalScale(Resolution r, float scale);
    int getQueuedCount() const { return queuedCount_.load(); }
    int getLoadedCount() const { return loadedCount_.load(); }
    int getResourceCount() const { return tableCount_; }
    // The factory that builds element trees for this manager.
    ElementFactory* getElementFactory() const;

protected:
    // Hook of the loader thread: the body run by the thread (and by the
    // synchronous fallback when no thread can be started).
    static void loadTask(void* args);
    // Starts a detached thread running loadTask(args); false when the
    // platform refuses. Tests override it to simulate a refusal.
    virtual bool startLoaderThread(void (*task)(void*), void* args);

    // Alive flag shared with this manager's loader threads, so that a
    // thread never touches a deallocated manager.
    struct LoaderState {
        bool alive = true;
    };

private:
    bool idInTable(int id) const { return table_ && id >= 0 && id < tableCount_; }
    // A new element factory owned by the caller (defined with the loaders).
    static LObject* newElementFactory();
    // Whether data may be kept as resource id: true unless id is the face
    // file of a font collection and one of the faces used is unusable
    // (defined with the font loaders).
    bool usableAsFontFile(int id, const LData* data) const;

    // A collection lists a handful of faces; more is a broken catalogue
    // (loadTrueTypeFont reads no more either).
    static constexpr long kMaxFontFaces = 64;
    // A face of a font file that a collection of the table uses (each face
    // index once, at the size of its first use).
    struct FontFaceUse {
        int faceIndex;
        float size;
    };
    // By id: the faces the table's collections use from that file (empty
    // for every other resource). Filled by setResList.
    std::vector<std::vector<FontFaceUse>> fontFaceUses_;

    // The loaded resources by id. Their slots are read by the main thread
    // while the loader thread stores into them: every access to a slot
    // holds slotsMutex_ (held only for the access, never while loading).
    utility::shared<LArray<LObject>> resources_;
    std::mutex slotsMutex_;
    LObject* slot(int id);
    utility::shared<LArray<LNumber>> loadQueue_;
    std::atomic<int> queuedCount_;
    std::atomic<int> loadedCount_;
    const ResRecord* table_;
    int tableCount_;
    utility::shared<LObject> elementFactory_;  // an ElementFactory
    Resolution resolution_;
    std::vector<Resolution> fallbacks_;  // tried in order when an entry lacks the wanted one
    std::array<float, RESOLUTION_MAX + 1> normalScales_;
    std::shared_ptr<LoaderState> loaderState_;
    std::atomic<bool> failed_{false};
    std::mutex failureMutex_;  // guards failure_
    LoadFailure failure_;
    // Counts load runs (initLoading); a loader thread serves one run.
    std::atomic<unsigned> runGeneration_{0};
    // By id, under the mutex: put off (DEFERRED), or loaded at a
    // getResource while put off (LOADED_ON_DEMAND: the run that queued it
    // skips it). deferredCount_ counts both, for getResource's quick way out.
    enum : uint8_t { NOT_DEFERRED = 0, DEFERRED = 1, LOADED_ON_DEMAND = 2 };
    std::vector<uint8_t> deferred_;
    std::atomic<int> deferredCount_{0};
    uint8_t deferState(int id) const { return id >= 0 && size_t(id) < deferred_.size() ? deferred_[size_t(id)] : 0; }
    void setDeferState(int id, uint8_t state);
    // A queued id loaded on demand meanwhile: counted as loaded, not loaded
    // again (under the mutex).
    bool takeLoadedOnDemand(int id);
};
