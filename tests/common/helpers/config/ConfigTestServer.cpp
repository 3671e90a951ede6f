#include "ConfigTestServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "native/MainQueue.h"
#include "support/TestDirs.h"

extern char** environ;

namespace configtest {
namespace {

std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> v;
    for (const std::string& a : args) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

// Runs a program with its output discarded; true when it exits with 0.
bool run(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = argvOf(args);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool ConfigServer::start() {
    stop();
    folder_ = lftest::makeTempDir("config-server");
    const std::string cert = folder_ + "/.server.crt";
    const std::string key = folder_ + "/.server.key";
    if (!run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
              "subjectAltName=IP:127.0.0.1", "-addext", "basicConstraints=critical,CA:TRUE"})) {
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<std::string> args = {"python3", LF_TEST_SOURCE_DIR "/common/helpers/config/config_test_server.py",
                                     folder_, cert, key};
    std::vector<char*> argv = argvOf(args);
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        return false;
    }
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[64];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, size_t(n));
    }
    close(fds[0]);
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
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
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

bool drainUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        if (LNative::MainQueue::drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

}  // namespace configtest
