/*
 * Keeps the loaded resources of a registered resource table, one slot per id, and loads them from
 * a queue. loadPack and addResourceToLoadQueue fill the queue, then loadImmediately or loadAsync
 * walk it through loadResource, which picks an entry by resolution, calls the type's loader and
 * stores the result in the id's slot under slotsMutex_. resource_mgr::mutex orders the loader
 * thread against initLoading, abortLoading, the pack calls and dealloc, and runGeneration_ with
 * the shared LoaderState lets a loader thread notice a new run or a dead manager. Ids put off with
 * deferPack are loaded on demand by getResource and then counted, not reloaded, when the queue
 * reaches them.
 */
#include "resources/ResourceMgr.h"

#include <cstdlib>

#include "ios/LData.h"
#include "ios/LNumber.h"
#include "ios/LString.h"
#include "native/MainQueue.h"
#include "native/Threads.h"

namespace resource_mgr {
// Recursive because locked paths lock it again: loadResource takes it inside the loader's lock,
// loadPack calls addResourceToLoadQueue and freePack calls freeResource.
std::recursive_mutex mutex;
// Cleared by dealloc and set again by init, so loading resumes for a manager made after an earlier
// one is gone.
std::atomic<bool> valid{true};
}  // namespace resource_mgr

namespace {

// Null path and type -1: loadResource falls to its default case, so an unknown id loads nothing
// and records no failure.
const ResEntry kNoEntry = {nullptr, -1, 0, nullptr};

// Set by every init; dealloc clears it only when it still names that manager, so a newer manager
// stays current.
std::atomic<ResourceMgr*> gCurrent{nullptr};

// Set on the loader thread while it serves a run.
thread_local bool tOnLoaderThread = false;

// What the loader thread is given: the manager (not retained) and the
// alive flag it shares with it.
struct LoaderTaskArgs {
    // Not retained: the thread may use it only after seeing state's alive flag still set.
    ResourceMgr* manager;
    // Holds the LoaderState, so the flag outlives the manager; loadTask casts it back.
    std::shared_ptr<void> state;
    unsigned generation;  // the run it loads
};

}  // namespace

ResourceMgr* ResourceMgr::current() { return gCurrent.load(); }

// A failed init releases the object; on success it is autoreleased, so a caller that keeps it must
// retain it.
ResourceMgr* ResourceMgr::create() {
    ResourceMgr* m = new ResourceMgr;
    if (!m->init()) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    return m;
}

LObject* ResourceMgr::init() {
    if (!LObject::init()) return nullptr;
    // Each is made with count 1; its member keeps that one reference.
    resources_ = LAlloc<LArray<LObject>>();
    resources_->release();
    loadQueue_ = LAlloc<LArray<LNumber>>();
    loadQueue_->release();
    if (!resources_->init() || !loadQueue_->init()) return nullptr;
    queuedCount_ = 0;
    loadedCount_ = 0;
    // Resolution starts at 1 and every code 0..6 scales by 1.0 until setNormalScale changes it.
    resolution_ = 1;
    fallbacks_.clear();
    normalScales_.fill(1.0f);
    elementFactory_.adopt(newElementFactory());
    if (!elementFactory_) return nullptr;
    loaderState_ = std::make_shared<LoaderState>();
    // Last initialised manager becomes current for lookups and for the element layer.
    resource_mgr::valid = true;
    gCurrent = this;
    ResourceSource::setCurrent(this);
    return this;
}

void ResourceMgr::dealloc() {
    {
        // Held so that no loader thread is inside a resource while the members are cleared; its
        // next check sees valid and alive false and returns without callbacks.
        std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
        resource_mgr::valid = false;
        ResourceMgr* self = this;
        gCurrent.compare_exchange_strong(self, nullptr);
        ResourceSource::clearCurrent(this);
        if (loaderState_) loaderState_->alive = false;
        loadQueue_ = nullptr;
        resources_ = nullptr;
        elementFactory_ = nullptr;
    }
    LObject::dealloc();
}

// Example: codes {3, 2, 0, 5} with n = 4 store {3, 2}; a null pointer stores an empty list.
void ResourceMgr::setFallbackResolutions(const Resolution* codes, unsigned long n) {
    if (!codes) n = 0;
    if (n > 64) n = 64;  // a fallback list is a handful of codes
    // A 0 code ends the list.
    std::vector<Resolution> list;
    for (unsigned long i = 0; i < n && codes[i] != 0; ++i) list.push_back(codes[i]);
    fallbacks_ = std::move(list);
}

void ResourceMgr::setResList(const ResRecord* table, int count) {
    table_ = table;
    // A null table or a negative count gives zero ids.
    tableCount_ = table ? (count > 0 ? count : 0) : 0;
    // The font files the collections use, and which of their faces.
    fontFaceUses_.assign(size_t(tableCount_), {});
    for (int id = 0; id < tableCount_; ++id) {
        const ResRecord& rec = table_[id];
        for (int i = 0; rec.entries && i < rec.count; ++i) {
            const ResEntry& e = rec.entries[i];
            const auto* font = e.type == RES_TYPE_TTFONT ? static_cast<const TTFontInfo*>(e.info) : nullptr;
            // Collections with a missing or reversed face range are skipped.
            if (!font || !font->facesBegin || !font->facesEnd || font->facesEnd < font->facesBegin) continue;
            const TTFaceInfo* end = font->facesEnd;
            if (end - font->facesBegin > kMaxFontFaces) end = font->facesBegin + kMaxFontFaces;
            for (const TTFaceInfo* face = font->facesBegin; face < end; ++face) {
                if (!idInTable(face->fontResourceId)) continue;
                std::vector<FontFaceUse>& uses = fontFaceUses_[size_t(face->fontResourceId)];
                bool known = false;
                // Each face index is kept once at the size of its first use: faces (5, 0, 12), (5,
                // 0, 18), (5, 1, 12) give id 5 the uses {0, 12} and {1, 12}.
                for (const FontFaceUse& use : uses) known |= use.faceIndex == face->param;
                if (!known) uses.push_back({face->param, face->size});
            }
        }
    }
    // Size the resource slots once so that storing a resource never moves
    // the array under a reader.
    std::lock_guard<std::mutex> slots(slotsMutex_);
    // Storing a null at the last id with growth step 0 makes the array cover every id; the step
    // and last index are then put back as they were.
    if (tableCount_ > resources_->capacity()) {
        int last = resources_->lastIndex();
        int step = resources_->growthStep();
        resources_->setGrowthStep(0);
        resources_->setObjectAt(nullptr, tableCount_ - 1);
        resources_->setGrowthStep(step);
        resources_->setLastIndex(last);
    }
}

void ResourceMgr::setNormalScale(Resolution r, float scale) {
    // Codes outside 0..6 are ignored.
    if (r < 0 || r > RESOLUTION_MAX) return;
    normalScales_[r] = scale;
}

// ---- loading ----

void ResourceMgr::initLoading() {
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    loadQueue_->removeAll();
    queuedCount_ = 0;
    loadedCount_ = 0;
    delegate = nullptr;
    // Bumped under the mutex: a loader thread of the previous run fails its live check at its next
    // resource.
    ++runGeneration_;
}

void ResourceMgr::abortLoading() {
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    // After dealloc the queue is gone, so nothing is done.
    if (!resource_mgr::valid) return;
    // Queued resources already loaded in this run are freed too; the queued and loaded counts are
    // left as they are.
    for (int i = 0; i <= loadQueue_->lastIndex(); ++i) {
        LNumber* n = loadQueue_->objectAtIndex(i);
        if (n) freeResource(n->intValue());
    }
    loadQueue_->removeAll();
}

int ResourceMgr::addResourceToLoadQueue(int id) {
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    // The id goes at the index equal to the count, and the new count is returned: the first call
    // after initLoading returns 1.
    int position = queuedCount_;
    loadQueue_->setObjectAt(LNumber::numberWithInt(id), position);
    return ++queuedCount_;
}

void ResourceMgr::loadImmediately(bool uploadNow) {
    for (int i = 0; i <= loadQueue_->lastIndex(); ++i) {
        // Locked per resource, so other threads can take the mutex between two resources; the
        // first empty queue slot ends the walk.
        std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
        LNumber* n = loadQueue_->safeObjectAtIndex(i);
        if (!n) break;
        int id = n->intValue();
        // A failed load returns null and is not counted, so loadedCount_ stays below queuedCount_
        // and isBusy stays true.
        if (takeLoadedOnDemand(id) || loadResource(id, uploadNow)) {
            ++loadedCount_;
            if (delegate) delegate->resourceLoaded(id);
        }
    }
    // Called once the walk ends, whether or not every resource loaded, and outside the mutex.
    if (delegate) delegate->allResourcesLoaded();
}

bool ResourceMgr::startLoaderThread(void (*task)(void*), void* args) {
    return LNative::Threads::launchTask(task, args);
}

void ResourceMgr::loadAsync() {
    // The run's generation is fixed now; initLoading before the thread starts makes it stop at
    // once.
    auto* args = new LoaderTaskArgs{this, loaderState_, runGeneration_.load()};
    if (!startLoaderThread(&ResourceMgr::loadTask, args)) {
        delete args;
        // Without a thread the queue loads here, textures not uploaded, and the delegate still
        // hears allResourcesLoaded.
        loadImmediately(false);
    }
}

void ResourceMgr::loadTask(void* raw) {
    LNative::Threads::LThread scope;
    // Tells loadResource to hand resources it replaces to the main thread.
    tOnLoaderThread = true;
    LoaderTaskArgs* args = static_cast<LoaderTaskArgs*>(raw);
    ResourceMgr* self = args->manager;
    std::shared_ptr<LoaderState> state = std::static_pointer_cast<LoaderState>(args->state);
    const unsigned generation = args->generation;
    delete args;

    // The manager lives and no later run replaced this one (checked with
    // the mutex held, which initLoading takes too).
    auto live = [&state, self, generation]() {
        return resource_mgr::valid.load() && state->alive && self->runGeneration_.load() == generation;
    };

    // A strong handle keeps the queue array alive after dealloc drops loadQueue_.
    utility::shared<LArray<LNumber>> queue;
    int last = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
        if (live()) {
            queue = self->loadQueue_;
            // Read once: ids queued after this point lie past last and are not loaded by this
            // thread.
            last = queue->lastIndex();
        }
    }
    for (int i = 0; i <= last; ++i) {
        std::unique_lock<std::recursive_mutex> lock(resource_mgr::mutex);
        // The manager is gone, a new run began, or the program is ending
        // (the workers are told to stop and waited for): stop at once, no
        // further callbacks. The queue may be the last reference to the
        // numbers; let it go.
        if (!live() || LNative::Threads::stopRequested()) {
            queue = nullptr;
            return;
        }
        LNumber* n = queue->safeObjectAtIndex(i);
        if (!n) break;
        int id = n->intValue();
        // An id loaded on demand meanwhile is counted without loading it again.
        if (self->takeLoadedOnDemand(id) || self->loadResource(id, false)) {
            ++self->loadedCount_;
            if (self->delegate) self->delegate->resourceLoaded(id);
        }
        // Drained per resource so autoreleased objects of one load do not pile up over the whole
        // run.
        LAutoReleasePool::instance()->performAutorelease();
    }
    if (queue) {
        std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
        queue = nullptr;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
        // Reported only while the run is still live, so a delegate replaced or cleared by
        // initLoading never hears the old run's end.
        if (live() && self->delegate) self->delegate->allResourcesLoaded();
    }
}

bool ResourceMgr::isBusy() { return queuedCount_ != loadedCount_; }

bool ResourceMgr::isAllLoaded() { return queuedCount_ == loadedCount_; }

// Example: 3 loaded of 4 queued gives 75; nothing queued gives 100.
float ResourceMgr::getPercentLoaded() {
    int queued = queuedCount_;
    if (queued == 0) return 100.0f;
    return float(loadedCount_) * 100.0f / float(queued);
}

// ---- loaded resources ----

bool ResourceMgr::hasResource(int id) { return slot(id) != nullptr; }

LObject* ResourceMgr::slot(int id) {
    std::lock_guard<std::mutex> lock(slotsMutex_);
    return resources_->safeObjectAtIndex(id);
}

bool ResourceMgr::hasResourceWithoutWaiting(int id) {
    // Gives false at once when another thread holds the mutex instead of waiting for it.
    std::unique_lock<std::recursive_mutex> lock(resource_mgr::mutex, std::try_to_lock);
    return lock.owns_lock() && hasResource(id);
}

LObject* ResourceMgr::getResource(int id) {
    LObject* r = slot(id);
    // Quick way out: the slot is filled, or nothing is put off.
    if (r || deferredCount_.load() == 0) return r;
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    // Checked again under the mutex, since the loader thread may have stored the resource
    // meanwhile.
    if (!resource_mgr::valid || deferState(id) != DEFERRED || hasResource(id)) return slot(id);
    // Wanted before the run that loads it came to it: loaded now.
    LObject* loaded = loadResource(id, false);
    // Marked so that when the queue reaches this id it is counted, not loaded a second time.
    setDeferState(id, LOADED_ON_DEMAND);
    return loaded;
}

// The vector grows only for a non-zero state; deferredCount_ moves on each change between zero and
// non-zero, so id 7 set DEFERRED and later NOT_DEFERRED adds one then removes it.
void ResourceMgr::setDeferState(int id, uint8_t state) {
    if (id < 0) return;
    if (size_t(id) >= deferred_.size()) {
        if (state == NOT_DEFERRED) return;
        deferred_.resize(size_t(id) + 1, NOT_DEFERRED);
    }
    uint8_t& slot = deferred_[size_t(id)];
    if (slot == NOT_DEFERRED && state != NOT_DEFERRED) ++deferredCount_;
    if (slot != NOT_DEFERRED && state == NOT_DEFERRED) --deferredCount_;
    slot = state;
}

// Clears the mark; when the on-demand load left the slot empty it returns false and the caller
// loads the id again.
bool ResourceMgr::takeLoadedOnDemand(int id) {
    if (deferState(id) != LOADED_ON_DEMAND) return false;
    setDeferState(id, NOT_DEFERRED);
    return hasResource(id);
}

void ResourceMgr::deferPack(const int* ids) {
    // The list ends at -1; ids outside the table are never put off.
    if (!ids) return;
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    for (const int* p = ids; *p != -1; ++p)
        if (idInTable(*p) && !hasResource(*p)) setDeferState(*p, DEFERRED);
}

void ResourceMgr::loadPackExceptDeferred(const int* ids) {
    if (!ids) return;
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    for (const int* p = ids; *p != -1; ++p)
        if (!hasResource(*p) && deferState(*p) != DEFERRED) addResourceToLoadQueue(*p);
}

bool ResourceMgr::isDeferred(int id) {
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    return deferState(id) == DEFERRED;
}

int ResourceMgr::getResourceID(LObject* resource) {
    if (!resource) return -1;
    std::lock_guard<std::mutex> lock(slotsMutex_);
    return resources_->indexOfObject(resource);
}

void ResourceMgr::freeResource(int id) {
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    // Let go after the slot's lock: the resource's release may run code
    // that looks resources up.
    utility::shared<LObject> old;
    {
        std::lock_guard<std::mutex> slots(slotsMutex_);
        LObject* r = resources_->safeObjectAtIndex(id);
        if (!r) return;
        old = r;
        resources_->unsetObjectAtIndex(id);
    }
}

void ResourceMgr::loadPack(const int* ids) {
    if (!ids) return;
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    for (const int* p = ids; *p != -1; ++p) {
        if (!hasResource(*p)) addResourceToLoadQueue(*p);
    }
}

// Walks to the -1 end, then frees back to front: {4, 9, 2, -1} frees 2, 9, then 4.
void ResourceMgr::freePack(const int* ids) {
    if (!ids) return;
    std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
    const int* end = ids;
    while (*end != -1) ++end;
    while (end != ids) freeResource(*--end);
}

// ---- lookups ----

ResEntry ResourceMgr::getResourceEntry(int id, Resolution r) {
    if (!idInTable(id)) return kNoEntry;
    // Resolution 0 stands for the manager's current one.
    return entryAtResolution(table_[id], r == RESOLUTION_ANY ? resolution_ : r, fallbacks_);
}

// Example: entries at resolutions {1, 2, 4}, r = 3 and fallbacks {4, 2} give the entry at 4; with
// no match at all the first entry is returned, and a lone entry is returned at any resolution.
ResEntry ResourceMgr::entryAtResolution(const ResRecord& rec, Resolution r, const std::vector<Resolution>& fallbacks) {
    if (!rec.entries || rec.count <= 0) return kNoEntry;
    if (rec.count == 1) return rec.entries[0];
    for (int i = 0; i < rec.count; ++i)
        if (rec.entries[i].resolution == r) return rec.entries[i];
    for (Resolution f : fallbacks)
        for (int i = 0; i < rec.count; ++i)
            if (rec.entries[i].resolution == f) return rec.entries[i];
    return rec.entries[0];
}

LString* ResourceMgr::getResPath(int id, Resolution r) { return getResourceEntry(id, r).path; }

LString* ResourceMgr::getPathFromResourceID(int id) {
    // Always the first entry, whatever the current resolution.
    if (!idInTable(id) || !table_[id].entries || table_[id].count <= 0) return nullptr;
    return table_[id].entries[0].path;
}

int ResourceMgr::getResourceIDFromPath(LString* path) {
    if (!path) return -1;
    // Linear scan comparing only first entries, so the lowest matching id wins.
    for (int id = 0; id < tableCount_; ++id) {
        const ResRecord& rec = table_[id];
        if (rec.entries && rec.count > 0 && rec.entries[0].path && rec.entries[0].path->isEqualToString(path))
            return id;
    }
    return -1;
}

float ResourceMgr::getNormalScaleX(ResEntry entry) {
    Resolution r = entry.resolution;
    // An entry for any resolution, or with an out-of-range code, takes the current one: entry 0
    // with resolution_ 2 gives normalScales_[2]; a current code outside 0..6 gives 1.0.
    if (r <= RESOLUTION_ANY || r > RESOLUTION_MAX) r = resolution_;
    if (r < 0 || r > RESOLUTION_MAX) return 1.0f;
    return normalScales_[r];
}

float ResourceMgr::getNormalScaleY(ResEntry entry) { return getNormalScaleX(entry); }

LObject* ResourceMgr::loadResource(int id, bool uploadNow) {
    // Entry at the current resolution with its fallbacks.
    ResEntry e = getResourceEntry(id, RESOLUTION_ANY);
    float sx = getNormalScaleX(e);
    float sy = getNormalScaleY(e);
    LObject* result = nullptr;
    // Only a file that could not be read or decoded counts as a failure:
    // sounds are skipped without a sound loader, and an id outside the
    // table has no file.
    bool fileNeeded = e.path != nullptr;
    switch (e.type) {
        case RES_TYPE_ATLAS:
            result = loadTextureImageInfo(e.path, static_cast<const ImageInfo*>(e.info), sx, sy, id, uploadNow);
            break;
        case RES_TYPE_BITMAP_FONT:
            result = loadVariableFontInfo(e.path, static_cast<const BitmapFontInfo*>(e.info), sx, sy, id, uploadNow);
            break;
        case RES_TYPE_SOUND:
        case RES_TYPE_SOUND_2:
        case RES_TYPE_SOUND_3:
            result = loadSoundInfo(e.path, e.info, id);
            // Without a sound loader a null sound is no failure.
            fileNeeded = fileNeeded && hasSoundLoader();
            break;
        case RES_TYPE_BINARY:
            result = loadBinaryInfo(e.path, e.info);
            // A font face file whose used faces cannot draw is dropped, so it becomes a recorded
            // failure.
            if (result && !usableAsFontFile(id, dynamic_cast<LData*>(result))) result = nullptr;
            break;
        case RES_TYPE_STRINGS:
            result = loadStringsInfo(e.path, e.info);
            break;
        case RES_TYPE_ELEMENT:
            result = loadElementInfo(e.path, static_cast<const ElementInfo*>(e.info));
            break;
        case RES_TYPE_TTFONT:
            result = loadTrueTypeFont(static_cast<const TTFontInfo*>(e.info), uploadNow);
            break;
        default:
            // Any other type, including the -1 of an unknown id, loads nothing and is no failure.
            fileNeeded = false;
            break;
    }
    if (!result && fileNeeded) recordLoadFailure(id, e.path->asUtf8());
    // Only ids of the table get a slot; the slot keeps even a null result.
    if (idInTable(id)) {
        // The store happens after the resource was made, under the lock the
        // main thread's lookups take: a lookup that finds it sees it whole.
        // A resource it replaces is let go after the lock, and by the main
        // thread: its end may draw what it still holds (a texture's quads).
        utility::shared<LObject> replaced;
        {
            std::lock_guard<std::mutex> slots(slotsMutex_);
            replaced = resources_->safeObjectAtIndex(id);
            resources_->setObjectAt(result, id);
        }
        if (replaced && tOnLoaderThread) LNative::MainQueue::post([keep = std::move(replaced)] { (void)keep; });
    }
    // A direct load of a still put-off id clears that mark, so getResource will not load it again;
    // a LOADED_ON_DEMAND mark is left for the queue to take.
    if (deferredCount_.load() != 0) {
        std::lock_guard<std::recursive_mutex> lock(resource_mgr::mutex);
        if (deferState(id) == DEFERRED) setDeferState(id, NOT_DEFERRED);
    }
    return result;
}

bool ResourceMgr::firstLoadFailure(LoadFailure* out) {
    // The flag is read without the lock for the common no-failure case; the details are copied
    // under it.
    if (!failed_.load()) return false;
    std::lock_guard<std::mutex> lock(failureMutex_);
    if (out) *out = failure_;
    return true;
}

void ResourceMgr::recordLoadFailure(int id, const std::string& path) {
    if (failed_.load()) return;
    std::lock_guard<std::mutex> lock(failureMutex_);
    // Checked again under the lock, so of two threads failing at once only the first to lock is
    // recorded.
    if (failed_.load()) return;
    failure_.id = id;
    failure_.path = path;
    failed_.store(true);
}
