#include "classes/helpers/ConfigManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "classes/BoxParameters/MapParser.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/PurchaseManager.h"
#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "math/LRandom.h"
#include "native/ApplicationFunctionality.h"
#include "native/FileManager.h"
#include "sys/Thread.h"

namespace {

constexpr const char* kRequestPath = "/configuration-feeder/config?app=wyv&dataVersion=";
constexpr const char* kListVersion = "config_freq";
constexpr const char* kStoredName = "server_config.xml";
constexpr const char* kBundleName = "maps/config.xml";

LString* S(const char* utf8) { return LString::createWithUtf8(utf8); }

// The element's direct child of that name, or null.
XMLNode* child(XMLNode* node, const char* name) {
    if (!node) return nullptr;
    return node->findChildWithTagNameRecursively(S(name), false);
}

// A direct child's integer text; fallback when absent or without text.
int childInt(XMLNode* node, const char* name, int fallback) {
    XMLNode* c = child(node, name);
    if (!c || !c->text) return fallback;
    return c->text->intValue();
}

XMLNode* parseBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    XMLDocument* doc = XMLDocument::create();
    if (!doc || !doc->parseBytes(reinterpret_cast<const char*>(bytes.data()), bytes.size())) return nullptr;
    return doc->root();
}

// The manager's loader. Each answer is parsed on the loader's worker, and
// the answer to a configuration request is also checked for playability and
// stored there, so the main thread only takes over the results.
class ConfigLoader : public Loader {
public:
    class ConfigWork : public AnswerWork {
    public:
        // Where a playable configuration answer is stored; empty for the
        // list request (parsed only).
        std::string storePath;
        // The list answer reduced to its revision and choices, when it was
        // XML.
        std::optional<ConfigManager::ListAnswer> list;
        // The answer was a playable configuration and is now stored.
        bool stored = false;

    protected:
        void prepare() override {
            if (statusCode != 200 || !data || data->length() <= 0 ||
                uint64_t(data->length()) > ConfigManager::kMaxConfigBytes)
                return;
            XMLDocument* doc = new XMLDocument;
            if (!doc->init() || !doc->parseData(data.get()) || !doc->root()) {
                doc->release();
                return;
            }
            if (storePath.empty()) {
                // The list is walked and its tree freed here: a list of
                // many thousand entries costs the main thread nothing.
                list = ConfigManager::readList(doc->root());
                doc->release();
                return;
            }
            // A configuration is only checked and stored; its tree is freed
            // here too, so the main thread does not pay for that either.
            const std::string problem = ConfigManager::configProblem(doc->root());
            if (!problem.empty())
                std::fprintf(stderr, "Remote configuration refused (%s); the configuration in use stays\n",
                             problem.c_str());
            stored = problem.empty() &&
                     LNative::FileManager::writeBytes(storePath, data->bytes(), size_t(data->length()));
            doc->release();
        }
    };

    static ConfigLoader* create() { return LCreate<ConfigLoader>(); }

    // The next request asks for a configuration to be stored at the path.
    void storeNextAnswerAt(const std::string& path) { nextStorePath_ = path; }
    // The work of the answer being handed to the delegate, when it is the
    // one made from these bytes; null otherwise.
    ConfigWork* workFor(LData* bytes) const {
        auto* work = dynamic_cast<ConfigWork*>(completingWork());
        return work && work->data.get() == bytes ? work : nullptr;
    }

protected:
    std::unique_ptr<AnswerWork> newAnswerWork() override {
        auto work = std::make_unique<ConfigWork>();
        work->storePath = std::move(nextStorePath_);
        nextStorePath_.clear();
        return work;
    }

private:
    std::string nextStorePath_;
};

bool isLoopbackHost(const std::string& hostPort) {
    std::string host = hostPort;
    if (!host.empty() && host[0] == '[') {
        const size_t close = host.find(']');
        host = close == std::string::npos ? std::string() : host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

std::string ConfigManager::configServer() {
    const char* v = std::getenv("LF_CONFIG_SERVER");
    if (!v) return std::string();
    std::string s = v;
    while (!s.empty() && s.back() == '/') s.pop_back();
    std::string rest;
    bool secure = false;
    if (s.rfind("https://", 0) == 0) {
        rest = s.substr(8);
        secure = true;
    } else if (s.rfind("http://", 0) == 0) {
        rest = s.substr(7);
    } else {
        return std::string();
    }
    // A host (with an optional port or path prefix), no query, fragment,
    // user part or blanks: the request path and query are appended to it.
    if (rest.empty() || rest[0] == '/') return std::string();
    for (unsigned char c : rest) {
        if (c <= ' ' || c >= 0x7f || c == '?' || c == '#' || c == '@' || c == '\\') return std::string();
    }
    // Plain HTTP only to this machine (local servers in tests).
    if (!secure && !isLoopbackHost(rest.substr(0, rest.find('/')))) return std::string();
    return s;
}

std::string ConfigManager::baseUrl() {
    const std::string server = configServer();
    if (server.empty()) return server;
    return server + kRequestPath;
}

std::string ConfigManager::urlForDataVersion(const std::string& dataVersion) {
    std::string url = baseUrl();
    if (url.empty()) return url;
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : dataVersion) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::string ConfigManager::storedConfigPath() {
    LString* path = LNative::ApplicationFunctionality::getInternalPath(S(kStoredName));
    return path ? path->asUtf8() : std::string();
}

ConfigManager* ConfigManager::create() { return LCreate<ConfigManager>(); }

LObject* ConfigManager::init() {
    Loader* loader = ConfigLoader::create();
    if (!loader) return nullptr;
    loader_ = loader;
    loader_->delegate = this;
    loader_->async = true;
    loader_->timeout = kTimeoutSeconds;
    loader_->maxAnswerBytes = kMaxConfigBytes;
    pendingRevision_ = 0;
    pendingName_ = nullptr;
    return this;
}

void ConfigManager::dealloc() {
    // A request still running keeps the loader alive; its answer must not
    // reach this manager any more.
    if (loader_) loader_->delegate = nullptr;
    loader_ = nullptr;
    pendingName_ = nullptr;
    delegates_.clear();
    LObject::dealloc();
}

void ConfigManager::checkAndUpdateConfig() {
    Preferences* prefs = Preferences::myInstance;
    if (prefs && GameInfo::getCurrentDayOfYear() == prefs->getIntForKey(props[PROPS_CONFIG_DAY])) return;
    const std::string url = urlForDataVersion(kListVersion);
    if (url.empty() || !loader_) return;
    loader_->loadUrl(LString::createFromStdString(url));
}

XMLNode* ConfigManager::getXmlNode(LData* data) {
    if (!data || data->length() <= 0) return nullptr;
    XMLDocument* doc = XMLDocument::create();
    if (!doc || !doc->parseData(data)) return nullptr;
    return doc->root();
}

XMLNode* ConfigManager::getConfig() {
    std::vector<uint8_t> bytes;
    const std::string stored = storedConfigPath();
    if (!stored.empty() && LNative::FileManager::readBytes(stored, bytes, kMaxConfigBytes)) {
        // A stored file was checked before it was written; one that no
        // longer parses (a damaged disk) gives way to the bundle default.
        if (XMLNode* root = parseBytes(bytes)) return root;
    }
    return getBundledConfig();
}

XMLNode* ConfigManager::getBundledConfig() {
    std::vector<uint8_t> bytes;
    LString* bundlePath = ResourceMgr::getBundlePath(S(kBundleName));
    XMLNode* root = nullptr;
    if (bundlePath && LNative::FileManager::readBytes(bundlePath->asUtf8(), bytes, XMLDocument::kMaxInputBytes))
        root = parseBytes(bytes);
    // The game plays on without it (on the settings built into the box
    // parser), but the player hears once that the installation is damaged,
    // as for the bundle's other files.
    static std::atomic<bool> told{false};
    if (!root && !told.exchange(true))
        std::fprintf(stderr,
                     "The game's file %s could not be read: it is missing or damaged.\n"
                     "The game plays on with its built-in settings; installing the game again should repair it.\n",
                     bundlePath ? bundlePath->asUtf8().c_str() : kBundleName);
    return root;
}

void ConfigManager::addDelegate(Delegate* delegate) {
    if (!delegate) return;
    if (std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end()) return;
    delegates_.push_back(delegate);
}

void ConfigManager::removeDelegate(Delegate* delegate) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

std::array<std::optional<std::string>, ConfigManager::kDraws> ConfigManager::choicesByDraw(XMLNode* configs) {
    std::array<std::optional<std::string>, kDraws> names;
    LArray<XMLNode>* list = configs ? configs->children() : nullptr;
    if (!list) return names;
    // Each draw takes the first child whose running sum reaches it. The
    // sum may fall (negative weights), so a child takes the draws above
    // the highest sum before it, up to its own; the walk ends once every
    // draw is taken. 64-bit sums: weights come from the network.
    long long sum = 0;
    long long taken = -1;  // draws up to here have their child
    for (int i = 0; i < list->count() && taken < kDraws - 1; ++i) {
        XMLNode* c = list->objectAtIndex(i);
        if (!c) continue;
        sum += childInt(c, "freq", 0);
        if (sum <= taken) continue;
        XMLNode* name = child(c, "name");
        std::optional<std::string> chosen;
        if (name && name->text) chosen = name->text->asUtf8();
        const long long last = std::min<long long>(sum, kDraws - 1);
        for (long long d = std::max<long long>(taken + 1, 0); d <= last; ++d) names[size_t(d)] = chosen;
        taken = sum;
    }
    return names;
}

LString* ConfigManager::getRandomConfigName(XMLNode* configs) {
    if (!configs) return nullptr;
    const std::array<std::optional<std::string>, kDraws> names = choicesByDraw(configs);
    const std::optional<std::string>& chosen = names[size_t(LRandom::uniformInt(0, kDraws - 1))];
    return chosen ? LString::createFromStdString(*chosen) : nullptr;
}

ConfigManager::ListAnswer ConfigManager::readList(XMLNode* root) {
    ListAnswer answer;
    answer.revision = childInt(root, "revision", 0);
    XMLNode* configs = child(root, "configs");
    answer.hasConfigs = configs != nullptr;
    answer.nameForDraw = choicesByDraw(configs);
    answer.readOnMainThread = LSys::isProcessMainThread();
    return answer;
}

bool ConfigManager::isUsableConfig(XMLNode* root) { return configProblem(root).empty(); }

std::string ConfigManager::configProblem(XMLNode* root) {
    if (!root) return "no document";
    MapParser* parser = MapParser::create();
    if (!parser) return "no parser";
    for (int box = 0; box < kBoxCount; ++box) {
        const std::string which = "box " + std::to_string(box + 1) + ": ";
        BoxParameters* p = parser->parseMap(root, box);
        if (!p) return which + "missing";
        if (!p->isPlayable()) return which + "not playable (lanes, contents or fever time missing)";
        const std::string range = p->outOfRange();
        if (!range.empty()) return which + range;
    }
    // The game-wide settings, each only when present (an absent one leaves
    // the value in use).
    struct Setting {
        const char* name;
        int low, high;
    } const settings[] = {
        {"revive_count", 0, kMaxReviveCount},
        {"box_unlock_coins_min", 1, kMaxUnlockCoins},
        {"box_unlock_coins_middle", 1, kMaxUnlockCoins},
        {"box_unlock_price_tariff", 0, PurchaseManager::kTierCount - 2},
    };
    for (const Setting& s : settings) {
        XMLNode* e = child(root, s.name);
        if (!e) continue;
        // Read as the game's readers read it, 64-bit so that a huge text
        // does not wrap into the range.
        const long long v = e->text ? e->text->int64Value() : 0;
        if (v < s.low || v > s.high)
            return std::string(s.name) + " " + std::to_string(v) + " is outside " + std::to_string(s.low) + " to " +
                   std::to_string(s.high);
    }
    return std::string();
}

void ConfigManager::setConfigDay(int day) {
    if (Preferences* prefs = Preferences::myInstance) prefs->setIntForKey(day, props[PROPS_CONFIG_DAY], true);
}

void ConfigManager::loaderFinished(LData* data, LString* url, bool ok) {
    if (!ok || !url || !data || uint64_t(data->length()) > kMaxConfigBytes) return;
    const bool list = url->asUtf8() == urlForDataVersion(kListVersion);
    // What the loader's worker made of these bytes; an answer handed in
    // any other way is parsed and checked here.
    ConfigLoader::ConfigWork* work = loader_ ? static_cast<ConfigLoader*>(loader_.get())->workFor(data) : nullptr;
    if (work && !list) {
        handleConfig(data, nullptr, &work->stored);
    } else if (work) {
        if (!work->list) return;
        handleList(*work->list);
    } else {
        XMLNode* root = getXmlNode(data);
        if (!root) return;
        if (list)
            handleList(readList(root));
        else
            handleConfig(data, root, nullptr);
    }
    if (Preferences* prefs = Preferences::myInstance) prefs->savePreferences();
}

void ConfigManager::handleList(const ListAnswer& list) {
    lastList_ = std::make_unique<ListAnswer>(list);
    const int revision = list.revision;
    if (revision == GameInfo::getConfigFreqRevision()) {
        setConfigDay(GameInfo::getCurrentDayOfYear());
        return;
    }
    pendingRevision_ = revision;
    LString* name = nullptr;
    if (list.hasConfigs) {
        const std::optional<std::string>& chosen = list.nameForDraw[size_t(LRandom::uniformInt(0, kDraws - 1))];
        if (chosen) name = LString::createFromStdString(*chosen);
    }
    // A configuration named like the list would be asked for with the
    // list's own address, and its answer taken for the list again, without
    // end: that choice counts as none.
    if (name && name->asUtf8() == kListVersion) name = nullptr;
    pendingName_ = name;
    if (!pendingName_) return;
    const std::string next = urlForDataVersion(pendingName_->asUtf8());
    if (next.empty() || !loader_) return;
    // The worker checks and stores the answer.
    static_cast<ConfigLoader*>(loader_.get())->storeNextAnswerAt(storedConfigPath());
    loader_->loadUrl(LString::createFromStdString(next));
}

void ConfigManager::handleConfig(LData* data, XMLNode* root, const bool* storedByWorker) {
    // Only the answer to the configuration this manager asked for.
    if (!pendingName_) return;
    if (storedByWorker) {
        if (!*storedByWorker) return;
    } else {
        if (!root) return;
        // An answer that is XML but not a configuration the game can play
        // (an error page, a document without boxes) changes nothing, as a
        // network failure does: the next launch asks again.
        if (!isUsableConfig(root)) return;
        const std::string path = storedConfigPath();
        if (path.empty() || !LNative::FileManager::writeBytes(path, data->bytes(), size_t(data->length()))) return;
    }
    GameInfo::setConfigFreqRevision(pendingRevision_);
    GameInfo::setConfigName(pendingName_.get());
    setConfigDay(GameInfo::getCurrentDayOfYear());
    // A delegate may register or leave while being told: walk a copy.
    const std::vector<Delegate*> told = delegates_;
    for (Delegate* d : told) d->onConfigChanged();
}
