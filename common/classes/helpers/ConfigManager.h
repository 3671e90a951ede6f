#pragma once
// The remote configuration. The bundle carries a default configuration
// document ("maps/config.xml"); once a day the game asks the configuration
// server for its configuration list ("config_freq"). When the list has a
// revision other than the stored one, one configuration of the list is
// chosen at random by its weights, downloaded and stored as
// "server_config.xml" in internal storage, which replaces the bundle
// document from then on; the delegates are told in registration order.
//
// The server is the setting LF_CONFIG_SERVER (an https:// address; see
// configServer()). Answers are outside data: they are size-capped and must
// parse as XML, anything else is ignored and nothing stored is lost (the
// file is replaced atomically, and the preferences only change after it
// was written).
//
// Main thread only: the loader is asynchronous and its answers arrive
// through LNative::MainQueue. The loader's worker parses each answer and,
// for a configuration answer, checks it and writes the file; the main
// thread only takes over the parsed list or the outcome of the store.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classes/helpers/ConfigManagerDelegate.h"
#include "ios/LData.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "ios/XMLNode.h"
#include "net/Loader.h"

class ConfigManager : public LObject, public LoaderDelegate {
public:
    // Listeners of new configurations (BoxManager, the ad switches,
    // PurchaseManager).
    using Delegate = ConfigManagerDelegate;

    // Largest configuration answer or stored file accepted.
    static constexpr uint64_t kMaxConfigBytes = 1u << 20;
    // Request time-out in seconds.
    static constexpr float kTimeoutSeconds = 60.0f;

    const char* className() const override { return "ConfigManager"; }
    // Autoreleased manager with its asynchronous loader.
    static ConfigManager* create();
    LObject* init() override;
    void dealloc() override;

    // The daily check: unless the stored day stamp is today, requests the
    // configuration list. Without a configured server nothing happens.
    void checkAndUpdateConfig();

    // The root of the current configuration document: the stored
    // "server_config.xml" when it can be read and parses, else the bundle's
    // "maps/config.xml"; null when neither parses. Read and parsed on every
    // call; the node is valid until the next autorelease drain.
    static XMLNode* getConfig();
    // The root of the bundle's "maps/config.xml" alone (valid until the
    // next autorelease drain), or null when it cannot be read or parsed;
    // the first time that happens in a run, standard error names the file.
    static XMLNode* getBundledConfig();
    // Parses the bytes into a new autoreleased document and gives its root,
    // or null when they are not XML.
    static XMLNode* getXmlNode(LData* data);

    // Appends the delegate unless it is already registered (not retained).
    void addDelegate(Delegate* delegate);
    // Forgets the delegate (nothing when it is not registered).
    void removeDelegate(Delegate* delegate);

    // The weighted choice over the children of a "configs" element: a draw
    // of 0..100 (LRandom), the first child whose running sum of "freq"
    // reaches it; its "name" text, or null (no such child, or no name).
    static LString* getRandomConfigName(XMLNode* configs);

    // The draws of the weighted choice: 0 to 100.
    static constexpr int kDraws = 101;
    // A configuration list answer reduced to what the manager uses: its
    // revision and, for every draw, the name the weighted choice gives
    // (none: no child reaches the draw, or that child has no name). Made
    // where the answer is received, so that the main thread neither walks
    // the list nor frees its tree.
    struct ListAnswer {
        int revision = 0;
        // Whether the list has a "configs" element (without one nothing is
        // drawn).
        bool hasConfigs = false;
        std::array<std::optional<std::string>, kDraws> nameForDraw;
        // Whether it was read on the process's main thread.
        bool readOnMainThread = false;
    };
    static ListAnswer readList(XMLNode* root);
    // The name for every draw, from the children of "configs" (null: none).
    static std::array<std::optional<std::string>, kDraws> choicesByDraw(XMLNode* configs);

    // Ranges of the game-wide settings, when present: revives per game,
    // the coin prices of unlocking (0 or less would give boxes away) and
    // the store's price tier (the tier and the next one must name
    // products).
    static constexpr int kMaxReviveCount = 10;
    static constexpr int kMaxUnlockCoins = 100000;

    // Whether a configuration document can replace the current one: its
    // "boxes" holds a box for each of the game's boxes, each box's
    // parameters parse into a playable set (lanes for both modes, fever
    // settings, content) with every setting in its range (BoxRanges), and
    // the game-wide settings present lie in theirs.
    static bool isUsableConfig(XMLNode* root);
    // Why a document cannot replace the current one, for a log line; empty
    // when it can.
    static std::string configProblem(XMLNode* root);

    // LoaderDelegate: the list answer or the configuration answer.
    void loaderFinished(LData* data, LString* url, bool ok) override;

    // The configuration server's address: LF_CONFIG_SERVER without
    // trailing "/", only when it is an https:// address with a host (or
    // http:// to a loopback host, for local tests); empty otherwise, which
    // switches the remote configuration off.
    static std::string configServer();
    // The request address prefix: server +
    // "/configuration-feeder/config?app=wyv&dataVersion="; empty when no
    // server is configured.
    static std::string baseUrl();
    // The request address of a data version (its characters outside
    // letters, digits and "-._~" percent-encoded); empty without a server.
    static std::string urlForDataVersion(const std::string& dataVersion);
    // Path of the stored configuration in internal storage.
    static std::string storedConfigPath();

    Loader* getLoader() const { return loader_.get(); }
    int getPendingRevision() const { return pendingRevision_; }
    LString* getPendingName() const { return pendingName_.get(); }
    const std::vector<Delegate*>& getDelegates() const { return delegates_; }
    // The last list answer taken over (for tests), or null before one.
    const ListAnswer* getLastList() const { return lastList_.get(); }

private:
    void handleList(const ListAnswer& list);
    // storedByWorker: whether the loader's worker found the answer playable
    // and stored it; null when that is still to be done here.
    void handleConfig(LData* data, XMLNode* root, const bool* storedByWorker);
    static void setConfigDay(int day);

    std::vector<Delegate*> delegates_;
    std::unique_ptr<ListAnswer> lastList_;
    int pendingRevision_;
    utility::shared<LString> pendingName_;
    utility::shared<Loader> loader_;
};
