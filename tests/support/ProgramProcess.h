#pragma once
// The game program (or any program) run by a test as a separate process:
// a clean environment, its standard output kept in a file, and a wait that
// only a hang ends early.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace lftest {

// The environment a headless, offline run gets under home: the data and
// cache folders there, no display, no outside services, the C locale, and
// the sanitizers' options of this process passed on.
std::vector<std::string> programEnvironment(const std::string& home);

// Starts exe with exactly env, its standard output written to outPath (and
// its messages, standard error, to errPath when one is given); 0 when it
// cannot start.
pid_t startProgram(const std::string& exe, const std::vector<std::string>& env, const std::string& outPath,
                   const std::string& errPath = std::string());

// Waits for the process and returns its exit status (128 + the signal when
// a signal ended it, -1 when it cannot be waited for). When stopWhen is
// given, the process gets SIGTERM once it returns true (asked every
// 20 ms). A process still running after limitSeconds (a hang) is killed
// and reported as a test failure.
int waitProgram(pid_t pid, int limitSeconds, const std::function<bool()>& stopWhen = {});

}  // namespace lftest
