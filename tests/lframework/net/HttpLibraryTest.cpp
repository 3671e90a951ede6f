// The HTTP library is opened by the first exchange, not at program start:
// a process that fetches nothing does not map it, and the first exchange
// (even one that fails to connect) loads it and runs through it.

#include <gtest/gtest.h>

#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "NetTestServer.h"
#include "net/HttpTransport.h"

namespace {

bool curlMapped() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libcurl")) *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// Runs in a freshly started copy of the test program (no earlier test has
// made a request there); the exit status says which step failed.
void firstExchangeOpensTheLibrary() {
    if (curlMapped()) _exit(3);
    LNet::HttpRequest refused;
    refused.url = "ftp://127.0.0.1/file";
    // An address the loaders never fetch is turned down without the library.
    if (LNet::performHttpRequest(refused).error != "Unsupported URL" || curlMapped()) _exit(4);
    LNet::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/hello";
    request.timeoutSeconds = 30.0;
    const LNet::HttpAnswer answer = LNet::performHttpRequest(request);
    // The connection is refused by the transfer itself, not by a missing client.
    if (answer.ok || answer.error.empty() || answer.error.find("Cannot start") != std::string::npos) _exit(5);
    if (!curlMapped()) _exit(6);
    _exit(0);
}

}  // namespace

TEST(HttpLibraryTest, TheFirstExchangeOpensTheLibraryAndNothingEarlierDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(firstExchangeOpensTheLibrary(), ::testing::ExitedWithCode(0), "");
}
