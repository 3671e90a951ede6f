#include "classes/helpers/ConfigManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "classes/BoxParameters/MapParser.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/GameInfo.h"
#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "math/LRandom.h"
#include "native/ApplicationFunctionality.h"
#include "native/FileManager.h"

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
        // The parsed list answer, or null.
        utility::shared<XMLDocument> parsed;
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
                parsed = doc;
                doc->release();
                return;
            }
            // A configuration is only checked and stored; its tree is freed
            // here too, so the main thread does not pay for that either.
            stored = ConfigManager::isUsableConfig(doc->root()) &&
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
    if (!bundlePath || !LNative::FileManager::readBytes(bundlePath->asUtf8(), bytes, XMLDocument::kMaxInputBytes)) {
        return nullptr;
    }
    return parseBytes(bytes);
}

void ConfigManager::addDelegate(Delegate* delegate) {
    if (!delegate) return;
    if (std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end()) return;
    delegates_.push_back(delegate);
}

void ConfigManager::removeDelegate(Delegate* delegate) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

LString* ConfigManager::getRandomConfigName(XMLNode* configs) {
    if (!configs) return nullptr;
    const int draw = LRandom::uniformInt(0, 100);
    LArray<XMLNode>* list = configs->children();
    if (!list) return nullptr;
    // 64-bit sum: weights come from the network.
    long long sum = 0;
    for (int i = 0; i < list->count(); ++i) {
        XMLNode* c = list->objectAtIndex(i);
        if (!c) continue;
        sum += childInt(c, "freq", 0);
        if (sum >= draw) {
            XMLNode* name = child(c, "name");
            return name ? name->text.get() : nullptr;
        }
    }
    return nullptr;
}

bool ConfigManager::isUsableConfig(XMLNode* root) {
    if (!root) return false;
    MapParser* parser = MapParser::create();
    if (!parser) return false;
    for (int box = 0; box < kBoxCount; ++box) {
        BoxParameters* p = parser->parseMap(root, box);
        if (!p || !p->isPlayable()) return false;
        SpeedParameters* speed = p->getSpeedParameters();
        if (!speed) return false;
        const float start = speed->getStartSpeed(), end = speed->getEndSpeed();
        if (!std::isfinite(start) || !std::isfinite(end) || !(start > 0) || !(end > 0)) return false;
        if (!std::isfinite(speed->getStartTime()) || !std::isfinite(speed->getAccelTimeLength())) return false;
    }
    return true;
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
    } else {
        XMLNode* root = work ? (work->parsed ? work->parsed->root() : nullptr) : getXmlNode(data);
        if (!root) return;
        if (list)
            handleList(root);
        else
            handleConfig(data, root, nullptr);
    }
    if (Preferences* prefs = Preferences::myInstance) prefs->savePreferences();
}

void ConfigManager::handleList(XMLNode* root) {
    const int revision = childInt(root, "revision", 0);
    if (revision == GameInfo::getConfigFreqRevision()) {
        setConfigDay(GameInfo::getCurrentDayOfYear());
        return;
    }
    pendingRevision_ = revision;
    LString* name = getRandomConfigName(child(root, "configs"));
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
