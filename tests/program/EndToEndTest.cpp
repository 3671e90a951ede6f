// The nibblo program end to end, as a separate process, headless, from a
// fresh data folder: a session recorded by the game itself (menu, box 1, a
// played run lost to the result screen, back to the menu, quit through the
// exit popup) replays and passes; a relaunch in the same folder finds the
// coins and the record; a changed play rule makes the replay fail.
// After an intended change to the rules, screens or layout, record the
// sessions again with scripts/record-session.sh.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestDirs.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs nibblo in the folders under home with a clean environment plus the
// extra variables; a run still going after the limit is killed.
// When stopWhen is given, the program gets SIGTERM once it returns true
// (checked every 20 ms).
ProgramRun runNibblo(const std::string& home, const std::vector<std::string>& extra, int limitSeconds = 240,
                     const std::function<bool()>& stopWhen = {}) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                    "HOME=" + home,
                                    "XDG_DATA_HOME=" + home + "/data",
                                    "XDG_CACHE_HOME=" + home + "/cache",
                                    "SDL_VIDEODRIVER=offscreen",
                                    "ALSOFT_DRIVERS=null",
                                    "LF_NETWORK=down",
                                    "LF_GAME_SERVICE=off",
                                    "LF_CLOUD_STORE=off",
                                    "LF_RANDOM_SEED=20261214",
                                    "LANG=C"};
    // Sanitizer builds pass their options on.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = LF_NIBBLO_PATH;
    char* argv[] = {exe.data(), nullptr};
    std::string outPath = home + "/stdout.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (rc != 0) return run;
    int status = 0;
    bool stopped = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return run;
        if (stopWhen && !stopped && stopWhen()) {
            kill(pid, SIGTERM);
            stopped = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "nibblo did not end within " << limitSeconds << " s";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = lftest::readFile(outPath);
    return run;
}

std::string session(const char* name) { return std::string(LF_PROGRAM_TEST_DIR) + "/sessions/" + name + ".session"; }

// The properties of the tracked events with that name, in order.
std::vector<nlohmann::json> tracked(const std::string& home, const std::string& name) {
    std::vector<nlohmann::json> out;
    std::string text = lftest::readFile(home + "/data/nibblo/analytics_events.jsonl");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        nlohmann::json line = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
        start = end + 1;
        if (!line.is_discarded() && line.value("op", "") == "track" && line.value("event", "") == name)
            out.push_back(line["properties"]);
    }
    return out;
}

const char* kPassed = "!!!___   TEST PASSED   ___!!!";
const char* kFailed = "!!!___   TEST FAILED   ___!!!";

}  // namespace

TEST(EndToEnd, ARecordedSessionReplaysAndARelaunchKeepsTheCoinsAndTheRecord) {
    const std::string home = lftest::makeTempDir("e2e");
    ProgramRun first = runNibblo(home, {"LF_TEST_PLAY=" + session("box1")});
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find(kPassed), std::string::npos) << first.output;

    // The run ended in the result screen: one game, coins and a record.
    std::vector<nlohmann::json> games = tracked(home, "GAME_LEVEL_COMPLETED");
    ASSERT_EQ(games.size(), 1u);
    const int coins = games[0].value("current_candies", -1);
    const int record = games[0].value("first_box_max_score", -1);
    EXPECT_GT(coins, 0);
    EXPECT_GT(record, 0);
    EXPECT_EQ(games[0].value("result", -1), record);
    ASSERT_EQ(tracked(home, "LAUNCH_SESSION_START").size(), 1u);
    EXPECT_EQ(tracked(home, "LAUNCH_FIRST_TIME").size(), 1u);

    // The next launch reads them back and is no first launch.
    ProgramRun second = runNibblo(home, {"LF_TEST_PLAY=" + session("relaunch")});
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find(kPassed), std::string::npos) << second.output;
    std::vector<nlohmann::json> launches = tracked(home, "LAUNCH_SESSION_START");
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[1].value("current_candies", -1), coins);
    EXPECT_EQ(launches[1].value("first_box_max_score", -1), record);
    EXPECT_EQ(launches[1].value("games_played", -1), 1);
    EXPECT_EQ(tracked(home, "LAUNCH_FIRST_TIME").size(), 1u);
}

TEST(EndToEnd, AChangedPlayRuleFailsTheReplay) {
    // The same session against a configuration whose bubbles start slower.
    const std::string home = lftest::makeTempDir("e2e-rule");
    std::string config = lftest::readFile(std::string(LF_PROGRAM_BUNDLE_DIR) + "/maps/config.xml");
    const std::string tag = "<startspeed>";
    const size_t at = config.find(tag);
    const size_t end = config.find("</startspeed>", at);
    ASSERT_NE(end, std::string::npos) << "the bundle's first box has no start speed";
    const std::string slower = std::to_string(std::stof(config.substr(at + tag.size(), end - at - tag.size())) * 0.7f);
    config.replace(at + tag.size(), end - at - tag.size(), slower);
    ASSERT_EQ(mkdir((home + "/cache").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home + "/cache/nibblo").c_str(), 0700), 0);
    lftest::writeFile(home + "/cache/nibblo/server_config.xml", config);

    ProgramRun run = runNibblo(home, {"LF_TEST_PLAY=" + session("box1")});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(kFailed), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(kPassed), std::string::npos) << run.output;
}

TEST(EndToEnd, AnUnreadableSessionIsRefused) {
    const std::string home = lftest::makeTempDir("e2e-bad");
    lftest::writeFile(home + "/bad.session", "launch 320 480\nstep 0.1\nfly away\n");
    ProgramRun run = runNibblo(home, {"LF_TEST_PLAY=" + home + "/bad.session"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output.find(kPassed), std::string::npos);
}

TEST(EndToEnd, SigtermEndsTheProgramAsClosingTheWindowDoes) {
    // Once the menu is up (the launch is reported), SIGTERM: the program
    // resigns (the three reminders are scheduled, the preferences saved),
    // terminates and ends with status 0.
    const std::string home = lftest::makeTempDir("e2e-term");
    ProgramRun run = runNibblo(home, {}, 120, [&] { return !tracked(home, "LAUNCH_SESSION_START").empty(); });
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(tracked(home, "LAUNCH_SESSION_START").size(), 1u);
    nlohmann::json reminders =
        nlohmann::json::parse(lftest::readFile(home + "/data/nibblo/notifications.json"), nullptr, false);
    ASSERT_FALSE(reminders.is_discarded());
    std::string text = reminders.dump();
    for (const char* id : {"\"id\":0", "\"id\":1", "\"id\":2"}) EXPECT_NE(text.find(id), std::string::npos) << text;
}
