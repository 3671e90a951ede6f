#pragma once
// HTTP loaders. A Loader sends one request at a time (GET, POST with a body,
// GET with basic authorisation) and hands the answer bytes, the address and
// a success flag to its LoaderDelegate. It can keep the last answer of each
// address in a cache file and fall back to it when the network fails.
// XMLDomLoader also reads local and bundle files and parses what it gets
// into an XML tree for an XMLDomLoaderDelegate.
//
// Threads: with `async` set the exchange runs on a worker thread, which
// also does the heavy work with the answer (copying the bytes, the cache
// file, and whatever a subclass adds: parsing, storing files); the
// completion (delegate calls) runs on the main thread, at the next
// LNative::MainQueue::drain(), and only takes over what the worker made.
// Without it the calling thread blocks and does both before the request
// call returns. A loader serves one request at a time and holds no lock.

#include <cstdint>
#include <memory>
#include <string>

#include "ios/LData.h"
#include "ios/LDictionary.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "ios/XMLDocument.h"

namespace LNet {
struct HttpRequest;
struct HttpAnswer;
}  // namespace LNet

class Loader;

// Told when an answer (or a failure) arrives.
class LoaderDelegate {
public:
    // Told first; may clear the loader's delegate to skip loaderFinished.
    virtual void loaderFinishedWithLoader(Loader* loader) { (void)loader; }
    // Told second, only while the delegate is still set. ok is true only
    // for an answer with status 200. The data and url are valid for the
    // call (retain them to keep them).
    virtual void loaderFinished(LData* data, LString* url, bool ok) = 0;

protected:
    ~LoaderDelegate() = default;
};

// The standard Base64 text (RFC 4648 alphabet, padded) of the bytes.
std::string base64encode(const LPlatformData& bytes);

class Loader : public LObject {
public:
    // What is done with one answer before its completion. Made on the
    // requesting thread when the request is sent (it copies there whatever
    // it needs), run on the thread that received the answer (the worker of
    // an asynchronous loader) while the main thread goes on, so it never
    // touches the loader; read by the completion.
    class AnswerWork {
    public:
        virtual ~AnswerWork();
        // Turns the transport's answer into the data and status (the cache
        // file written, or read on a failure), then calls prepare().
        void run(LNet::HttpAnswer& answer);

        // The answer's bytes, or the cached copy on a failure, and the HTTP
        // status (0 on a failure).
        utility::shared<LData> data;
        int statusCode = 0;
        // The transport's verdict and, on a failure, its description.
        bool delivered = false;
        std::string error;
        std::string failingUrl;

    protected:
        friend class Loader;
        // A subclass's own work with the finished data and status.
        virtual void prepare() {}

        bool useCache = false;
        std::string cachePath;
        uint64_t maxCacheBytes = 0;
    };

    // Largest answer accepted by default (bigger answers are failures).
    static constexpr uint64_t kDefaultMaxAnswerBytes = 16u * 1024u * 1024u;

    const char* className() const override { return "Loader"; }
    // Autoreleased loader: synchronous, 60 s time-out, no cache.
    static Loader* create();
    LObject* init() override;
    void dealloc() override;

    // GET; a null address does nothing.
    virtual void loadUrl(LString* url);
    // POST with the body's bytes (a null body sends an empty one).
    virtual void postUrlWithData(LString* url, LData* body);
    // Does nothing.
    virtual void postUrlWithParams(LString* url, LDictionary* params);
    // GET with "Authorization: Basic " + Base64 of "user:password" (UTF-8).
    virtual void loadAuth(LString* url, LString* user, LString* password);
    // Keeps every answer in the address's cache file and falls back to it
    // when the network fails.
    virtual void turnOnCache();
    // Does nothing: cache files stay until they are replaced.
    virtual void deleteCache();

    // Not retained; null: nobody is told.
    LoaderDelegate* delegate;
    // True: answered on the main thread; false: the request call blocks.
    bool async;
    // Request time-out in seconds.
    float timeout;
    // Largest answer body (and cache file) accepted, in bytes.
    uint64_t maxAnswerBytes;

    // Address of the last request, bytes of the last answer (or of the
    // cache copy) and its HTTP status (0 before an answer and on failure).
    LString* getUrl() const { return url.get(); }
    LData* getData() const { return data.get(); }
    int getStatusCode() const { return statusCode; }
    bool isCacheOn() const { return useCache; }

    // The cache file of an address: the internal folder's path followed by
    // the signed decimal hash of the address text and ".tmp".
    static std::string cacheFilePath(LString* url);
    // The hash used in cache file names: 32-bit FNV-1a of the UTF-8 text,
    // taken as a signed number.
    static int32_t urlHash(const std::string& utf8);

protected:
    // The work of the request being sent (called on the requesting thread).
    // Subclasses return their own kind, filled from their settings.
    virtual std::unique_ptr<AnswerWork> newAnswerWork();
    // The work whose completion is running, during the delegate calls;
    // null otherwise.
    AnswerWork* completingWork() const { return completing; }

    // Shared step behind the request operations: keeps the loader alive
    // until the completion has run, forgets the previous answer and sends.
    void sendRequest(LNet::HttpRequest& request);
    // Stores the address and fills the common request fields;
    // false for a null address.
    bool beginRequest(LString* address, LNet::HttpRequest& request);
    // Runs on the main thread (async) or the calling thread (sync), after
    // the work has run.
    void complete(AnswerWork& work);

    utility::shared<LString> url;
    utility::shared<LData> data;
    int statusCode;
    bool useCache;

private:
    AnswerWork* completing;
};

// Told the root of each parsed answer.
class XMLDomLoaderDelegate {
public:
    // root is null when the answer failed or did not parse; ok is the
    // loader's flag, not the parse result. root stays valid until the next
    // answer of the loader or its end.
    virtual void xmlLoaderFinished(XMLNode* root, LString* url, bool ok) = 0;
    virtual ~XMLDomLoaderDelegate() = default;
};

class XMLDomLoader : public Loader, public LoaderDelegate {
public:
    const char* className() const override { return "XMLDomLoader"; }

    // Parses an answer with status 200 on the receiving thread, when the
    // loader is its own delegate at the time of sending.
    class XmlWork : public AnswerWork {
    public:
        ~XmlWork() override;
        // The parsed document, or null.
        utility::shared<XMLDocument> parsed;
        bool parse = false;

    protected:
        void prepare() override;
    };
    static XMLDomLoader* create();
    void dealloc() override;

    void loadAuth(LString* url, LString* user, LString* password) override;
    void turnOnCache() override;

    // Own delegate operation: on ok takes the document the worker parsed
    // from these bytes, or parses them here (the previous document
    // released); tells xmlDelegate root, url and ok.
    void loaderFinished(LData* bytes, LString* address, bool ok) override;
    // Reads the file at the path and reports at once, on this thread.
    virtual void loadFile(LString* path);
    // GET through the loader, with the loader as its own delegate.
    virtual void load(LString* address);
    // Reads the bundle file of that name and reports at once.
    virtual void loadFromBundle(LString* name);

    // Document of the last parsed answer, or null.
    XMLDocument* getDocument() const { return document.get(); }

    // Not retained; set by the owner.
    XMLDomLoaderDelegate* xmlDelegate;

protected:
    std::unique_ptr<AnswerWork> newAnswerWork() override;
    // Fills the XML part of a subclass's work.
    void setUpXmlWork(XmlWork& work);

    utility::shared<XMLDocument> document;
};
