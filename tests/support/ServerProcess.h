#pragma once
// Helpers for tests that talk to a real local server: running a program,
// making a self-signed certificate with the openssl command, starting a
// server process that announces its ports on its first output line, and
// draining the main-thread queue while waiting for answers.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/HangTimeout.h"

namespace lftest {

// Runs a program found on PATH with its output discarded; true when it
// exits with status 0.
bool runQuietly(const std::vector<std::string>& args);

// A self-signed certificate (also its own authority) for `ip`, written to
// the two files. False when openssl fails.
bool makeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile,
                               const std::string& ip = "127.0.0.1");

// A server run as a child process. start() waits (up to 10 s) for the first
// line the server writes to its standard output and hands it back; the
// server is stopped (SIGTERM, then SIGKILL) by stop() or the destructor.
class ServerProcess {
public:
    bool start(const std::vector<std::string>& args, std::string* firstLine);
    void stop();
    bool running() const { return pid_ > 0; }
    ~ServerProcess() { stop(); }

private:
    pid_t pid_ = -1;
};

// Drains LNative::MainQueue until done() holds or the time (ms) runs out;
// gives done(). A shorter time only suits a wait for something that must not
// happen (it can pass wrongly on a slow machine, never fail wrongly).
bool drainMainQueueUntil(const std::function<bool()>& done, int timeoutMs = kHangTimeoutMs);
// Waits (without draining) until something is queued for the main thread.
bool waitForMainQueue(int timeoutMs = kHangTimeoutMs);

}  // namespace lftest
