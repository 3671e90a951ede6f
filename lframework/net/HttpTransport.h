#pragma once
// One HTTP(S) exchange, as the loaders need it: a GET or a POST to an http
// or https address, answered with the status and the body bytes. The
// platform implementation (net/linux) runs it synchronously on the calling
// thread; the loaders decide which thread that is.

#include <cstdint>
#include <string>
#include <vector>

namespace LNet {

struct HttpRequest {
    std::string url;
    bool post = false;
    std::vector<uint8_t> body;
    // Extra header lines, each "Name: value".
    std::vector<std::string> headers;
    // Whole-exchange time limit in seconds; values outside 0.001..3600
    // (or not a number) count as 60.
    double timeoutSeconds = 60.0;
    // Largest answer body accepted; a bigger one fails the exchange.
    uint64_t maxAnswerBytes = 16u * 1024u * 1024u;
    // A PEM file of trusted certificate authorities used instead of the
    // system's; empty: the system's.
    std::string caFile;
};

struct HttpAnswer {
    // True when an answer arrived (whatever its status); false on any
    // transport failure (refused scheme, connection, certificate, time-out,
    // oversize answer...). On failure body is empty.
    bool ok = false;
    int status = 0;
    std::vector<uint8_t> body;
    // On failure: a readable description and the address that failed.
    std::string error;
    std::string failingUrl;
};

// Sets up the HTTP stack once per process (its libraries register their
// own clean-up at exit). Called on the thread that starts a request before
// a worker runs it, so that this set-up never happens on a worker that the
// end of the program could overtake. performHttpRequest calls it too.
void prepareHttp();

// Runs the exchange on the calling thread. Only http and https addresses
// are fetched (redirects included); certificates and host names are always
// verified. Never throws.
HttpAnswer performHttpRequest(const HttpRequest& request);

// Whether the address may be handed to the transport: an http or https
// scheme (any case) and no control characters or spaces.
bool isFetchableUrl(const std::string& url);

}  // namespace LNet
