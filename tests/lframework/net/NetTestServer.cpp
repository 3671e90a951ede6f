/*
 * Tests the loaders against a real local server, and this file starts that server. `Server::start`
 * runs `http_test_server.py` under `python3` through `lftest::ServerProcess`, passing zero, one or
 * two certificate/key pairs as arguments. It then reads the first line the process prints to learn
 * its ports. `http`/`https` build loopback URLs from those ports. `closedPort` gets a port number
 * from the kernel and frees it again, so connecting to it should find no listener.
 */
#include "NetTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace nettest {

// The two paths are filled in before the generator runs, so `out` names `folder/name.crt` and
// `folder/name.key` even when the call returns false.
bool makeCertificate(const std::string& folder, const std::string& name, Certificate& out, const std::string& ip) {
    out.certFile = folder + "/" + name + ".crt";
    out.keyFile = folder + "/" + name + ".key";
    return lftest::makeSelfSignedCertificate(out.certFile, out.keyFile, ip);
}

// The arguments go in the order cert, key, cert2, key2. `tls2` is ignored unless `tls` is given,
// so a second HTTPS port never comes without the first.
bool Server::start(const Certificate* tls, const Certificate* tls2) {
    std::vector<std::string> args = {"python3", LF_TEST_SOURCE_DIR "/lframework/net/http_test_server.py"};
    if (tls) {
        args.push_back(tls->certFile);
        args.push_back(tls->keyFile);
        if (tls2) {
            args.push_back(tls2->certFile);
            args.push_back(tls2->keyFile);
        }
    }
    std::string line;
    if (!process_.start(args, &line)) return false;
    // All three numbers must parse and the HTTP port must be positive. A line such as "PORTS 40001
    // 0 0" is accepted, while "PORTS 40001" or "PORTS 0 5 6" stops the child so no server is left
    // running.
    if (std::sscanf(line.c_str(), "PORTS %d %d %d", &httpPort_, &httpsPort_, &https2Port_) != 3 ||
        httpPort_ <= 0) {
        stop();
        return false;
    }
    return true;
}

std::string Server::http(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(httpPort_) + path;
}

std::string Server::https(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(httpsPort_) + path;
}

// The zeroed `sockaddr_in` has port 0, so `bind` lets the kernel pick a free loopback port.
// `getsockname` reads that port back before `close` releases it.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

}  // namespace nettest
