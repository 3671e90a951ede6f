#include "ProgramProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>

#include "support/ProgramProcess.h"
#include "support/TestDirs.h"

namespace programtest {

ProgramProcess startNibblo(const std::string& home, const std::vector<std::string>& extra, const std::string& tag) {
    std::vector<std::string> env = lftest::programEnvironment(home);
    env.push_back("ALSOFT_DRIVERS=null");
    env.push_back("LF_RANDOM_SEED=20261214");
    // An extra variable replaces the one of the same name above.
    for (const std::string& e : extra) {
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = LF_NIBBLO_PATH;
    char* argv[] = {exe.data(), nullptr};
    ProgramProcess process;
    process.outPath = home + "/" + tag + ".stdout.txt";
    process.errPath = home + "/" + tag + ".stderr.txt";
    // As lftest::startProgram, with the standard error kept as well.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, process.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, process.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) process.pid = pid;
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

}  // namespace programtest
