#pragma once
// BannerSystemManager: the process-wide owner of the cross-promotion feed.
// It asks the banner server (LF_BANNER_SERVER) for the feed, keeps the last
// answer that said "change" in the internal file "banner_config.xml" and
// the banner pictures in "bannerimage_<id>", downloads the pictures one at
// a time, deletes pictures the feed no longer names at the next start, and
// hands the feed to the registered banner systems once all its pictures
// are there.
//
// A round: fetchXml -> feed request -> (answer with "change") picture
// downloads -> the systems cache the feed, the delegate is told. A feed
// answer without "change", a failed or unreadable one, leaves everything
// as it was and tells the delegate. Without network or without a server
// setting no request is made.
//
// Threads: the manager lives on the main thread and the loader answers
// there (at the next LNative::MainQueue::drain()). The loader's worker
// parses the feed, stores a changed feed in the cache file and checks and
// stores each picture, so the main thread only takes over the results. The
// first sharedInstance() call is a thread-safe static initialisation.
//
// Outside data: the answer and each picture are size-capped; picture ids
// are validated numbers and the only part of file names that comes from
// the feed; a picture answer that is not a picture fails its download; a
// corrupt cache file is ignored.

#include <deque>
#include <string>
#include <vector>

#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/BannerTypes.h"
#include "helpers/Banners/BaseBannerSystem.h"
#include "ios/LDictionary.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "net/Loader.h"

// Preference keys of the banner cache.
extern LString* const PREFS_BANNERSYSTEM_VERSION;     // int: cache format version (4)
extern LString* const PREFS_PENDING_REMOVING_IMAGES;  // string: picture ids to delete at the next start

class BannerSystemManager : public LObject, public LoaderDelegate, public XMLDomLoaderDelegate {
public:
    // Told when a feed round is over (the root view rebuilds its promotion
    // elements).
    class Delegate {
    public:
        virtual void bannerSystemsLoaded() = 0;

    protected:
        ~Delegate() = default;
    };

    // The manager's loader: an XML loader that can store exactly the bytes
    // received in a file, on its worker; and whose file reads are capped at
    // the feed size.
    class CustomLoader : public XMLDomLoader {
    public:
        const char* className() const override { return "BannerSystemManager::CustomLoader"; }
        // A new loader (count 1): asynchronous, 60 s time-out.
        static CustomLoader* newLoader();
        void loadFile(LString* path) override;

        // What becomes of the next answer's bytes (status 200 only).
        enum class Keep {
            Nothing,
            // Stored when the parsed feed says "change".
            ChangedFeed,
            // Stored when the bytes are a picture.
            Picture,
        };
        // Applies to the next request sent, and to it only.
        void keepNextAnswer(Keep what, LString* path);
        // During the delegate calls of an answer: whether it was stored.
        bool answerStored() const;
        // During the delegate calls of a picture answer that was not
        // stored: why, in words ("" when it was not looked at: no answer,
        // or a status other than 200).
        std::string answerRefusal() const;

    protected:
        std::unique_ptr<AnswerWork> newAnswerWork() override;

    private:
        Keep keep = Keep::Nothing;
        std::string keepPath;
    };

    const char* className() const override { return "BannerSystemManager"; }

    // The process-wide manager, created and initialised on first use.
    static BannerSystemManager* sharedInstance();
    // A separate initialised manager (autoreleased); the shared one is made
    // the same way. Tests use their own.
    static BannerSystemManager* create();

    // Checks the cache format version (removing the files of other
    // versions), sets the defaults, reads the cached feed and starts a
    // round.
    LObject* init() override;
    void dealloc() override;

    // Registers (retains) the system under its type and location, replacing
    // an earlier one; it caches the kept feed at once when there is one.
    void addBannerSystem(BaseBannerSystem* system);
    BaseBannerSystem* getBannerSystemWithTypeLocation(BannerSystemType type, BannerSystemLocation location);
    // Starts a feed round (nothing while one runs).
    void fetchXml();
    // Tells every registered system that a new ad session began.
    void onNewSession();
    // A view found the picture of a banner missing or unreadable: the file
    // is removed and a round starts that asks for the whole feed again (no
    // hash), so that the picture is downloaded anew. Each picture id is
    // asked for once per process, so a server that keeps sending a broken
    // picture is not asked over and over. True when a round was asked for.
    bool refetchPicture(int imageId);
    int getInterstitialBannersPeriod() const { return interstitialPeriod; }
    int getInterstitialCPBannersPeriod() const { return crossPromotionPeriod; }

    // Not retained; written by its owner.
    Delegate* delegate;

    // ---- loader callbacks ----
    void xmlLoaderFinished(XMLNode* root, LString* url, bool ok) override;
    void loaderFinished(LData* data, LString* url, bool ok) override;

    // ---- state (the owner's views and tests) ----
    bool isLoading() const { return loading; }
    bool isRoundOver() const { return roundOver; }
    // Root of the kept feed, or null.
    XMLNode* getFeed() const { return feed.get(); }
    // The hash sent with the next request ("0" for none).
    const std::string& getHash() const { return hash; }
    LArray<LString>* getAppList() const { return appList.get(); }
    const std::deque<int>& getDownloadQueue() const { return downloadQueue; }
    const std::vector<int>& getDownloaded() const { return downloaded; }
    const Banners::FeedParameters& getServerParameters() const { return serverParameters; }
    // The address of the last feed request ("" before the first).
    const std::string& getLastRequestUrl() const { return lastRequestUrl; }
    // The registered systems, by "type_location" key.
    LDictionary* getSystems() const { return systems.get(); }

    // The request's size descriptors for this device (resource manager's
    // resolution class, physical screen).
    static std::string currentSizeDescriptors();
    // The internal path of the cache file.
    static LString* cacheFilePath();

private:
    static LString* systemKey(int type, int location);
    void checkCacheVersion();
    void cacheAllSystems();
    void keepHash();
    void sortOutPictures(bool cacheWritten);
    void fetchImage();
    void applyPendingRemovals();
    void finishRoundWithoutChange();

    utility::shared<LDictionary> systems;
    bool loading;
    utility::shared<CustomLoader> loader;
    utility::shared<XMLNode> feed;
    std::string hash;
    utility::shared<LArray<LString>> appList;
    std::deque<int> downloadQueue;
    std::vector<int> downloaded;
    bool roundOver;
    int interstitialPeriod;
    int crossPromotionPeriod;
    Banners::FeedParameters serverParameters;
    // The server of the running round.
    std::string server;
    std::string lastRequestUrl;
    // Picture ids already asked for again by refetchPicture.
    std::vector<int> refetched;
};
