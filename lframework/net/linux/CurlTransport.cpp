// HTTP(S) exchanges through libcurl. One easy handle per exchange, made and
// cleaned up on the calling thread; no state is shared between exchanges.

#include <curl/curl.h>

#include <cmath>
#include <mutex>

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

long timeoutMs(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.001 || seconds > 3600.0) seconds = 60.0;
    return long(seconds * 1000.0);
}

}  // namespace

HttpAnswer performHttpRequest(const HttpRequest& request) {
    HttpAnswer answer;
    answer.failingUrl = request.url;
    if (!isFetchableUrl(request.url)) {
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
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) {
        curl_slist* grown = curl_slist_append(headers, h.c_str());
        if (grown) headers = grown;
    }

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        // Only the given authorities are trusted.
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    const long ms = timeoutMs(request.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxAnswerBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        answer.ok = true;
        answer.status = int(status);
    } else {
        answer.body.clear();
        answer.body.shrink_to_fit();
        if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            answer.error = "The answer is larger than the allowed size";
        } else {
            answer.error = curl_easy_strerror(rc);
            if (errorBuffer[0]) {
                answer.error += ": ";
                answer.error += errorBuffer;
            }
        }
        char* effective = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
            answer.failingUrl = effective;
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

}  // namespace LNet
