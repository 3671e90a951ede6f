// HTTP(S) exchanges through libcurl. One easy handle per exchange, made and
// cleaned up on the calling thread; no state is shared between exchanges.

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "native/Threads.h"
#include "net/HttpTransport.h"

namespace LNet {
namespace {

void globalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

bool splitUrl(const std::string& url, UrlParts& out) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto part = [&](CURLUPart which, unsigned flags, std::string& to) {
        char* v = nullptr;
        if (ok && curl_url_get(u, which, &v, flags) == CURLUE_OK && v) {
            to = v;
            for (char& c : to) c = char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            ok = false;
        }
        curl_free(v);
    };
    part(CURLUPART_SCHEME, 0, out.scheme);
    part(CURLUPART_HOST, 0, out.host);
    part(CURLUPART_PORT, CURLU_DEFAULT_PORT, out.port);
    curl_url_cleanup(u);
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

void prepareHttp() { globalInitOnce(); }

HttpAnswer performHttpRequest(const HttpRequest& request) {
    HttpAnswer answer;
    answer.failingUrl = request.url;
    UrlParts origin;
    if (LNative::Threads::stopRequested()) {
        answer.error = "The program is shutting down";
        return answer;
    }
    if (!isFetchableUrl(request.url) || !splitUrl(request.url, origin)) {
        answer.error = "Unsupported URL";
        return answer;
    }
    globalInitOnce();
    CURL* curl = curl_easy_init();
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
        if (curl_slist* grown = curl_slist_append(headers, h.c_str())) headers = grown;
        if (isAuthorizationHeader(h)) continue;
        if (curl_slist* grown = curl_slist_append(foreignHeaders, h.c_str())) foreignHeaders = grown;
    }

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one hop at a time, so that each new
    // address is checked before anything is sent to it.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        // Only the given authorities are trusted.
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    const long ms = timeoutMs(request.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxAnswerBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortAtShutdown);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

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
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left.count()));
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        const bool sameHost = current.host == origin.host && current.port == origin.port;
        curl_slist* hopHeaders = sameHost ? headers : foreignHeaders;
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, hopHeaders);
        if (post) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS,
                             request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        answer.body.clear();
        rc = curl_easy_perform(curl);
        if (rc != CURLE_OK) break;
        status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        if (!isRedirectStatus(status) || curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
            !location) {
            break;  // the answer
        }
        const std::string next = location;
        UrlParts target;
        if (hop + 1 > kMaxRedirects) {
            refusal = "Too many redirects";
        } else if (!isFetchableUrl(next) || !splitUrl(next, target)) {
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
            answer.error = curl_easy_strerror(rc);
            if (errorBuffer[0]) {
                answer.error += ": ";
                answer.error += errorBuffer;
            }
            answer.failingUrl = url;
        }
    }
    curl_slist_free_all(headers);
    curl_slist_free_all(foreignHeaders);
    curl_easy_cleanup(curl);
    return answer;
}

}  // namespace LNet
