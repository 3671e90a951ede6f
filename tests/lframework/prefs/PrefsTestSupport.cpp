/*
 * Starts the probe program as a child process with posix_spawn. runProbe captures the child's
 * standard output through a pipe and splits it into lines; startProbe sends that output to
 * /dev/null and leaves the waiting to finishProbe, which reaps the child and records its exit code
 * or the signal that ended it. The fixture gives each test a fresh XDG_DATA_HOME folder and resets
 * the process-wide PreferencesStore on setup, launch and quit, so that every launch reads the disk
 * as a new process would.
 */
#include "PrefsTestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace prefstest {

namespace {

// Starts the probe with args and the file actions (destroyed here); the
// posix_spawn result, the child's id in pid.
int spawnProbe(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions, pid_t* pid) {
    std::vector<std::string> all{LF_PREFS_PROBE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(pid, LF_PREFS_PROBE, actions, nullptr, argv.data(), environ);
    // The actions are destroyed whether or not the spawn succeeded, so callers must not destroy
    // them again.
    posix_spawn_file_actions_destroy(actions);
    return rc;
}

}  // namespace

ProbeResult runProbe(const std::vector<std::string>& args) {
    ProbeResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The child closes its copy of the read end, so only the parent holds it.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int rc = spawnProbe(args, &actions, &pid);
    // The parent's write end is closed at once. Otherwise read would never see end-of-file,
    // because the parent itself would keep the pipe open.
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[4096];
        for (;;) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // Zero means end-of-file; any other error also ends the read, keeping whatever output
            // arrived so far.
            if (n <= 0) break;
            out.append(buf, size_t(n));
        }
    }
    close(fds[0]);
    if (rc != 0) return result;
    // The wait comes only after all output has been read, so the child cannot block on a full pipe
    // while the parent waits for it.
    result = finishProbe(int(pid));
    // Splitting "3\nab\n" gives "3" then "ab", since the trailing newline adds no empty line;
    // "a\n\nb" gives "a", "" and "b".
    size_t start = 0;
    while (start < out.size()) {
        size_t nl = out.find('\n', start);
        if (nl == std::string::npos) nl = out.size();
        result.lines.push_back(out.substr(start, nl - start));
        start = nl + 1;
    }
    return result;
}

int startProbe(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = spawnProbe(args, &actions, &pid);
    return rc == 0 ? int(pid) : -1;
}

ProbeResult finishProbe(int pid) {
    ProbeResult result;
    int status = 0;
    // Interrupted waits are retried. Any other error returns the default result: not exited,
    // exitCode -1 and signal 0.
    while (waitpid(pid_t(pid), &status, 0) < 0) {
        if (errno != EINTR) return result;
    }
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

void PrefsFixture::SetUp() {
    dataHome_ = lftest::makeTempDir("prefs-data");
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    // The reset comes after the environment change, so nothing the store read in an earlier test
    // survives.
    LNative::PreferencesStore::instance().reset();
}

void PrefsFixture::TearDown() {
    quit();
    // The hook is cleared so that a hook set by one test cannot fire in the next.
    LNative::PreferencesFile::setBeforeRenameHook(nullptr);
    LAutoReleasePool::instance()->performAutorelease();
}

Preferences* PrefsFixture::launch() {
    quit();
    prefs_ = Preferences::alloc();
    prefs_->init();
    return prefs_;
}

void PrefsFixture::quit() {
    if (prefs_) {
        prefs_->release();
        prefs_ = nullptr;
    }
    LNative::PreferencesStore::instance().reset();
}

}  // namespace prefstest
