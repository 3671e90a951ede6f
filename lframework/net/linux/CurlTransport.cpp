// HTTP(S) exchanges through libcurl. One easy handle per exchange, made and
// cleaned up on the calling thread; no state is shared between exchanges.
//
// libcurl and the two dozen libraries it needs (TLS, Kerberos, LDAP, ...)
// are opened with the first exchange, not when the program starts: a
// launch that fetches nothing does not map and relocate them, and one that
// does pays for them on the thread that starts its first request.

#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "native/Threads.h"
#include "net/HttpTransport.h"

namespace LNet {
namespace {

// The libcurl of ABI 4 (the only one there has been since 2006).
constexpr char kCurlLibrary[] = "libcurl.so.4";

// The functions used here, looked up in the opened library.
struct Curl {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_free) free = nullptr;
};

// Opens libcurl and sets it up, once per process; null when it cannot be
// opened or lacks a function (the reason is kept for the answers). The
// library stays loaded for the life of the process.
const Curl* curlLibrary(std::string* why = nullptr) {
    static std::string failure;
    static const Curl* loaded = [] () -> const Curl* {
        void* handle = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            failure = e ? e : kCurlLibrary;
            return nullptr;
        }
        static Curl c;
        bool complete = true;
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            if (!fn) {
                complete = false;
                failure = std::string(kCurlLibrary) + " has no " + name;
            }
        };
        find(c.global_init, "curl_global_init");
        find(c.easy_init, "curl_easy_init");
        find(c.easy_setopt, "curl_easy_setopt");
        find(c.easy_perform, "curl_easy_perform");
        find(c.easy_getinfo, "curl_easy_getinfo");
        find(c.easy_strerror, "curl_easy_strerror");
        find(c.easy_cleanup, "curl_easy_cleanup");
        find(c.slist_append, "curl_slist_append");
        find(c.slist_free_all, "curl_slist_free_all");
        find(c.url, "curl_url");
        find(c.url_set, "curl_url_set");
        find(c.url_get, "curl_url_get");
        find(c.url_cleanup, "curl_url_cleanup");
        find(c.free, "curl_free");
        if (!complete) return nullptr;
        c.global_init(CURL_GLOBAL_DEFAULT);
        return &c;
    }();
    if (!loaded && why) *why = failure;
    return loaded;
}

struct Sink {
    std::vector<uint8_t>* out;
    uint64_t limit;
    bool tooLarge;
};

size_t writeBody(char* ptr, size_t size, size_t nmemb, void* userdata) {
    Sink* sink = static_cast<Sink*>(userdata);
    const uint64_t n = uint64_t(size) * uint64_t(nmemb);
    if (uint64_t(sink->out->size()) + n > sink->limit) {
        sink->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    sink->out->insert(sink->out->end(), ptr, ptr + n);
    return size * nmemb;
}

// Ends a transfer once the program is shutting down.
int abortAtShutdown(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return LNative::Threads::stopRequested() ? 1 : 0;
}

long timeoutMs(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.001 || seconds > 3600.0) seconds = 60.0;
    return long(seconds * 1000.0);
}

// The parts of an address that the redirect rules look at.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case; an IPv6 address in brackets
    std::string port;    // explicit or the scheme's default
};

bool splitUrl(const Curl& curl, const std::string& url, UrlParts& out) {
    CURLU* u = curl.url();
    if (!u) return false;
    bool ok = curl.url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto part = [&](CURLUPart which, unsigned flags, std::string& to) {
        char* v = nullptr;
        if (ok && curl.url_get(u, which, &v, flags) == CURLUE_OK && v) {
            to = v;
            for (char& c : to) c = char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            ok = false;
        }
        curl.free(v);
    };
    part(CURLUPART_SCHEME, 0, out.scheme);
    part(CURLUPART_HOST, 0, out.host);
    part(CURLUPART_PORT, CURLU_DEFAULT_PORT, out.port);
    curl.url_cleanup(u);
    return ok;
}

bool isLocalHost(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

// Whether a redirect from https to plain http on this machine is followed:
// only when a test turns it on (its local servers answer https and http
// on two ports); every other run refuses it like any lowered scheme.
bool localPlainRedirectAllowed() {
    const char* v = std::getenv("LF_TEST_LOCAL_HTTP_REDIRECT");
    return v && std::strcmp(v, "1") == 0;
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isAuthorizationHeader(const std::string& line) {
    static const char kName[] = "authorization:";
    if (line.size() < sizeof kName - 1) return false;
    for (size_t i = 0; i + 1 < sizeof kName; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return false;
    return true;
}

constexpr int kMaxRedirects = 10;

}  // namespace

void prepareHttp() { curlLibrary(); }

HttpAnswer performHttpRequest(const HttpRequest& request) {
    HttpAnswer answer;
    answer.failingUrl = request.url;
    UrlParts origin;
    if (LNative::Threads::stopRequested()) {
        answer.error = "The program is shutting down";
        return answer;
    }
    if (!isFetchableUrl(request.url)) {
        answer.error = "Unsupported URL";
        return answer;
    }
    std::string why;
    const Curl* lib = curlLibrary(&why);
    if (!lib) {
        answer.error = "Cannot start the HTTP client: " + why;
        return answer;
    }
    const Curl& api = *lib;
    if (!splitUrl(api, request.url, origin)) {
        answer.error = "Unsupported URL";
        return answer;
    }
    CURL* curl = api.easy_init();
    if (!curl) {
        answer.error = "Cannot start the HTTP client";
        return answer;
    }

    char errorBuffer[CURL_ERROR_SIZE] = {0};
    Sink sink{&answer.body, request.maxAnswerBytes, false};
    // Headers for the first host, and the same without credentials for any
    // other host a redirect leads to.
    curl_slist* headers = nullptr;
    curl_slist* foreignHeaders = nullptr;
    for (const std::string& h : request.headers) {
        if (curl_slist* grown = api.slist_append(headers, h.c_str())) headers = grown;
        if (isAuthorizationHeader(h)) continue;
        if (curl_slist* grown = api.slist_append(foreignHeaders, h.c_str())) foreignHeaders = grown;
    }

    api.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one hop at a time, so that each new
    // address is checked before anything is sent to it.
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        // Only the given authorities are trusted.
        api.easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
        api.easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    const long ms = timeoutMs(request.timeoutSeconds);
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxAnswerBytes));
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortAtShutdown);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string url = request.url;
    UrlParts current = origin;
    bool post = request.post;
    CURLcode rc = CURLE_OK;
    long status = 0;
    std::string refusal;
    for (int hop = 0;; ++hop) {
        // The time limit covers the whole exchange, redirects included.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            rc = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left.count()));
        api.easy_setopt(curl, CURLOPT_URL, url.c_str());
        const bool sameHost = current.host == origin.host && current.port == origin.port;
        curl_slist* hopHeaders = sameHost ? headers : foreignHeaders;
        api.easy_setopt(curl, CURLOPT_HTTPHEADER, hopHeaders);
        if (post) {
            api.easy_setopt(curl, CURLOPT_POST, 1L);
            api.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            api.easy_setopt(curl, CURLOPT_POSTFIELDS,
                             request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
        } else {
            api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        answer.body.clear();
        rc = api.easy_perform(curl);
        if (rc != CURLE_OK) break;
        status = 0;
        api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        if (!isRedirectStatus(status) || api.easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
            !location) {
            break;  // the answer
        }
        const std::string next = location;
        UrlParts target;
        if (hop + 1 > kMaxRedirects) {
            refusal = "Too many redirects";
        } else if (!isFetchableUrl(next) || !splitUrl(api, next, target)) {
            refusal = "Redirect to an unsupported address";
        } else if (current.scheme == "https" && target.scheme == "http" &&
                   !(isLocalHost(target.host) && localPlainRedirectAllowed())) {
            // Plain http may carry nothing that was asked for over https.
            refusal = "Redirect from https to plain http refused";
        }
        if (!refusal.empty()) {
            answer.failingUrl = next;
            break;
        }
        // As browsers do: 303, and 301/302 after a POST, continue with GET.
        if (status == 303 || ((status == 301 || status == 302) && post)) post = false;
        url = next;
        current = target;
    }

    if (rc == CURLE_OK && refusal.empty()) {
        answer.ok = true;
        answer.status = int(status);
    } else {
        answer.body.clear();
        answer.body.shrink_to_fit();
        if (!refusal.empty()) {
            answer.error = refusal;
        } else if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            answer.error = "The answer is larger than the allowed size";
            answer.failingUrl = url;
        } else {
            answer.error = api.easy_strerror(rc);
            if (errorBuffer[0]) {
                answer.error += ": ";
                answer.error += errorBuffer;
            }
            answer.failingUrl = url;
        }
    }
    api.slist_free_all(headers);
    api.slist_free_all(foreignHeaders);
    api.easy_cleanup(curl);
    return answer;
}

}  // namespace LNet
