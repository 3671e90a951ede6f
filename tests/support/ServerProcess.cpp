/*
 * Starts helper programs and server processes for network tests and pumps LNative::MainQueue while
 * a test waits. ServerProcess::start spawns the server with its standard output on a pipe and
 * returns once the first full line arrives; stop, which start and the destructor also call, ends
 * the child. The two queue helpers poll with 2 ms sleeps until a condition or a deadline.
 */
#include "support/ServerProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "native/MainQueue.h"

extern char** environ;

namespace lftest {
namespace {

// The pointers point into the strings of args, so args must stay alive and unchanged until the
// spawn returns; exec does not write to them, which is why the const_cast is used.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> v;
    for (const std::string& a : args) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

}  // namespace

bool runQuietly(const std::vector<std::string>& args) {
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
    // Retries only when the wait is interrupted by a signal; any other error ends the loop.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool makeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile, const std::string& ip) {
    // The key has no passphrase (-nodes), the certificate is valid for 2 days, and ip goes into
    // both the common name and the IP subject alternative name.
    return runQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", keyFile, "-out", certFile, "-days", "2", "-subj", "/CN=" + ip,
                       "-addext", "subjectAltName=IP:" + ip, "-addext", "basicConstraints=critical,CA:TRUE"});
}

bool ServerProcess::start(const std::vector<std::string>& args, std::string* firstLine) {
    // Stopping first means one object owns at most one child at a time.
    stop();
    int fds[2];
    // O_CLOEXEC closes both pipe ends in the child at exec; only the dup2'd descriptor 1, which
    // does not keep that flag, stays open there.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> argv = argvOf(args);
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that read sees end of file as soon as the child's standard
    // output closes.
    close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        return false;
    }
    // A server that dies ends the wait at once (end of file); the long limit
    // is for one that is merely slow to start on a busy machine (seen above
    // 10 s under a load of 35 on 8 cores).
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[128];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        // End of file or a read error ends the wait without a full line, which then counts as a
        // failed start.
        if (n <= 0) break;
        line.append(buf, size_t(n));
    }
    close(fds[0]);
    if (line.find('\n') == std::string::npos) {
        stop();
        return false;
    }
    // Only the text before the first newline is handed back; anything read past it is dropped.
    if (firstLine) *firstLine = line.substr(0, line.find('\n'));
    return true;
}

void ServerProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Up to 100 checks 10 ms apart give the server about 1 s to exit on SIGTERM before SIGKILL.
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

bool drainMainQueueUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // The 2 ms sleep happens only when drain ran nothing, so queued work is run back to back.
        if (LNative::MainQueue::drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // done() is checked once more, so a condition met in the last drain still counts.
    return done();
}

bool waitForMainQueue(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Nothing is drained here, so the queued work is still there when the caller drains it.
    while (LNative::MainQueue::pending() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return LNative::MainQueue::pending() > 0;
}

}  // namespace lftest
