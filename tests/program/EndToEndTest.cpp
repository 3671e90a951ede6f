// The nibblo program end to end, as a separate process, headless, from a
// fresh data folder: a session recorded by the game itself (menu, box 1, a
// played run lost to the result screen, back to the menu, quit through the
// exit popup) replays and passes; a relaunch in the same folder finds the
// coins and the record; a changed play rule makes the replay fail. Signed
// in to the local game service, a game reaches the achievements and the
// box's leaderboard; with a banner feed that offers a promotion between
// games, the game screen closes it by its button and by back, and its
// action opens the link. Banner pictures too large for any slot are
// refused from their headers; a stored promotion picture that does not
// decode shows nothing and counts no show.
// After an intended change to the rules, screens or layout, record the
// sessions again with scripts/record-session.sh.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgramProcess.h"
#include "prefs/linux/PreferencesFile.h"
#include "support/ServerProcess.h"
#include "support/TestDirs.h"
#include "support/TestPictures.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output, then standard error
};

// Runs nibblo in the folders under home (see ProgramProcess.h); the tests
// below look for the program's verdict and messages in one text.
ProgramRun runNibblo(const std::string& home, const std::vector<std::string>& extra, int limitSeconds = 240,
                     const std::function<bool()>& stopWhen = {}) {
    programtest::ProgramRun run = programtest::runNibblo(home, extra, limitSeconds, stopWhen);
    return {run.status, run.output + run.errors};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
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

// Stores, as the downloaded configuration under home, the bundle's with the
// first box's start speed changed by the function; false when the bundle
// has none.
bool storeConfigWithFirstStartSpeed(const std::string& home, const std::function<std::string(float)>& change) {
    std::string config = lftest::readFile(std::string(LF_PROGRAM_BUNDLE_DIR) + "/maps/config.xml");
    const std::string tag = "<startspeed>";
    const size_t at = config.find(tag);
    const size_t end = at == std::string::npos ? at : config.find("</startspeed>", at);
    if (end == std::string::npos) return false;
    const float speed = std::stof(config.substr(at + tag.size(), end - at - tag.size()));
    config.replace(at + tag.size(), end - at - tag.size(), change(speed));
    if (mkdir((home + "/cache").c_str(), 0700) != 0 || mkdir((home + "/cache/nibblo").c_str(), 0700) != 0)
        return false;
    lftest::writeFile(home + "/cache/nibblo/server_config.xml", config);
    return true;
}

TEST(EndToEnd, AChangedPlayRuleFailsTheReplay) {
    // The same session against a configuration whose bubbles start slower.
    const std::string home = lftest::makeTempDir("e2e-rule");
    ASSERT_TRUE(storeConfigWithFirstStartSpeed(home, [](float speed) { return std::to_string(speed * 0.7f); }));

    ProgramRun run = runNibblo(home, {"LF_TEST_PLAY=" + session("box1")});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(kFailed), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(kPassed), std::string::npos) << run.output;
}

TEST(EndToEnd, AStoredConfigurationWithASettingOutOfRangePlaysTheBundlesBox) {
    // The same session against a stored configuration whose first box
    // rises a million times faster: the game refuses that box when it
    // loads the game and plays the bundle's, so the replay still passes.
    const std::string home = lftest::makeTempDir("e2e-range");
    ASSERT_TRUE(storeConfigWithFirstStartSpeed(home, [](float) { return std::string("1e6"); }));

    ProgramRun run = runNibblo(home, {"LF_TEST_PLAY=" + session("box1")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(kPassed), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("startspeed 1e+06 is outside"), std::string::npos) << run.output;
}

TEST(EndToEnd, HostileBannerPicturesAreRefusedUndecodedAndNoWorkerOutlivesTheProgram) {
    // A local banner server whose curtain, interstitial and more-games
    // banners carry 8192 x 8192 pictures (about 260 KB each, 256 MB
    // decoded).
    const std::string home = lftest::makeTempDir("e2e-banners");
    const std::string served = home + "/server";
    ASSERT_EQ(mkdir(served.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((served + "/images").c_str(), 0700), 0);
    std::string feed = "<feed><response>change</response><hash>h1</hash>";
    const struct {
        int id;
        const char* type;
        const char* location;
    } banners[] = {{41, "curtain", "main_menu"}, {42, "interstitial", "after_load"}, {43, "more_games", "main_menu"}};
    const std::string hostile = lftest::makeLargePng(8192, 8192);
    for (const auto& b : banners) {
        feed += "<banner id=\"" + std::to_string(b.id) + "\" image_id=\"" + std::to_string(b.id) +
                "\" weight=\"10\" type=\"" + b.type + "\" location=\"" + b.location +
                "\"><url>https://example.com/</url><text><en>Play</en></text></banner>";
        lftest::writeFile(served + "/images/" + std::to_string(b.id), hostile);
    }
    lftest::writeFile(served + "/feed.xml", feed + "</feed>");
    lftest::ServerProcess server;
    std::string line;
    ASSERT_TRUE(server.start({"python3", LF_TEST_SOURCE_DIR "/lframework/helpers/Banners/banner_feed_server.py", served},
                             &line));
    int port = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "PORT %d", &port), 1);

    // The program runs until it has refused, from its header, every picture
    // it asked for (each refusal ends the feed round, so that is the first
    // one), then gets SIGTERM. The time limit only ends a hang.
    auto askedIds = [&] {
        std::vector<int> ids;
        for (const std::string& request : lines(lftest::readFile(served + "/requests.log")))
            if (request.rfind("image ", 0) == 0) ids.push_back(std::atoi(request.c_str() + 6));
        return ids;
    };
    auto refusal = [](int id) {
        return "Banner picture " + std::to_string(id) +
               " refused: its header states 8192 x 8192, more than any slot shows; nothing was decoded";
    };
    const programtest::ProgramProcess process =
        programtest::startNibblo(home, {"LF_NETWORK=up", "LF_BANNER_SERVER=http://127.0.0.1:" + std::to_string(port),
                                        "LF_FIXED_STEP=0.0166666666666667"});
    const programtest::ProgramRun run = programtest::waitNibblo(process, 240, [&] {
        const std::vector<int> asked = askedIds();
        const std::string errors = lftest::readFile(process.errPath);
        for (int id : asked)
            if (errors.find(refusal(id)) == std::string::npos) return false;
        return !asked.empty();
    });
    server.stop();
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<int> asked = askedIds();
    ASSERT_FALSE(asked.empty());
    for (int id : asked) {
        EXPECT_TRUE(id == 41 || id == 42 || id == 43) << id;
        EXPECT_NE(run.errors.find(refusal(id)), std::string::npos) << id << "\n" << run.errors;
    }
    for (const auto& b : banners)
        EXPECT_NE(access((home + "/cache/nibblo/bannerimage_" + std::to_string(b.id)).c_str(), F_OK), 0) << b.id;
    EXPECT_EQ(run.errors.find("worker threads still running"), std::string::npos) << run.errors;
}

TEST(EndToEnd, AStoredPromotionPictureThatDoesNotDecodeShowsNothingAndCountsNoShow) {
    // A launch up to the menu; then the banner cache holds a feed offering
    // a promotion picture after the load, which the next launch (an odd
    // session) places. Its picture is whole, or damaged after its download
    // with its header whole, so that only the worker's decoding finds it
    // out. The program runs until the picture is shown (its show
    // reported), or until its decoding failed (reported on standard
    // error), then gets SIGTERM; the time limit only ends a hang.
    const std::string warm = lftest::makeTempDir("e2e-damaged-warm");
    ProgramRun warmUp = runNibblo(warm, {"LF_QUIT_AT_MENU=1", "LF_WINDOW_SIZE=320x480"});
    ASSERT_EQ(warmUp.status, 0) << warmUp.output;
    LNative::PrefMap values;
    std::string reason;
    ASSERT_TRUE(LNative::decodePreferences(lftest::readFile(warm + "/data/nibblo/preferences"), values, reason))
        << reason;
    ASSERT_EQ(values["PREFS_SESSION_COUNT"].asInt64(), 1);
    values["PREFS_SESSION_COUNT"] = LNative::PrefValue::ofInt(2);
    lftest::writeFile(warm + "/data/nibblo/preferences", LNative::encodePreferences(values));
    lftest::writeFile(warm + "/cache/nibblo/banner_config.xml",
                      "<?xml version=\"1.0\"?>\n<feed><response>change</response><hash>after-load</hash>"
                      "<banner id=\"8\" image_id=\"81\" weight=\"1\" type=\"interstitial\" location=\"after_load\">"
                      "<url>https://example.org/after-load</url><text><en>Play</en></text></banner></feed>\n");

    struct Case {
        std::string damage;  // empty: the whole picture
        std::string bytes;
    };
    std::vector<Case> cases = {{"", lftest::makePng(64, 96, 30, 160, 90, 255)}};
    for (const lftest::DamagedPicture& d : lftest::makeDamagedPngs(64, 96, 30, 160, 90))
        if (std::string(d.damage) != "image data that is not compressed data") cases.push_back({d.damage, d.bytes});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage.empty() ? "whole" : c.damage);
        const std::string home = lftest::makeTempDir("e2e-damaged");
        std::filesystem::copy(warm, home, std::filesystem::copy_options::recursive |
                                              std::filesystem::copy_options::overwrite_existing);
        const std::string picture = home + "/cache/nibblo/bannerimage_81";
        lftest::writeFile(picture, c.bytes);

        auto shownAfterLoad = [&] {
            int shown = 0;
            for (const nlohmann::json& e : tracked(home, "ADS_AD_SHOWN"))
                shown += e.value("type", "") == "FULLSCREEN" && e.value("place", "") == "AFTER_LOAD" &&
                         e.value("ad_id", 0) == 8;
            return shown;
        };
        const std::string failure = "Banner picture " + picture + " does not decode";
        const programtest::ProgramProcess process = programtest::startNibblo(home, {"LF_WINDOW_SIZE=320x480"});
        const programtest::ProgramRun run = programtest::waitNibblo(process, 240, [&] {
            return c.damage.empty() ? shownAfterLoad() > 0
                       : lftest::readFile(process.errPath).find(failure) != std::string::npos;
        });
        EXPECT_EQ(run.status, 0) << run.errors;

        LNative::PrefMap after;
        ASSERT_TRUE(LNative::decodePreferences(lftest::readFile(home + "/data/nibblo/preferences"), after, reason))
            << reason;
        EXPECT_EQ(after["PREFS_SESSION_COUNT"].asInt64(), 3);
        const int day = int(after["KEY_INTERSTITIALS_SHOWS_DAY"].asInt64());
        const int lifetime = int(after["KEY_INTERSTITIAL_TIMES_SHOWN_8_1"].asInt64());
        if (c.damage.empty()) {
            EXPECT_EQ(shownAfterLoad(), 1);
            EXPECT_EQ(day, 1);
            EXPECT_EQ(lifetime, 1);
        } else {
            EXPECT_NE(run.errors.find(failure), std::string::npos) << run.errors;
            EXPECT_EQ(shownAfterLoad(), 0);
            EXPECT_EQ(day, 0);
            EXPECT_EQ(lifetime, 0);
        }
    }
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

TEST(EndToEnd, SignedInAGameReachesTheAchievementsAndTheLeaderboardAndARelaunchReportsTheRecordAgain) {
    const std::string home = lftest::makeTempDir("e2e-service");
    const std::vector<std::string> signedIn = {"LF_GAME_SERVICE=on", "LF_GAME_SERVICE_PLAYER=alice"};
    std::vector<std::string> env = signedIn;
    env.push_back("LF_TEST_PLAY=" + session("achievements"));
    ProgramRun first = runNibblo(home, env);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find(kPassed), std::string::npos) << first.output;
    std::vector<nlohmann::json> games = tracked(home, "GAME_LEVEL_COMPLETED");
    ASSERT_EQ(games.size(), 1u);
    const int record = games[0].value("first_box_max_score", -1);
    ASSERT_GT(record, 0);

    // The game's progress reached the service: one game of twenty for the
    // first floater, some bubbles popped.
    const std::string player = home + "/data/nibblo/game_service/alice/";
    nlohmann::json percents = nlohmann::json::parse(lftest::readFile(player + "achievements.json"), nullptr, false);
    ASSERT_FALSE(percents.is_discarded()) << lftest::readFile(player + "achievements.json");
    auto percentOf = [&](const std::string& name) {
        for (auto& [id, value] : percents["percents"].items())
            if (id.size() > name.size() && id.compare(id.size() - name.size() - 1, std::string::npos, "." + name) == 0)
                return value.is_number() ? value.get<double>() : -1.0;
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(percentOf("acFloater1"), 5.0) << percents.dump();
    EXPECT_GT(percentOf("acBubble1"), 0.0) << percents.dump();
    // The game's score is on box 1's leaderboard.
    bool scored = false;
    for (const std::string& line : lines(lftest::readFile(player + "scores.jsonl"))) {
        nlohmann::json score = nlohmann::json::parse(line, nullptr, false);
        if (score.is_discarded()) continue;
        const std::string board = score.value("leaderboard", "");
        scored |= board.size() > 8 && board.ends_with(".lb_box1") && score.value("value", -1) == record;
    }
    EXPECT_TRUE(scored) << lftest::readFile(player + "scores.jsonl");
    // The menu's achievements view was asked for, signed in.
    const std::string calls = lftest::readFile(player + "calls.jsonl");
    EXPECT_NE(calls.find("present 1"), std::string::npos) << calls;

    // A relaunch signed in reports today's record of box 1 again.
    const size_t before = lines(calls).size();
    env = signedIn;
    env.push_back("LF_TEST_PLAY=" + session("relaunch"));
    ProgramRun second = runNibblo(home, env);
    ASSERT_EQ(second.status, 0) << second.output;
    std::vector<std::string> later = lines(lftest::readFile(player + "calls.jsonl"));
    ASSERT_GT(later.size(), before);
    std::string reported;
    for (size_t i = before; i < later.size(); ++i)
        if (later[i].find("report-score") != std::string::npos && later[i].find(".lb_box1 ") != std::string::npos)
            reported += later[i] + "\n";
    EXPECT_NE(reported.find(".lb_box1 " + std::to_string(record) + " ok"), std::string::npos)
        << lftest::readFile(player + "calls.jsonl");
}

TEST(EndToEnd, ThePromotionBetweenGamesClosesByItsButtonAndByBackAndItsActionOpensItsLink) {
    // A first launch up to the menu (its last frame serves as the
    // picture), then the banner cache holds a feed offering a promotion
    // picture between games at every game load (scripts/record-session.sh
    // prepares the recording alike).
    const std::string home = lftest::makeTempDir("e2e-promo");
    ProgramRun warmUp =
        runNibblo(home, {"LF_QUIT_AT_MENU=1", "LF_WINDOW_SIZE=320x480", "LF_SCREENSHOT=" + home + "/picture.png"});
    ASSERT_EQ(warmUp.status, 0) << warmUp.output;
    lftest::writeFile(home + "/cache/nibblo/banner_config.xml",
                      lftest::readFile(std::string(LF_PROGRAM_TEST_DIR) + "/sessions/interstitial.feed.xml"));
    lftest::writeFile(home + "/cache/nibblo/bannerimage_71", lftest::readFile(home + "/picture.png"));
    // The desktop's opener, as the program finds it on PATH, notes what it
    // was asked to open.
    ASSERT_EQ(mkdir((home + "/bin").c_str(), 0700), 0);
    const std::string opener = home + "/bin/xdg-open";
    lftest::writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + home + "/opened.txt'\n");
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);

    // Three restarts, each with the picture: closed by its close button,
    // by the back button, and after its action by its close button; the
    // run then goes on to its loss, at the frame the recording saw it.
    ProgramRun run =
        runNibblo(home, {"PATH=" + home + "/bin:/usr/bin:/bin", "LF_TEST_PLAY=" + session("interstitial")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(kPassed), std::string::npos) << run.output;
    int shown = 0, pressed = 0;
    for (const nlohmann::json& e : tracked(home, "ADS_AD_SHOWN"))
        shown += e.value("type", "") == "FULLSCREEN" && e.value("place", "") == "BETWEEN_LEVELS" && e.value("ad_id", 0) == 7;
    for (const nlohmann::json& e : tracked(home, "ADS_AD_PRESSED"))
        pressed += e.value("type", "") == "FULLSCREEN" && e.value("place", "") == "BETWEEN_LEVELS" && e.value("ad_id", 0) == 7;
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(lftest::readFile(home + "/opened.txt"), "https://example.org/sunny-pop\n");
    EXPECT_EQ(tracked(home, "GAME_LEVEL_COMPLETED").size(), 1u);
}
