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

#include <cstdint>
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
    // next autorelease drain), or null when it cannot be read or parsed.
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

    // Whether a configuration document can replace the current one: its
    // "boxes" holds a box for each of the game's boxes, and each box's
    // parameters parse into a playable set (lanes for both modes, fever
    // settings, content) with rising speeds above 0.
    static bool isUsableConfig(XMLNode* root);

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

private:
    void handleList(XMLNode* root);
    // storedByWorker: whether the loader's worker found the answer playable
    // and stored it; null when that is still to be done here.
    void handleConfig(LData* data, XMLNode* root, const bool* storedByWorker);
    static void setConfigDay(int day);

    std::vector<Delegate*> delegates_;
    int pendingRevision_;
    utility::shared<LString> pendingName_;
    utility::shared<Loader> loader_;
};
