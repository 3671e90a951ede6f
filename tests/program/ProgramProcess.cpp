/*
 * Runs nibblo as a child process with a test environment built from the home folder, and turns a
 * finished run into its status and its captured standard output and error. startNibblo must come
 * first: it sends both streams to files named after the tag, and waitNibblo reads those files only
 * after the process has ended. recordedScreens reads screen ids back from a session record.
 */
#include "ProgramProcess.h"

#include <gtest/gtest.h>

#include "support/ProgramProcess.h"
#include "support/TestDirs.h"

namespace programtest {

ProgramProcess startNibblo(const std::string& home, const std::vector<std::string>& extra, const std::string& tag) {
    std::vector<std::string> env = lftest::programEnvironment(home);
    env.push_back("ALSOFT_DRIVERS=null");
    env.push_back("LF_RANDOM_SEED=20261214");
    // An extra variable replaces the one of the same name above.
    for (const std::string& e : extra) {
        // The prefix keeps its '=', so "LF_FRAMES=520" removes only LF_FRAMES and not another
        // variable whose name starts with it.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
    }
    env.insert(env.end(), extra.begin(), extra.end());
    ProgramProcess process;
    process.outPath = home + "/" + tag + ".stdout.txt";
    process.errPath = home + "/" + tag + ".stderr.txt";
    pid_t pid = lftest::startProgram(LF_NIBBLO_PATH, env, process.outPath, process.errPath);
    // A failed start leaves pid at -1, which waitNibblo reports as a test failure.
    if (pid > 0) process.pid = pid;
    return process;
}

ProgramRun waitNibblo(const ProgramProcess& process, int limitSeconds, const std::function<bool()>& stopWhen) {
    ProgramRun run;
    if (process.pid <= 0) {
        ADD_FAILURE() << "nibblo could not be started";
        return run;
    }
    run.status = lftest::waitProgram(process.pid, limitSeconds, stopWhen);
    run.output = lftest::readFile(process.outPath);
    run.errors = lftest::readFile(process.errPath);
    return run;
}

ProgramRun runNibblo(const std::string& home, const std::vector<std::string>& extra, int limitSeconds,
                     const std::function<bool()>& stopWhen) {
    return waitNibblo(startNibblo(home, extra), limitSeconds, stopWhen);
}

std::vector<std::string> recordedScreens(const std::string& record) {
    std::vector<std::string> out;
    const std::string text = lftest::readFile(record);
    size_t at = 0;
    while ((at = text.find("event SCREEN_", at)) != std::string::npos) {
        // sizeof counts the literal's closing zero, hence the -1; "event SCREEN_3 x" then gives
        // "3", up to the next space or the end of the text.
        at += sizeof("event SCREEN_") - 1;
        out.push_back(text.substr(at, text.find(' ', at) - at));
    }
    return out;
}

}  // namespace programtest
