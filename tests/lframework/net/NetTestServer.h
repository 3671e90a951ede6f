#pragma once
// A local HTTP/HTTPS server for the loader tests (http_test_server.py run by
// python3), and helpers to make certificates with the openssl command and
// to wait for the main-thread queue.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/ServerProcess.h"

namespace nettest {

// A self-signed certificate (also its own authority).
struct Certificate {
    std::string certFile;
    std::string keyFile;
};
// Makes one for the IP address in the folder; false when openssl fails.
bool makeCertificate(const std::string& folder, const std::string& name, Certificate& out,
                     const std::string& ip = "127.0.0.1");

class Server {
public:
    // Starts the server; with a certificate it also serves HTTPS, with a
    // second one a second HTTPS port. False when it does not report its
    // ports within a few seconds.
    bool start(const Certificate* tls, const Certificate* tls2 = nullptr);
    // Stops the server (SIGTERM, then SIGKILL) and waits for it.
    void stop() { process_.stop(); }

    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    int https2Port() const { return https2Port_; }
    std::string http(const std::string& path) const;
    std::string https(const std::string& path) const;

private:
    lftest::ServerProcess process_;
    int httpPort_ = 0;
    int httpsPort_ = 0;
    int https2Port_ = 0;
};

// A loopback port on which nothing listens (bound once, then closed).
int closedPort();

inline bool drainUntil(const std::function<bool()>& done, int timeoutMs = lftest::kHangTimeoutMs) {
    return lftest::drainMainQueueUntil(done, timeoutMs);
}
inline bool waitForPending(int timeoutMs = lftest::kHangTimeoutMs) { return lftest::waitForMainQueue(timeoutMs); }

}  // namespace nettest
