/*
 * Runs a program as a child process with a fixed environment and waits for it with a hang limit.
 * programEnvironment builds the variable list that startProgram hands to the child in place of
 * this process's environment. The pid that startProgram returns goes to waitProgram, which polls
 * for the exit and can ask the child to stop once a caller's condition holds.
 */
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace lftest {

std::vector<std::string> programEnvironment(const std::string& home) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                    "HOME=" + home,
                                    "XDG_DATA_HOME=" + home + "/data",
                                    "XDG_CACHE_HOME=" + home + "/cache",
                                    "SDL_VIDEODRIVER=offscreen",
                                    "LF_NETWORK=down",
                                    "LF_GAME_SERVICE=off",
                                    "LF_CLOUD_STORE=off",
                                    "LANG=C"};
    // Sanitizer options are copied only when this process has them set, so a sanitized test run
    // passes its settings on to the child.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    return env;
}

pid_t startProgram(const std::string& exe, const std::vector<std::string>& env, const std::string& outPath,
                   const std::string& errPath) {
    // envp holds pointers into this copy, so the copy must outlive posix_spawn; copying also gives
    // non-const char* without touching the caller's vector.
    std::vector<std::string> vars = env;
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = exe;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With no errPath the child's standard error is not redirected and goes wherever the test's
    // own goes.
    if (!errPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn gives 0, which waitProgram turns into -1 because it rejects pid <= 0.
    return rc == 0 ? pid : 0;
}

int waitProgram(pid_t pid, int limitSeconds, const std::function<bool()>& stopWhen) {
    if (pid <= 0) return -1;
    int status = 0;
    bool stopped = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return -1;
        // stopWhen is asked on each 20 ms pass only until it first returns true; after SIGTERM the
        // deadline still applies, so a child that ignores it is killed.
        if (stopWhen && !stopped && stopWhen()) {
            kill(pid, SIGTERM);
            stopped = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end within " << limitSeconds << " s";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace lftest
