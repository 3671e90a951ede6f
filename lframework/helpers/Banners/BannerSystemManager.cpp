#include "helpers/Banners/BannerSystemManager.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "resources/ResourceMgr.h"
#include "gfx/ScreenSizeMgr.h"
#include "helpers/Banners/BannerPicture.h"
#include "helpers/Banners/BannerPrefs.h"
#include "helpers/Banners/BaseBanner.h"
#include "native/ApplicationFunctionality.h"
#include "native/Device.h"
#include "native/FileManager.h"
#include "native/ImageChecker.h"

namespace {

LString* makeKey(const char* text) {
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

LString* str(const std::string& text) { return LString::createWithUtf8(text.c_str()); }

std::string narrow(LString* s) { return s ? s->getStdString() : std::string(); }

// Files of earlier cache formats, removed when the version changes.
const char* const kOldCachePrefixes[] = {"banners_",     "storedConfig_", "storedBanners_",
                                         "bannerimage_", "config_v3_",    "banner_config"};

}  // namespace

LString* const PREFS_BANNERSYSTEM_VERSION = makeKey("PREFS_BANNERSYSTEM_VERSION");
LString* const PREFS_PENDING_REMOVING_IMAGES = makeKey("PREFS_PENDING_REMOVING_IMAGES");

// ---- CustomLoader ----

BannerSystemManager::CustomLoader* BannerSystemManager::CustomLoader::newLoader() {
    CustomLoader* l = new CustomLoader;
    if (!l->init()) {
        l->release();
        return nullptr;
    }
    l->async = true;
    l->timeout = Banners::kRequestTimeout;
    l->maxAnswerBytes = Banners::kMaxFeedBytes;
    return l;
}

namespace {

// A banner answer's work on the loader's worker: the XML parse, then the
// bytes stored when they are what was asked for.
class BannerWork : public XMLDomLoader::XmlWork {
public:
    BannerSystemManager::CustomLoader::Keep keep = BannerSystemManager::CustomLoader::Keep::Nothing;
    std::string path;
    bool stored = false;
    // Why a picture answer was not stored ("" when it was, or when it was
    // not a picture answer).
    std::string refusal;

protected:
    void prepare() override {
        XmlWork::prepare();
        using Keep = BannerSystemManager::CustomLoader::Keep;
        if (keep == Keep::Nothing || path.empty() || statusCode != 200 || !data) return;
        bool wanted = false;
        if (keep == Keep::ChangedFeed)
            wanted = parsed && parsed->root() && Banners::isChangeAnswer(parsed->root());
        else
            wanted = pictureWanted();
        if (!wanted) return;
        stored = LNative::FileManager::writeBytes(path, data->bytes(), size_t(data->length()));
        if (!stored && keep == Keep::Picture) refusal = "it could not be stored";
    }

private:
    // A picture no slot can show is refused from its header, before it is
    // decoded; any other must decode whole to be stored.
    bool pictureWanted() {
        int w = 0, h = 0;
        switch (Banners::checkPictureHeader(data->bytes(), size_t(std::max(data->length(), 0)),
                                            Banners::largestPictureLimit(), &w, &h)) {
            case Banners::PictureCheck::Ok: break;
            case Banners::PictureCheck::TooLarge:
                refusal = "its header states " + std::to_string(w) + " x " + std::to_string(h) +
                          ", more than any slot shows; nothing was decoded";
                return false;
            default: refusal = "it is not a picture"; return false;
        }
        if (LNative::ImageChecker::isImage(data.get())) return true;
        refusal = "it does not decode";
        return false;
    }
};

}  // namespace

void BannerSystemManager::CustomLoader::keepNextAnswer(Keep what, LString* path) {
    keep = path ? what : Keep::Nothing;
    keepPath = path ? path->asUtf8() : std::string();
}

std::unique_ptr<Loader::AnswerWork> BannerSystemManager::CustomLoader::newAnswerWork() {
    auto work = std::make_unique<BannerWork>();
    setUpXmlWork(*work);
    work->keep = keep;
    work->path = keepPath;
    keep = Keep::Nothing;
    keepPath.clear();
    return work;
}

bool BannerSystemManager::CustomLoader::answerStored() const {
    auto* work = dynamic_cast<BannerWork*>(completingWork());
    return work && work->stored;
}

std::string BannerSystemManager::CustomLoader::answerRefusal() const {
    auto* work = dynamic_cast<BannerWork*>(completingWork());
    return work ? work->refusal : std::string();
}

void BannerSystemManager::CustomLoader::loadFile(LString* path) {
    std::vector<uint8_t> bytes;
    LData* data = nullptr;
    if (path && LNative::FileManager::readBytes(path->asUtf8(), bytes, Banners::kMaxFeedBytes) && !bytes.empty())
        data = LData::dataWithBytes(bytes.data(), int(bytes.size()));
    loaderFinished(data, path, data != nullptr);
}

// ---- BannerSystemManager ----

BannerSystemManager* BannerSystemManager::sharedInstance() {
    static BannerSystemManager* const instance = [] {
        BannerSystemManager* m = new BannerSystemManager;
        if (!m->init()) {
            // init only fails when nothing can be allocated; keep a bare
            // object so that callers never see null.
        }
        return m;
    }();
    return instance;
}

BannerSystemManager* BannerSystemManager::create() {
    BannerSystemManager* m = new BannerSystemManager;
    if (!m->init()) {
        m->release();
        return nullptr;
    }
    return LAutorelease(m);
}

LObject* BannerSystemManager::init() {
    if (!LObject::init()) return nullptr;
    checkCacheVersion();

    interstitialPeriod = 5;
    crossPromotionPeriod = 4;
    hash.assign(1, '0');  // not = "0": GCC 12 at -O3 warns falsely of overlap
    loading = false;
    roundOver = false;
    systems = LDictionary::create();
    if (!systems) return nullptr;
    appList = LArray<LString>::create();
    loader.adopt(CustomLoader::newLoader());
    if (!loader) return nullptr;
    loader->xmlDelegate = this;

    loader->loadFile(cacheFilePath());
    fetchXml();
    return this;
}

void BannerSystemManager::dealloc() {
    if (loader) {
        // A request still under way answers nobody.
        loader->delegate = nullptr;
        loader->xmlDelegate = nullptr;
        loader = nullptr;
    }
    LObject::dealloc();
}

LString* BannerSystemManager::cacheFilePath() {
    return LNative::ApplicationFunctionality::getInternalPath(str(Banners::kCacheFileName));
}

LString* BannerSystemManager::systemKey(int type, int location) {
    return str(std::to_string(type) + "_" + std::to_string(location));
}

void BannerSystemManager::checkCacheVersion() {
    Preferences* prefs = Preferences::myInstance;
    // Without preferences the version cannot be known, and the cache is
    // left alone.
    if (!prefs || prefs->getIntForKey(PREFS_BANNERSYSTEM_VERSION) == Banners::kCacheFormatVersion) return;
    prefs->setIntForKey(Banners::kCacheFormatVersion, PREFS_BANNERSYSTEM_VERSION, true);
    LString* root = LNative::ApplicationFunctionality::getInternalRoot();
    for (const char* prefix : kOldCachePrefixes) {
        LArray<LString>* names = LNative::FileManager::getFiles(root, str(prefix), str(""));
        for (int i = 0; names && i < names->count(); ++i) {
            LString* name = names->objectAtIndex(i);
            LString* path = name ? LNative::ApplicationFunctionality::getInternalPath(name) : nullptr;
            // Only the cache's own files: a folder or link that happens to
            // carry one of the names is not the cache's and stays whole.
            if (path) LNative::FileManager::removeRegularFile(path->asUtf8());
        }
    }
}

void BannerSystemManager::addBannerSystem(BaseBannerSystem* system) {
    if (!system || !Banners::isValidType(system->getType()) || !Banners::isValidLocation(system->getLocation()))
        return;
    systems->setObjectforKey(system, systemKey(system->getType(), system->getLocation()));
    if (feed) system->cacheWithXMLNode(feed.get());
}

BaseBannerSystem* BannerSystemManager::getBannerSystemWithTypeLocation(BannerSystemType type,
                                                                       BannerSystemLocation location) {
    if (!Banners::isValidType(type) || !Banners::isValidLocation(location)) return nullptr;
    return static_cast<BaseBannerSystem*>(systems->objectForKey(systemKey(type, location)));
}

void BannerSystemManager::onNewSession() {
    for (LDictionary::Pair* p = systems->newest(); p; p = p->older)
        static_cast<BaseBannerSystem*>(p->value.get())->onNewSession();
}

void BannerSystemManager::cacheAllSystems() {
    // Caching may call out to a curtain's delegate: the list is copied first.
    std::vector<utility::shared<BaseBannerSystem>> list;
    for (LDictionary::Pair* p = systems->newest(); p; p = p->older)
        list.emplace_back(static_cast<BaseBannerSystem*>(p->value.get()));
    for (auto& s : list) s->cacheWithXMLNode(feed.get());
}

void BannerSystemManager::keepHash() { hash = Banners::readHash(feed.get()); }

std::string BannerSystemManager::currentSizeDescriptors() {
    ResourceMgr* resources = ResourceMgr::current();
    const int r = resources ? int(resources->getResolution()) : 0;
    return Banners::sizeDescriptors(r, ScreenSizeMgr::PHYSICAL_SCREEN.x, ScreenSizeMgr::PHYSICAL_SCREEN.y);
}

void BannerSystemManager::fetchXml() {
    const std::string base = Banners::serverBase();
    if (!Device::connectedToNetwork() || base.empty()) {
        roundOver = true;
        return;
    }
    if (loading) return;
    loading = true;
    server = base;

    Banners::FeedRequestFacts facts;
    facts.app = Banners::kEditionName;
    facts.platform = narrow(Device::getPlatform());
    facts.sizes = currentSizeDescriptors();
    facts.locale = narrow(Device::getLocale());
    if (Preferences* prefs = Preferences::myInstance) facts.lang = narrow(prefs->getStringForKey(PREFS_LOCALE));
    facts.store = Banners::kStoreName;
    facts.osVersion = narrow(Device::getOSVersion());
    facts.version = narrow(Device::getAppVersion());
    facts.timeZone = narrow(Device::getTimeZone());
    facts.net = Device::getNetworkType();
    facts.model = narrow(Device::getModel());
    facts.hash = hash;
    if (LArray<LString>* installed = LNative::ApplicationFunctionality::getInstalledApps(appList.get())) {
        for (int i = 0; i < installed->count(); ++i)
            if (LString* id = installed->objectAtIndex(i)) facts.sisterApps.push_back(id->asUtf8());
    }
    lastRequestUrl = Banners::buildFeedUrl(Banners::feedBaseUrl(server), facts);

    loader->maxAnswerBytes = Banners::kMaxFeedBytes;
    loader->keepNextAnswer(CustomLoader::Keep::ChangedFeed, cacheFilePath());
    loader->load(str(lastRequestUrl));
}

bool BannerSystemManager::refetchPicture(int imageId) {
    LString* path = BaseBanner::getImagePath(imageId);
    if (!path) return false;
    if (std::find(refetched.begin(), refetched.end(), imageId) != refetched.end()) return false;
    refetched.push_back(imageId);
    LNative::FileManager::remove(path);
    // Without the hash the server answers with the feed even when it did
    // not change; the round then finds the file missing and downloads it.
    hash.assign(1, '0');
    fetchXml();
    return true;
}

void BannerSystemManager::finishRoundWithoutChange() {
    roundOver = true;
    if (delegate) delegate->bannerSystemsLoaded();
}

void BannerSystemManager::xmlLoaderFinished(XMLNode* root, LString* url, bool ok) {
    LString* cachePath = cacheFilePath();
    const bool cached = url && cachePath && url->isEqualToString(cachePath);
    if (!cached && !loading) return;  // no round is waiting for this answer

    if (!ok || !root || !Banners::isChangeAnswer(root)) {
        loading = false;
        if (!cached) finishRoundWithoutChange();
        return;
    }

    feed = root;
    bool hasAppList = false;
    const std::vector<std::string> apps = Banners::readAppList(root, &hasAppList);
    if (hasAppList) {
        appList->removeAll();
        for (const std::string& a : apps) appList->addObject(str(a));
    }
    serverParameters = Banners::readParameters(root);
    if (serverParameters.hasInterstitialPeriod) interstitialPeriod = serverParameters.interstitialPeriod;
    if (serverParameters.hasCrossPromotionPeriod) crossPromotionPeriod = serverParameters.crossPromotionPeriod;

    if (cached) {
        cacheAllSystems();
        keepHash();
    }
    const std::vector<int> ids = Banners::readImageIds(root);
    if (cached) {
        downloaded = ids;
        applyPendingRemovals();
        return;
    }

    downloadQueue.assign(ids.begin(), ids.end());
    roundOver = true;
    // The loader's worker stored the answer when it said "change".
    const bool cacheWritten = loader && loader->answerStored();
    sortOutPictures(cacheWritten);
    fetchImage();
}

void BannerSystemManager::applyPendingRemovals() {
    const std::set<int> pending = Banners::parseIdList(Banners::prefs::getString("PREFS_PENDING_REMOVING_IMAGES"));
    for (int id : pending) {
        // A picture the cached feed still names stays.
        if (std::find(downloaded.begin(), downloaded.end(), id) != downloaded.end()) continue;
        if (LString* path = BaseBanner::getImagePath(id)) LNative::FileManager::remove(path);
    }
    Banners::prefs::setString("PREFS_PENDING_REMOVING_IMAGES", "", false);
}

void BannerSystemManager::sortOutPictures(bool cacheWritten) {
    std::set<int> pending = Banners::parseIdList(Banners::prefs::getString("PREFS_PENDING_REMOVING_IMAGES"));
    auto queued = [this](int id) {
        return std::find(downloadQueue.begin(), downloadQueue.end(), id) != downloadQueue.end();
    };
    std::vector<int> kept;
    for (int id : downloaded) {
        if (!queued(id)) {
            // Still shown by the systems until the next start; when the new
            // feed could not be stored the old one still names it.
            if (cacheWritten && int(pending.size()) < Banners::kMaxPendingIds) pending.insert(id);
            continue;
        }
        if (std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
        // A stored picture was decoded whole before it was stored: its
        // header is enough here (nothing is decoded on this thread).
        LString* path = BaseBanner::getImagePath(id);
        std::vector<uint8_t> bytes;
        if (path && Banners::checkPictureFile(path->asUtf8(), Banners::largestPictureLimit(), bytes) ==
                        Banners::PictureCheck::Ok)
            downloadQueue.erase(std::remove(downloadQueue.begin(), downloadQueue.end(), id), downloadQueue.end());
    }
    // Whatever the new feed names is no longer to be removed, whether or not
    // it was in the downloaded list.
    for (int id : kept) pending.erase(id);
    for (int id : downloadQueue) pending.erase(id);
    Banners::prefs::setString("PREFS_PENDING_REMOVING_IMAGES", Banners::formatIdList(pending), false);
    downloaded = kept;
}

void BannerSystemManager::fetchImage() {
    if (!downloadQueue.empty()) {
        loader->delegate = this;
        loader->maxAnswerBytes = Banners::kMaxPictureBytes;
        const std::string url = Banners::picturesBaseUrl(server) + "id=" + std::to_string(downloadQueue.front());
        loader->keepNextAnswer(CustomLoader::Keep::Picture, BaseBanner::getImagePath(downloadQueue.front()));
        loader->loadUrl(str(url));
        return;
    }
    cacheAllSystems();
    keepHash();
    loading = false;
    if (roundOver && delegate) delegate->bannerSystemsLoaded();
}

void BannerSystemManager::loaderFinished(LData* data, LString*, bool ok) {
    if (!loading || downloadQueue.empty()) return;  // not a picture this manager waits for
    const int id = downloadQueue.front();
    // The loader's worker checked the picture and stored it.
    if (!ok || !data || !loader->answerStored()) {
        const std::string refusal = loader->answerRefusal();
        if (!refusal.empty())
            std::fprintf(stderr, "Banner picture %d refused: %s; the feed round ends\n", id, refusal.c_str());
        // The round ends here; the systems keep what they show, and the
        // next fetchXml starts afresh (the hash was not kept, so the server
        // sends the feed again).
        loading = false;
        downloadQueue.clear();
        return;
    }
    downloadQueue.pop_front();
    if (std::find(downloaded.begin(), downloaded.end(), id) == downloaded.end()) downloaded.push_back(id);
    fetchImage();
}
