/*
 * Runs a Python HTTPS config server as a child process for tests, serving files from a fresh temp
 * folder with a self-signed certificate. start() launches it, parses its first output line as
 * "PORT n", then exports the certificate path and server address through environment variables
 * that stop() clears. serve and unserve write or delete a file named by the data version, and
 * requests() returns the server's request log line by line.
 */
#include "ConfigTestServer.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/TestDirs.h"

namespace configtest {

bool ConfigServer::start() {
    // Tears down any earlier instance first, so a restart gets a new folder and a clean
    // environment.
    stop();
    folder_ = lftest::makeTempDir("config-server");
    const std::string cert = folder_ + "/.server.crt";
    const std::string key = folder_ + "/.server.key";
    if (!lftest::makeSelfSignedCertificate(cert, key)) return false;
    std::string line;
    if (!process_.start({"python3", LF_TEST_SOURCE_DIR "/common/helpers/config/config_test_server.py", folder_,
                         cert, key},
                        &line)) {
        return false;
    }
    // A missing or non-positive port means the server is unusable, so it is stopped before
    // failing.
    if (std::sscanf(line.c_str(), "PORT %d", &port_) != 1 || port_ <= 0) {
        stop();
        return false;
    }
    setenv("LF_CA_FILE", cert.c_str(), 1);
    setenv("LF_CONFIG_SERVER", address().c_str(), 1);
    return true;
}

void ConfigServer::stop() {
    unsetenv("LF_CONFIG_SERVER");
    unsetenv("LF_CA_FILE");
    process_.stop();
}

void ConfigServer::serve(const std::string& dataVersion, const std::string& body) const {
    lftest::writeFile(folder_ + "/" + dataVersion, body);
}

void ConfigServer::unserve(const std::string& dataVersion) const { std::remove((folder_ + "/" + dataVersion).c_str()); }

std::vector<std::string> ConfigServer::requests() const {
    std::vector<std::string> out;
    std::istringstream in(lftest::readFile(folder_ + "/requests.log"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace configtest
