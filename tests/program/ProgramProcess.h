#pragma once
// The nibblo program run as a separate process, headless, in folders of its
// own under a test's home folder, with a clean environment: offline, no
// outside services, a fixed random seed.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace programtest {

struct ProgramRun {
    int status = -1;      // exit status, or 128 + the signal that ended it
    std::string output;   // standard output
    std::string errors;   // standard error
};

struct ProgramProcess {
    pid_t pid = -1;  // -1: it could not be started
    std::string outPath;
    std::string errPath;
};

// Starts nibblo with the folders under home (data in home/data, caches in
// home/cache) and the extra variables (one of a name set above replaces
// it); its output goes to files under home named after tag.
ProgramProcess startNibblo(const std::string& home, const std::vector<std::string>& extra,
                           const std::string& tag = "run");
// Waits for it to end. When stopWhen is given, the program gets SIGTERM
// once it returns true (checked every 20 ms). A run still going after the
// limit is killed and the test fails: the limit only ends a hang.
ProgramRun waitNibblo(const ProgramProcess& process, int limitSeconds = 240,
                      const std::function<bool()>& stopWhen = {});
// Both in one.
ProgramRun runNibblo(const std::string& home, const std::vector<std::string>& extra, int limitSeconds = 240,
                     const std::function<bool()>& stopWhen = {});

// The screens a run reported in its recorded session (LF_TEST_RECORD), in
// order: "0" start-up, "1" menu, "3" loading, "2" game, ...
std::vector<std::string> recordedScreens(const std::string& record);

}  // namespace programtest
