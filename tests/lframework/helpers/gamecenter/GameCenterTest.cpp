/*
 * Checks GameCenter's achievement and score handling over LocalGameService, a client whose sign-in
 * follows the LF_GAME_SERVICE_PLAYER, LF_GAME_SERVICE_ONLINE and LF_GAME_SERVICE variables and
 * which records each call it receives. Tests install the client with start and run queued work
 * with drainAll. They then check the client's call list, the per-player cachedAchievements_ and
 * storedAchievements2_ files under the data directory, and the client's own record under
 * game_service. Reports are sent one at a time; refused ones are kept in the stored map and file
 * and resent at the next sign-in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "lframework/helpers/ServicesTestSupport.h"
#include "helpers/gamecenter/AchievementProgressFile.h"
#include "helpers/gamecenter/GameCenter.h"
#include "helpers/gamecenter/SocialGamingNetwork.h"
#include "helpers/gamecenter/linux/LocalGameService.h"
#include "native/FileManager.h"
#include "native/Paths.h"
#include "support/TestDirs.h"

using LServices::AchievementProgressFile;
using LServices::LocalGameService;
using LServices::PercentMap;

namespace {

class RecordingDelegate : public ScorerDelegate {
public:
    void scorerSignedIn() override {}
    // Each authentication result is appended, so tests can check the whole sequence, such as
    // {true, false} after a sign-in and a sign-out.
    void triedToAuthenticate(bool success) override { attempts.push_back(success); }
    std::vector<bool> attempts;
};

// Preferences that count the leaderboard refreshes asked of them.
class CountingPreferences : public Preferences {
public:
    // Counts refreshes so the sign-in test can check that exactly one is asked for.
    void updateLeaderbord() override { ++leaderboardUpdates; }
    int leaderboardUpdates = 0;
};

class GameCenterTest : public servicestest::ServicesFixture {
protected:
    // Starts the service over a local client with the given player
    // ("" signed out) and runs the sign-in to its end.
    LocalGameService* start(const std::string& player) {
        setPlayer(player);
        auto client = std::make_unique<LocalGameService>();
        // The raw pointer is taken before the move, because GameCenter owns the client afterwards.
        LocalGameService* raw = client.get();
        GameCenter::resetForTesting(std::move(client));
        GameCenter::instance()->setDelegate(&delegate_);
        SocialGamingNetwork::Type = 1;
        SocialGamingNetwork::Mode = 4;
        // Draining runs the queued authentication, so each test begins with sign-in finished.
        drainAll();
        return raw;
    }
    static void setPlayer(const std::string& player) {
        // An unset variable is how the client sees that no player is signed in.
        if (player.empty())
            unsetenv("LF_GAME_SERVICE_PLAYER");
        else
            setenv("LF_GAME_SERVICE_PLAYER", player.c_str(), 1);
    }
    // With 0 the client refuses reports, which makes GameCenter keep them as stored achievements.
    static void setOnline(bool online) { setenv("LF_GAME_SERVICE_ONLINE", online ? "1" : "0", 1); }
    // Signs the current player out and another (or the same) in.
    static void switchPlayer(LocalGameService* service, const std::string& player) {
        // Each step is drained before the next, so the client sees a sign-out and then a sign-in
        // even when the player is the same; that second sign-in is what resends stored reports.
        setPlayer("");
        service->recheckSignIn();
        drainAll();
        setPlayer(player);
        service->recheckSignIn();
        drainAll();
    }
    static PercentMap readMap(const std::string& file) {
        PercentMap m;
        // The load result is ignored, so a missing or refused file reads as an empty map.
        AchievementProgressFile::load(LNative::Paths::dataPath(file), m);
        return m;
    }
    static PercentMap serviceRecord(const std::string& player) {
        PercentMap m;
        AchievementProgressFile::load(LNative::Paths::dataPath("game_service/" + player + "/achievements.json"), m);
        return m;
    }
    // Returns an empty string when nothing has been called.
    std::string lastCall(LocalGameService* s) { return s->calls().empty() ? "" : s->calls().back(); }

    RecordingDelegate delegate_;
};

TEST_F(GameCenterTest, SignedOutEverythingIsInertAndNothingIsWritten) {
    LocalGameService* service = start("");
    EXPECT_TRUE(SocialGamingNetwork::isSocialNetworkAvailable());
    EXPECT_FALSE(SocialGamingNetwork::isPlayerLoggedIn());
    // Sign-in is tried once and fails; after that the only call ever made is authenticate, and
    // neither player file is created.
    EXPECT_EQ(delegate_.attempts, std::vector<bool>{false});
    EXPECT_FALSE(SocialGamingNetwork::reportAchievementPercent(S("com.example.wyv.a"), 100));
    SocialGamingNetwork::reportScoreForCategory(10, S("com.example.wyv.lb_box1"));
    SocialGamingNetwork::showAchievementsView();
    GameCenter::resetAchievements();
    // -1 marks that no player is signed in, unlike the 0 returned for a signed-in player with
    // nothing unlocked.
    EXPECT_EQ(GameCenter::getUnlockedAchievementsCount(), -1);
    EXPECT_EQ(GameCenter::getAchievementForIdentifier("com.example.wyv.a"), nullptr);
    EXPECT_EQ(GameCenter::instance()->storedFilePath(), "");
    drainAll();
    EXPECT_EQ(service->calls(), std::vector<std::string>{"authenticate"});
    EXPECT_TRUE(LNative::FileManager::listFiles(LNative::Paths::dataDir(), "storedAchievements2_", "").empty());
    EXPECT_TRUE(LNative::FileManager::listFiles(LNative::Paths::dataDir(), "cachedAchievements_", "").empty());
}

TEST_F(GameCenterTest, UnavailableServiceNeverSignsIn) {
    setenv("LF_GAME_SERVICE", "off", 1);
    setPlayer("G:1");
    EXPECT_FALSE(SocialGamingNetwork::isSocialNetworkAvailable());
    auto client = std::make_unique<LocalGameService>();
    LocalGameService* raw = client.get();
    GameCenter::resetForTesting(std::move(client));
    drainAll();
    EXPECT_FALSE(GameCenter::instance()->isAvailable());
    EXPECT_FALSE(SocialGamingNetwork::isPlayerLoggedIn());
    // With the service off, not even authenticate is called.
    EXPECT_TRUE(raw->calls().empty());
}

TEST_F(GameCenterTest, SignInLoadsThePlayersFilesAndTellsTheDelegate) {
    // The fixture's preferences are released and replaced before start, so the counting ones see
    // the sign-in.
    prefs_->release();
    auto* counting = new CountingPreferences;
    counting->init();
    prefs_ = counting;
    // A cached file written before sign-in must be loaded into the cache when the player signs in.
    ASSERT_TRUE(AchievementProgressFile::save(LNative::Paths::dataPath("cachedAchievements_G:7"), {{"x", 40}}));
    LocalGameService* service = start("G:7");
    EXPECT_TRUE(SocialGamingNetwork::isPlayerLoggedIn());
    EXPECT_EQ(counting->leaderboardUpdates, 1);
    EXPECT_EQ(delegate_.attempts, std::vector<bool>{true});
    EXPECT_EQ(GameCenter::instance()->playerId(), "G:7");
    EXPECT_EQ(GameCenter::instance()->cachedAchievements(), (PercentMap{{"x", 40}}));
    // The cached 40 is below 100, so nothing counts as unlocked.
    EXPECT_EQ(GameCenter::getUnlockedAchievementsCount(), 0);
    const auto& calls = service->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "load-achievements"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "load-descriptions"), calls.end());

    // Signing out drops every table of the player.
    setPlayer("");
    service->recheckSignIn();
    drainAll();
    EXPECT_FALSE(SocialGamingNetwork::isPlayerLoggedIn());
    EXPECT_TRUE(GameCenter::instance()->cachedAchievements().empty());
    EXPECT_EQ(delegate_.attempts, (std::vector<bool>{true, false}));
}

TEST_F(GameCenterTest, PlayerIdThatIsNotAFileNameIsNotSignedIn) {
    for (const char* bad : {"../escape", "a/b", ".hidden", "x y"}) {
        delegate_.attempts.clear();
        start(bad);
        EXPECT_FALSE(SocialGamingNetwork::isPlayerLoggedIn()) << bad;
        EXPECT_EQ(delegate_.attempts, std::vector<bool>{false}) << bad;
    }
    // None of the refused ids created a directory, inside or outside the data directory.
    EXPECT_FALSE(std::filesystem::exists(dataHome_ + "/escape"));
    EXPECT_FALSE(std::filesystem::exists(dataHome_ + "/nibblo/game_service/a"));
}

TEST_F(GameCenterTest, ReportsAnswerJustCompletedOnceAndQueueOnlyWhileBelowHundred) {
    LocalGameService* service = start("G:1");
    const std::string id = "com.example.wyv.acFirst";

    // Worked sequence: 50 is not a completion and is queued (count 1); the first 100 answers true
    // and is queued (count 2); a second 100 answers false and is not queued, so the count stays at
    // 2.
    EXPECT_FALSE(GameCenter::reportAchievementPercent(id, 50, true));
    EXPECT_EQ(GameCenter::instance()->achievementsInQueue(), 1u);
    EXPECT_TRUE(GameCenter::reportAchievementPercent(id, 100, true));
    EXPECT_EQ(GameCenter::instance()->achievementsInQueue(), 2u);
    EXPECT_FALSE(GameCenter::reportAchievementPercent(id, 100, true));
    EXPECT_EQ(GameCenter::instance()->achievementsInQueue(), 2u);

    // Draining sends both queued reports; the client's record and the cache file both end at 100,
    // and one achievement counts as unlocked.
    drainAll();
    EXPECT_EQ(GameCenter::instance()->achievementsInQueue(), 0u);
    EXPECT_EQ(serviceRecord("G:1"), (PercentMap{{id, 100}}));
    EXPECT_EQ(readMap("cachedAchievements_G:1"), (PercentMap{{id, 100}}));
    EXPECT_EQ(GameCenter::getUnlockedAchievementsCount(), 1);
    // Percents above 100 are capped; the cache never goes down.
    EXPECT_TRUE(GameCenter::reportAchievementPercent("com.example.wyv.acOther", 250, true));
    // 10 is below the cached 100, so the answer is false; because the last call is for acOther,
    // this report was never sent.
    EXPECT_FALSE(GameCenter::reportAchievementPercent(id, 10, true));
    drainAll();
    EXPECT_EQ(readMap("cachedAchievements_G:1")["com.example.wyv.acOther"], 100);
    EXPECT_EQ(GameCenter::getAchievementForIdentifier(id)->percentComplete, 100);
    EXPECT_EQ(lastCall(service), "report-achievement com.example.wyv.acOther 100 ok");
}

TEST_F(GameCenterTest, QueueSendsOneReportAtATimeInOrder) {
    LocalGameService* service = start("G:1");
    size_t before = service->calls().size();
    GameCenter::reportAchievementPercent("a", 10, false);
    GameCenter::reportAchievementPercent("b", 20, false);
    GameCenter::reportAchievementPercent("c", 30, false);
    // Only the first is on its way until its completion comes back.
    ASSERT_EQ(service->calls().size(), before + 1);
    drainAll();
    std::vector<std::string> sent(service->calls().begin() + long(before), service->calls().end());
    EXPECT_EQ(sent, (std::vector<std::string>{"report-achievement a 10 ok", "report-achievement b 20 ok",
                                              "report-achievement c 30 ok"}));
    // saveCache false: the cached file was not written with them.
    EXPECT_TRUE(readMap("cachedAchievements_G:1").empty());
    // The memory cache still holds all three percents.
    EXPECT_EQ(GameCenter::instance()->cachedAchievements().size(), 3u);
}

TEST_F(GameCenterTest, RefusedReportIsStoredAndSentAtTheNextSignIn) {
    LocalGameService* service = start("G:1");
    // Offline, each report is refused when its completion arrives. Both are kept in memory and in
    // the stored file, while the client's record stays empty.
    setOnline(false);
    EXPECT_FALSE(GameCenter::reportAchievementPercent("acA", 40, true));
    EXPECT_FALSE(GameCenter::reportAchievementPercent("acB", 60, true));
    drainAll();
    EXPECT_EQ(GameCenter::instance()->storedAchievements(), (PercentMap{{"acA", 40}, {"acB", 60}}));
    EXPECT_EQ(readMap("storedAchievements2_G:1"), (PercentMap{{"acA", 40}, {"acB", 60}}));
    EXPECT_TRUE(serviceRecord("G:1").empty());

    setOnline(true);
    // Signing the same player in again sends the stored reports and empties the stored map and
    // file.
    switchPlayer(service, "G:1");
    EXPECT_TRUE(GameCenter::instance()->storedAchievements().empty());
    EXPECT_TRUE(readMap("storedAchievements2_G:1").empty());
    EXPECT_EQ(serviceRecord("G:1"), (PercentMap{{"acA", 40}, {"acB", 60}}));
}

TEST_F(GameCenterTest, StoredPercentGreaterThanTheNewReportWins) {
    LocalGameService* service = start("G:1");
    setOnline(false);
    GameCenter::reportAchievementPercent("acW", 80, true);
    drainAll();
    ASSERT_EQ(GameCenter::instance()->storedAchievements(), (PercentMap{{"acW", 80}}));
    setOnline(true);
    // The stored 80 is larger than the new 30, so 80 is what gets sent. The answer is false
    // because 80 is below 100, and the stored file is empty once the report succeeds.
    EXPECT_FALSE(GameCenter::reportAchievementPercent("acW", 30, true));
    drainAll();
    EXPECT_EQ(lastCall(service), "report-achievement acW 80 ok");
    EXPECT_TRUE(readMap("storedAchievements2_G:1").empty());
}

TEST_F(GameCenterTest, PlayersKeepTheirOwnFilesAndLateCompletionsAreIgnored) {
    LocalGameService* service = start("G:1");
    setOnline(false);
    // The refusal for this G:1 report is still queued when the player changes.
    GameCenter::reportAchievementPercent("acP", 30, true);
    // The player changes before the refusal comes back.
    setPlayer("G:2");
    service->recheckSignIn();
    drainAll();
    EXPECT_EQ(GameCenter::instance()->playerId(), "G:2");
    EXPECT_TRUE(GameCenter::instance()->storedAchievements().empty());
    // The late refusal is not stored for G:2, in memory or on disk, while G:1's cache file keeps
    // its 30.
    EXPECT_FALSE(std::filesystem::exists(LNative::Paths::dataPath("storedAchievements2_G:2")));
    EXPECT_EQ(readMap("cachedAchievements_G:1"), (PercentMap{{"acP", 30}}));
    EXPECT_TRUE(readMap("cachedAchievements_G:2").empty());
}

TEST_F(GameCenterTest, ScoresAndViewsReachTheService) {
    LocalGameService* service = start("G:1");
    SocialGamingNetwork::reportScoreForCategory(1234, S("com.example.wyv.lb_box1"));
    SocialGamingNetwork::reportScoreForCategory(-5, S("com.example.wyv.lb_box2"));
    SocialGamingNetwork::showAchievementsView();
    SocialGamingNetwork::showLeaderboardsView();
    SocialGamingNetwork::signInButtonPressed();
    drainAll();
    // Each score is one JSON line in the player's scores file, in report order, and the negative
    // value is kept.
    auto scores = lines(LNative::Paths::dataPath("game_service/G:1/scores.jsonl"));
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0], R"({"leaderboard":"com.example.wyv.lb_box1","value":1234})");
    EXPECT_EQ(scores[1], R"({"leaderboard":"com.example.wyv.lb_box2","value":-5})");
    // The last five calls are the two scores, the achievements view, the leaderboards view and the
    // sign-in button, in that order.
    std::vector<std::string> tail(service->calls().end() - 5, service->calls().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"report-score com.example.wyv.lb_box1 1234 ok",
                                              "report-score com.example.wyv.lb_box2 -5 ok", "present 1",
                                              "present 0", "open-app"}));
    // Every call is also in the player's call log.
    EXPECT_GE(lines(LNative::Paths::dataPath("game_service/G:1/calls.jsonl")).size(), 5u);
}

TEST_F(GameCenterTest, ResetEmptiesTheTablesTheFilesAndTheService) {
    start("G:1");
    GameCenter::reportAchievementPercent("acR", 100, true);
    drainAll();
    ASSERT_EQ(GameCenter::getUnlockedAchievementsCount(), 1);
    // Reset leaves an empty cache file in place rather than deleting it, and it empties the
    // client's record.
    GameCenter::resetAchievements();
    drainAll();
    EXPECT_EQ(GameCenter::getUnlockedAchievementsCount(), 0);
    EXPECT_TRUE(readMap("cachedAchievements_G:1").empty());
    EXPECT_TRUE(std::filesystem::exists(LNative::Paths::dataPath("cachedAchievements_G:1")));
    EXPECT_TRUE(serviceRecord("G:1").empty());
    // A new report after the reset counts as just completed again.
    EXPECT_TRUE(GameCenter::reportAchievementPercent("acR", 100, true));
}

TEST_F(GameCenterTest, CorruptProgressFilesAreRefusedAndReplaced) {
    const std::string cached = LNative::Paths::dataPath("cachedAchievements_G:1");
    const std::string stored = LNative::Paths::dataPath("storedAchievements2_G:1");
    // A text value where a number belongs makes the cached file refused.
    lftest::writeFile(cached, "{\"format\":\"nibblo-achievement-percents\",\"version\":1,\"percents\":{\"a\":\"x\"}}");
    // The length is passed because the text starts with a NUL byte, which would otherwise end the
    // string at once.
    lftest::writeFile(stored, std::string("\x00\x01garbage", 9));
    start("G:1");
    ASSERT_TRUE(SocialGamingNetwork::isPlayerLoggedIn());
    EXPECT_TRUE(GameCenter::instance()->cachedFileRefused());
    EXPECT_TRUE(GameCenter::instance()->storedFileRefused());
    EXPECT_TRUE(GameCenter::instance()->cachedAchievements().empty());
    EXPECT_TRUE(GameCenter::instance()->storedAchievements().empty());
    // With both files refused and the tables empty, a report of 100 counts as just completed and
    // writes a fresh cache file.
    EXPECT_TRUE(GameCenter::reportAchievementPercent("a", 100, true));
    drainAll();
    EXPECT_EQ(readMap("cachedAchievements_G:1"), (PercentMap{{"a", 100}}));
}

TEST_F(GameCenterTest, LoadedServiceAchievementsUpdateTheRegistry) {
    // The client's record says 50 and 100 before sign-in. Loading it must set those percents in
    // the registry, and only the 100 counts as unlocked.
    Achievement* counted = makeAchievement("acCount", ACHIEVEMENT_COUNTED, 20);
    Achievement* service = makeAchievement("acSvc", ACHIEVEMENT_SERVICE_COMPLETED, 1);
    ASSERT_TRUE(LNative::FileManager::makeFolders(LNative::Paths::dataPath("game_service/G:1")));
    ASSERT_TRUE(AchievementProgressFile::save(
        LNative::Paths::dataPath("game_service/G:1/achievements.json"),
        {{counted->identifier()->asUtf8(), 50}, {service->identifier()->asUtf8(), 100}}));
    start("G:1");
    EXPECT_DOUBLE_EQ(AchievementPreferences::getAchievementPercent(counted->identifier()), 50);
    EXPECT_DOUBLE_EQ(AchievementPreferences::getAchievementPercent(service->identifier()), 100);
    EXPECT_EQ(GameCenter::getUnlockedAchievementsCount(), 1);
}

TEST_F(GameCenterTest, LocalProgressIsResentOnceResourcesAreLoadedWithNoticesForTheCompleted) {
    servicestest::CountingFabric fabric;
    AchievementNotification::setup(&fabric);
    Achievement* done = makeAchievement("acDone", ACHIEVEMENT_DIRECT, 1);
    Achievement* half = makeAchievement("acHalf", ACHIEVEMENT_COUNTED, 10);
    // Progress made while signed out: stored, nothing reported, no notice.
    SocialGamingNetwork::Type = 1;
    done->achieve();
    // 5 of the 10 given to makeAchievement is the 50 expected later in the client's record.
    half->increment(5);
    EXPECT_TRUE(fabric.created.empty());

    bool ready = false;
    // While the check answers false, the resend stays pending and nothing reaches the client.
    GameCenter::setResourcesReadyCheck([&ready] { return ready; });
    start("G:1");
    EXPECT_TRUE(GameCenter::instance()->resendPending());
    EXPECT_TRUE(serviceRecord("G:1").empty());

    ready = true;
    // Once the check answers true, draining resends both achievements, and only the completed one
    // produces a notice and reaches the cache at 100.
    drainAll();
    EXPECT_FALSE(GameCenter::instance()->resendPending());
    PercentMap record = serviceRecord("G:1");
    EXPECT_EQ(record[done->identifier()->asUtf8()], 100);
    EXPECT_EQ(record[half->identifier()->asUtf8()], 50);
    EXPECT_EQ(fabric.created, std::vector<std::string>{done->name()->asUtf8()});
    EXPECT_EQ(readMap("cachedAchievements_G:1")[done->identifier()->asUtf8()], 100);
}

}  // namespace
