#include "net/Loader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "resources/ResourceMgr.h"
#include "native/ApplicationFunctionality.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "native/Threads.h"
#include "net/HttpTransport.h"

namespace {

// A new LData holding the bytes (not autoreleased: workers hand it to the
// main thread); null when out of range.
utility::shared<LData> newDataWithBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > size_t(0x7fffffff)) return nullptr;
    utility::shared<LData> d;
    d.adopt(LData::alloc());
    if (!d->initWithBytes(bytes.data(), int(bytes.size()))) return nullptr;
    return d;
}

// Keeps the loader alive for its request; let go when the completion has
// run or, should the queued completion be dropped unrun, when it is
// destroyed.
struct PendingRequest {
    explicit PendingRequest(Loader* l) : loader(l) {}
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;
    utility::shared<Loader> loader;
};

// The text with control characters replaced, so that one log line stays
// one line whatever an address holds.
std::string printable(std::string s) {
    for (char& c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    return s;
}

}  // namespace

std::string base64encode(const LPlatformData& bytes) { return LData::base64encode(&bytes); }

// ---- Loader ----

Loader* Loader::create() {
    Loader* l = new Loader;
    if (!l->init()) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

LObject* Loader::init() {
    if (!LObject::init()) return nullptr;
    delegate = nullptr;
    async = false;
    timeout = 60.0f;
    maxAnswerBytes = kDefaultMaxAnswerBytes;
    statusCode = 0;
    useCache = false;
    return this;
}

void Loader::dealloc() {
    url = nullptr;
    data = nullptr;
    LObject::dealloc();
}

int32_t Loader::urlHash(const std::string& utf8) {
    uint32_t h = 2166136261u;
    for (unsigned char c : utf8) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

std::string Loader::cacheFilePath(LString* address) {
    if (!address) return std::string();
    // The internal root ends with '/', so the files lie inside it.
    LString* root = LNative::ApplicationFunctionality::getInternalRoot();
    LString* format = LString::createWithUtf8("%@%d.tmp");
    LString* path = LString::stringWithFormat(format, {root, int(urlHash(address->asUtf8()))});
    return path ? path->asUtf8() : std::string();
}

bool Loader::beginRequest(LString* address, LNet::HttpRequest& request) {
    if (!address) return false;
    url = address;
    request.url = address->asUtf8();
    request.timeoutSeconds = double(timeout);
    request.maxAnswerBytes = maxAnswerBytes;
    // Read here, on the requesting thread, not on the worker.
    if (const char* ca = std::getenv("LF_CA_FILE")) request.caFile = ca;
    return true;
}

void Loader::loadUrl(LString* address) {
    LNet::HttpRequest request;
    if (!beginRequest(address, request)) return;
    sendRequest(request);
}

void Loader::postUrlWithData(LString* address, LData* body) {
    LNet::HttpRequest request;
    if (!beginRequest(address, request)) return;
    request.post = true;
    if (body && body->length() > 0) request.body.assign(body->bytes(), body->bytes() + body->length());
    sendRequest(request);
}

void Loader::postUrlWithParams(LString*, LDictionary*) {}

void Loader::loadAuth(LString* address, LString* user, LString* password) {
    LNet::HttpRequest request;
    if (!beginRequest(address, request)) return;
    const std::string credentials = (user ? user->asUtf8() : std::string()) + ":" +
                                    (password ? password->asUtf8() : std::string());
    const LPlatformData bytes(credentials.begin(), credentials.end());
    request.headers.push_back("Authorization: Basic " + base64encode(bytes));
    sendRequest(request);
}

void Loader::turnOnCache() { useCache = true; }

void Loader::deleteCache() {}

Loader::AnswerWork::~AnswerWork() = default;

void Loader::AnswerWork::run(LNet::HttpAnswer& answer) {
    delivered = answer.ok;
    if (answer.ok) {
        data = newDataWithBytes(answer.body);
        statusCode = answer.status;
        if (useCache && !cachePath.empty() &&
            !LNative::FileManager::writeBytes(cachePath, answer.body.data(), answer.body.size())) {
            std::fprintf(stderr, "Loader: cannot write the cache file %s\n", cachePath.c_str());
        }
    } else {
        statusCode = 0;
        if (useCache && !cachePath.empty()) {
            std::vector<uint8_t> cached;
            if (LNative::FileManager::isFileExists(cachePath) &&
                LNative::FileManager::readBytes(cachePath, cached, maxCacheBytes)) {
                data = newDataWithBytes(cached);
            }
        }
        error = answer.error;
        failingUrl = answer.failingUrl;
    }
    // The answer's bytes are now in data; the transport's copy goes.
    std::vector<uint8_t>().swap(answer.body);
    prepare();
}

std::unique_ptr<Loader::AnswerWork> Loader::newAnswerWork() { return std::make_unique<AnswerWork>(); }

void Loader::sendRequest(LNet::HttpRequest& request) {
    auto pending = std::make_shared<PendingRequest>(this);
    data = nullptr;
    statusCode = 0;

    std::shared_ptr<AnswerWork> work(newAnswerWork());
    work->useCache = useCache && url;
    if (work->useCache) work->cachePath = cacheFilePath(url.get());
    work->maxCacheBytes = maxAnswerBytes;

    if (!async) {
        LNet::HttpAnswer answer = LNet::performHttpRequest(request);
        work->run(answer);
        complete(*work);
        return;
    }

    LNet::prepareHttp();
    auto task = [pending, work, request = std::move(request)]() mutable {
        LNative::Threads::LThread scope;
        LNet::HttpAnswer answer = LNet::performHttpRequest(request);
        work->run(answer);
        // What the work autoreleased goes now, before the main thread takes
        // over its results.
        LAutoReleasePool::instance()->clearPool(true);
        // The worker keeps no reference, so the loader is always let go on
        // the main thread.
        LNative::MainQueue::post([pending = std::move(pending), work = std::move(work)]() {
            pending->loader->complete(*work);
        });
    };
    if (!LNative::Threads::launchTask(std::move(task))) {
        LNet::HttpAnswer answer;
        answer.error = "Cannot start a network thread";
        answer.failingUrl = url ? url->asUtf8() : std::string();
        work->run(answer);
        LNative::MainQueue::post([pending, work]() { pending->loader->complete(*work); });
    }
}

void Loader::complete(AnswerWork& work) {
    data = work.data;
    statusCode = work.statusCode;
    if (!work.delivered) {
        std::fprintf(stderr, "Connection failed! %s, %s\n", printable(work.error).c_str(),
                     printable(work.failingUrl).c_str());
    }

    if (!delegate) return;
    // A delegate may start the next request on this loader, which replaces
    // url and data: both stay alive for the calls.
    utility::shared<LString> address = url;
    utility::shared<LData> bytes = data;
    const bool ok = statusCode == 200;
    AnswerWork* outer = completing;
    completing = &work;
    delegate->loaderFinishedWithLoader(this);
    if (delegate) delegate->loaderFinished(bytes.get(), address.get(), ok);
    completing = outer;
}

// ---- XMLDomLoader ----

XMLDomLoader* XMLDomLoader::create() {
    XMLDomLoader* l = new XMLDomLoader;
    if (!l->init()) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

void XMLDomLoader::dealloc() {
    document = nullptr;
    Loader::dealloc();
}

void XMLDomLoader::loadAuth(LString* address, LString* user, LString* password) {
    delegate = this;
    Loader::loadAuth(address, user, password);
}

void XMLDomLoader::turnOnCache() { Loader::turnOnCache(); }

void XMLDomLoader::load(LString* address) {
    delegate = this;
    loadUrl(address);
}

XMLDomLoader::XmlWork::~XmlWork() = default;

void XMLDomLoader::XmlWork::prepare() {
    if (!parse || statusCode != 200 || !data) return;
    utility::shared<XMLDocument> doc;
    doc.adopt(new XMLDocument);
    if (!doc->init()) return;
    doc->parseData(data.get());
    parsed = std::move(doc);
}

void XMLDomLoader::setUpXmlWork(XmlWork& work) {
    // Only an answer that comes back to loaderFinished is parsed.
    work.parse = delegate == this;
}

std::unique_ptr<Loader::AnswerWork> XMLDomLoader::newAnswerWork() {
    auto work = std::make_unique<XmlWork>();
    setUpXmlWork(*work);
    return work;
}

void XMLDomLoader::loaderFinished(LData* bytes, LString* address, bool ok) {
    XMLNode* root = nullptr;
    if (ok) {
        document = nullptr;
        // The document the worker made from these very bytes, if any.
        auto* work = dynamic_cast<XmlWork*>(completingWork());
        if (work && work->parsed && work->data.get() == bytes) {
            document = work->parsed;
            root = document->root();
        } else {
            utility::shared<XMLDocument> doc;
            doc.adopt(new XMLDocument);
            if (doc->init()) {
                document = std::move(doc);
                if (bytes && document->parseData(bytes)) root = document->root();
            }
        }
    }
    if (xmlDelegate) xmlDelegate->xmlLoaderFinished(root, address, ok);
}

namespace {
// The file's bytes, bounded by the XML size cap; null when missing,
// unreadable, empty or too large.
LData* readLocalFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (path.empty() || !LNative::FileManager::readBytes(path, bytes, XMLDocument::kMaxInputBytes) ||
        bytes.empty())
        return nullptr;
    utility::shared<LData> d = newDataWithBytes(bytes);
    if (!d) return nullptr;
    d->retain();  // the autorelease list's reference, beyond the handle
    return LAutorelease(d.get());
}
}  // namespace

void XMLDomLoader::loadFile(LString* path) {
    LData* bytes = path ? readLocalFile(path->asUtf8()) : nullptr;
    loaderFinished(bytes, path, bytes != nullptr);
}

void XMLDomLoader::loadFromBundle(LString* name) {
    LData* bytes = name ? readLocalFile(ResourceMgr::getBundlePath(name)->asUtf8()) : nullptr;
    loaderFinished(bytes, name, bytes != nullptr);
}
