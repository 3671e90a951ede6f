#pragma once
// A local HTTPS configuration server for the remote configuration tests
// (config_test_server.py run by python3, with a certificate made by the
// openssl command at test time). It answers each data version with the
// file of that name in its folder and logs the names it was asked for.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/ServerProcess.h"

namespace configtest {

class ConfigServer {
public:
    // Makes the certificate, starts the server over a new folder and points
    // LF_CA_FILE and LF_CONFIG_SERVER at it. False when any step fails.
    bool start();
    // Stops the server (SIGTERM, then SIGKILL) and waits for it; unsets
    // LF_CONFIG_SERVER and LF_CA_FILE.
    void stop();
    ~ConfigServer() { stop(); }

    // What the server answers for a data version (written to its folder).
    void serve(const std::string& dataVersion, const std::string& body) const;
    // The server answers 404 for that data version from now on.
    void unserve(const std::string& dataVersion) const;
    // The data versions asked for so far, in order.
    std::vector<std::string> requests() const;
    std::string address() const { return "https://127.0.0.1:" + std::to_string(port_); }

private:
    std::string folder_;
    lftest::ServerProcess process_;
    int port_ = 0;
};

inline bool drainUntil(const std::function<bool()>& done, int timeoutMs = lftest::kHangTimeoutMs) {
    return lftest::drainMainQueueUntil(done, timeoutMs);
}

}  // namespace configtest
