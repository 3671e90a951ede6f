// The remote configuration against a local HTTPS server: the daily check,
// a list with the stored revision, a new revision choosing, storing and
// telling the delegates in order, broken answers that change nothing, the
// weighted choice, the server setting and the bundle fallback.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "ConfigTestServer.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "common/support/GameTestSupport.h"
#include "math/LRandom.h"
#include "native/DateTime.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "support/TestDirs.h"
#include "support/ThreadTime.h"

using gametest::parseXml;
using gametest::S;

namespace {

// 2026-03-10 12:00 UTC and the day after.
constexpr double kToday = 1773144000.0;
// Moving now_ here changes the day stamp, and the daily check compares day stamps rather than
// elapsed seconds.
constexpr double kTomorrow = kToday + 86400.0;

// Counts the answers that reach the manager.
class CountingConfigManager : public ConfigManager {
public:
    // Allocates, checks that init returns the same object, and hands the object back autoreleased,
    // the same way ConfigManager::create is used elsewhere.
    static CountingConfigManager* create() {
        CountingConfigManager* m = LAlloc<CountingConfigManager>();
        EXPECT_EQ(m->init(), m);
        return LAutorelease(m);
    }
    // The count goes up before forwarding, so it includes broken and refused answers too; tests
    // wait on this count to know an answer was handled.
    void loaderFinished(LData* data, LString* url, bool ok) override {
        ++answers;
        ConfigManager::loaderFinished(data, url, ok);
    }
    int answers = 0;
};

// Notes its name in a shared log when told.
class Listener : public ConfigManager::Delegate {
public:
    Listener(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void onConfigChanged() override {
        // The new document is already in place when a listener is told.
        XMLNode* root = ConfigManager::getConfig();
        XMLNode* marker = root ? root->findChildWithTagNameRecursively(S("marker"), false) : nullptr;
        // Logs name:marker, or name:- when the document has no marker or no root, so both the
        // order and the content of the notifications fit in one vector.
        log_->push_back(name_ + ":" + (marker && marker->text ? marker->text->asUtf8() : std::string("-")));
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// A list answer: the revision the server reports and a configs element holding the weighted
// choices.
std::string configList(int revision, const std::string& configs) {
    return "<response><revision>" + std::to_string(revision) + "</revision><configs>" + configs +
           "</configs></response>";
}

// One choice: freq is its weight in the draw, and name is the configuration requested when it is
// chosen.
std::string entry(const std::string& name, int freq) {
    return "<c><freq>" + std::to_string(freq) + "</freq><name>" + name + "</name></c>";
}

// One box the game can play: speeds, lanes for both modes, fever time and
// content.
const char kPlayableBox[] =
    "<box><startspeed>0.8</startspeed><endspeed>2</endspeed><timespeed>30</timespeed>"
    "<c1chance>40</c1chance><spiders>10</spiders>"
    "<roads><r><position>0.3</position></r><r><position>0.7</position></r></roads>"
    "<standardModeRoads>1,2</standardModeRoads>"
    "<feverTime><requirement>20</requirement><duration>5</duration><c1chance>80</c1chance>"
    "<roads>2,1</roads></feverTime></box>";

// count copies of the same box inside one boxes element; the playable configuration uses three.
std::string boxes(int count, const std::string& box = kPlayableBox) {
    std::string out = "<boxes>";
    for (int i = 0; i < count; ++i) out += box;
    return out + "</boxes>";
}

// A configuration the game can play, told apart by its marker.
std::string configDoc(const std::string& marker) {
    return "<config><marker>" + marker + "</marker>" + boxes(3) +
           "<box_unlock_price_tariff>1</box_unlock_price_tariff></config>";
}

std::string markerOf(XMLNode* root) {
    if (!root) return "<null>";
    XMLNode* m = root->findChildWithTagNameRecursively(S("marker"), false);
    return m && m->text ? m->text->asUtf8() : std::string("<none>");
}

class ConfigManagerTest : public gametest::GamePrefsFixture {
protected:
    void SetUp() override {
        GamePrefsFixture::SetUp();
        LNative::MainQueue::clear();
        // Removing the stored file and pointing the bundle at a fresh directory before launch
        // makes getConfig start from the bundle document, whose marker is bundle.
        LNative::FileManager::remove(ConfigManager::storedConfigPath());
        bundle_ = lftest::makeTempDir("config-bundle");
        std::filesystem::create_directories(bundle_ + "/maps");
        setenv("LF_BUNDLE_DIR", bundle_.c_str(), 1);
        lftest::writeFile(bundle_ + "/maps/config.xml", configDoc("bundle"));
        LNative::DateTime::setClockForTesting([this] { return now_; });
        // A fixed seed makes the weighted draws repeat from run to run.
        LRandom::seed(1234);
        launch();
        // The server starts last; it answers only the names a test serves, and requests() records
        // every name asked for.
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override {
        // Queued main-thread work runs before the server stops and the stored file is removed.
        LNative::MainQueue::drain();
        server_.stop();
        LNative::FileManager::remove(ConfigManager::storedConfigPath());
        unsetenv("LF_BUNDLE_DIR");
        GamePrefsFixture::TearDown();
    }

    // Runs the daily check on a new manager with the two listeners and
    // waits for the given number of answers.
    CountingConfigManager* check(int answers) {
        // A new manager on each call means only files and preferences carry over between checks.
        // drainUntil's result is only expected, so a timeout fails the test but the manager is
        // still returned.
        CountingConfigManager* m = CountingConfigManager::create();
        m->addDelegate(&first_);
        m->addDelegate(&second_);
        m->checkAndUpdateConfig();
        EXPECT_TRUE(configtest::drainUntil([&] { return m->answers >= answers; }));
        return m;
    }
    int configDay() { return Preferences::myInstance->getIntForKey(props[PROPS_CONFIG_DAY]); }
    std::string stored() {
        std::vector<uint8_t> bytes;
        if (!LNative::FileManager::readBytes(ConfigManager::storedConfigPath(), bytes)) return "<none>";
        return std::string(bytes.begin(), bytes.end());
    }
    // A configuration "old" stored on the day before, revision 3; the log
    // of what the listeners were told emptied.
    void storeOldConfiguration() {
        ASSERT_TRUE(LNative::FileManager::writeBytes(ConfigManager::storedConfigPath(), configDoc("old").data(),
                                                     configDoc("old").size()));
        GameInfo::setConfigFreqRevision(3);
        GameInfo::setConfigName(S("old"));
        // Yesterday's stamp makes the next check due, so it really asks the server.
        Preferences::myInstance->setIntForKey(kOldDay, props[PROPS_CONFIG_DAY], true);
        // told_ is cleared last so that only notifications from the following check are seen.
        told_.clear();
    }
    // Everything storeOldConfiguration stored is still in force and nobody
    // was told of a change.
    void expectOldConfigurationKept() {
        EXPECT_EQ(stored(), configDoc("old"));
        EXPECT_EQ(GameInfo::getConfigFreqRevision(), 3);
        EXPECT_EQ(GameInfo::getConfigName()->asUtf8(), "old");
        EXPECT_EQ(configDay(), kOldDay);
        EXPECT_TRUE(told_.empty());
        // The in-use document is read from the stored file, so a refused answer must leave even
        // that file untouched.
        EXPECT_EQ(markerOf(ConfigManager::getConfig()), "old");
    }

    // Computed from kToday rather than now_, so it stays yesterday whatever a test does to the
    // clock.
    const int kOldDay = dayStampOfTime(kToday - 86400.0);
    double now_ = kToday;
    std::string bundle_;
    configtest::ConfigServer server_;
    std::vector<std::string> told_;
    // check registers first_ before second_, so told_ shows whether the delegates are told in the
    // order they were added.
    Listener first_{&told_, "boxes"};
    Listener second_{&told_, "store"};
};

TEST_F(ConfigManagerTest, NewRevisionStoresTheChosenConfigurationAndTellsDelegatesInOrder) {
    server_.serve("config_freq", configList(5, entry("only", 100)));
    server_.serve("only", configDoc("server"));

    // Two answers are expected: the list, then the configuration it chose.
    CountingConfigManager* m = check(2);
    EXPECT_EQ(server_.requests(), (std::vector<std::string>{"config_freq", "only"}));
    EXPECT_EQ(stored(), configDoc("server"));
    EXPECT_EQ(told_, (std::vector<std::string>{"boxes:server", "store:server"}));
    EXPECT_EQ(GameInfo::getConfigFreqRevision(), 5);
    EXPECT_EQ(GameInfo::getConfigName()->asUtf8(), "only");
    // The day stamp is written only after the configuration was stored; the failed-write test
    // shows it staying 0.
    EXPECT_EQ(configDay(), dayStampOfTime(kToday));
    EXPECT_EQ(m->getPendingRevision(), 5);

    // What was stored survives a restart and is served from then on.
    launch();
    EXPECT_EQ(GameInfo::getConfigFreqRevision(), 5);
    EXPECT_EQ(configDay(), dayStampOfTime(kToday));
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "server");
    // Read a second time to show that repeated reads keep returning the stored document.
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "server");

    // A second launch the same day asks nothing.
    CountingConfigManager* again = CountingConfigManager::create();
    // A stamp equal to today's makes the check return at once: no URL is set on the loader,
    // nothing is queued and the server still has only two requests.
    again->checkAndUpdateConfig();
    EXPECT_EQ(again->getLoader()->getUrl(), nullptr);
    EXPECT_EQ(LNative::MainQueue::pending(), 0u);
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(ConfigManagerTest, ListWithTheStoredRevisionOnlyWritesTheDayStamp) {
    GameInfo::setConfigFreqRevision(9);
    // Revision 9 is stored and the stamp is yesterday's, so the check is due but the list will
    // report the same revision.
    Preferences::myInstance->setIntForKey(dayStampOfTime(kToday - 86400.0), props[PROPS_CONFIG_DAY], true);
    server_.serve("config_freq", configList(9, entry("only", 100)));
    server_.serve("only", configDoc("server"));

    CountingConfigManager* m = check(1);
    // Give a wrong second request time to show up.
    configtest::drainUntil([&] { return m->answers >= 2; }, 300);
    EXPECT_EQ(m->answers, 1);
    EXPECT_EQ(server_.requests(), (std::vector<std::string>{"config_freq"}));
    EXPECT_EQ(configDay(), dayStampOfTime(kToday));
    EXPECT_TRUE(told_.empty());
    EXPECT_EQ(stored(), "<none>");
    // Nothing was stored, so getConfig still reads the bundle document.
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "bundle");

    // The next day asks again.
    now_ = kTomorrow;
    check(1);
    EXPECT_EQ(server_.requests().size(), 2u);
    // The stamp moves to the new day even though the revision did not change.
    EXPECT_EQ(configDay(), dayStampOfTime(kTomorrow));
}

TEST_F(ConfigManagerTest, BrokenAnswersKeepEverythingStored) {
    struct Case {
        const char* name;
        std::string list;
        std::string config;  // empty: the server has no such configuration
        int answers;
    };
    // The padding alone is kMaxConfigBytes long, so with the tags around it the answer is over the
    // cap.
    const std::string big = "<config><marker>big</marker><pad>" + std::string(ConfigManager::kMaxConfigBytes, 'x') +
                            "</pad></config>";
    // answers is the number of requests each case should cause: 1 when the list itself is refused,
    // 2 when the list names a configuration whose answer is bad.
    const Case cases[] = {
        {"list not XML", "revision 7, configs: broken", configDoc("new"), 1},
        {"list cut short", "<response><revision>7</revision><configs><c><freq>100", configDoc("new"), 1},
        {"list without configs", "<response><revision>7</revision></response>", configDoc("new"), 1},
        {"weights never reach the draw", configList(7, entry("broken", 0)), configDoc("new"), 1},
        {"configuration missing", configList(7, entry("broken", 100)), "", 2},
        {"configuration not XML", configList(7, entry("broken", 100)), "<config><marker>new</config>", 2},
        {"configuration empty", configList(7, entry("broken", 100)), " ", 2},
        {"configuration over the size cap", configList(7, entry("broken", 100)), big, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(storeOldConfiguration());
        server_.serve("config_freq", c.list);
        if (c.config.empty()) {
            // unserve makes the server answer the name without a configuration, for the
            // configuration missing case.
            server_.unserve("broken");
        } else {
            server_.serve("broken", c.config);
        }

        // Counting from before the check makes each case's request count independent of earlier
        // cases.
        const size_t before = server_.requests().size();
        CountingConfigManager* m = check(c.answers);
        EXPECT_EQ(m->answers, c.answers);
        EXPECT_EQ(server_.requests().size() - before, size_t(c.answers));
        expectOldConfigurationKept();
        // Objects the case autoreleased are freed here before the next round.
        LAutoReleasePool::instance()->performAutorelease();
    }
}

TEST_F(ConfigManagerTest, AnswerThatIsNotAPlayableConfigurationIsNotStored) {
    std::string noFever = kPlayableBox;
    // Removes everything from <feverTime> through the end of </feverTime>, a tag 12 characters
    // long, leaving a box with no fever element.
    noFever.erase(noFever.find("<feverTime>"), noFever.find("</feverTime>") + 12 - noFever.find("<feverTime>"));
    std::string stillBox = kPlayableBox;
    // Replaces the 15 characters <startspeed>0.8 with the 15 characters <startspeed>0 plus two
    // spaces, so the start speed becomes 0 and every later offset stays the same.
    stillBox.replace(stillBox.find("<startspeed>0.8"), 15, "<startspeed>0  ");
    // Two playable boxes come first, so in each case only the third box is at fault.
    const std::string two = std::string(kPlayableBox) + kPlayableBox;
    struct Case {
        const char* name;
        std::string config;
    };
    const Case cases[] = {
        {"an error page", "<html><body>Service unavailable</body></html>"},
        {"no boxes", "<config><marker>new</marker><revive_count>2</revive_count></config>"},
        {"two boxes of three", "<config><marker>new</marker>" + boxes(2) + "</config>"},
        {"boxes without lanes", "<config><marker>new</marker>" + boxes(3, "<box><startspeed>1</startspeed>"
                                                                         "<endspeed>1</endspeed><feverTime/></box>") +
                                    "</config>"},
        {"a box without fever time", "<config><marker>new</marker><boxes>" + two + noFever + "</boxes></config>"},
        {"a box that does not rise", "<config><marker>new</marker><boxes>" + two + stillBox + "</boxes></config>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(storeOldConfiguration());
        server_.serve("config_freq", configList(8, entry("stray", 100)));
        server_.serve("stray", c.config);

        check(2);
        expectOldConfigurationKept();
        LAutoReleasePool::instance()->performAutorelease();
    }
    // The same round with a playable answer replaces it.
    server_.serve("stray", configDoc("new"));
    check(2);
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "new");
    EXPECT_EQ(GameInfo::getConfigFreqRevision(), 8);
}

// ---- settings outside their ranges ----

// A configuration whose third box has one setting changed (from replaced by
// to; an empty from appends to before the box's fever time, "fever:" as
// prefix of to appends inside it) and the game-wide settings extra.
std::string rangeDoc(const std::string& from, const std::string& to, const std::string& extra = "") {
    // The edit touches only the third box. For example, rangeDoc("<startspeed>0.8",
    // "<startspeed>1e6") replaces the first match in it, rangeDoc("", "fever:<speed>1e6</speed>")
    // inserts just before </feverTime>, and rfind with position 0 tests for the prefix.
    std::string box = kPlayableBox;
    if (to.rfind("fever:", 0) == 0) {
        box.insert(box.find("</feverTime>"), to.substr(6));
    } else if (from.empty()) {
        box.insert(box.find("<feverTime>"), to);
    } else {
        // A from that is not found fails the test here, instead of quietly leaving a playable box.
        EXPECT_NE(box.find(from), std::string::npos) << from;
        box.replace(box.find(from), from.size(), to);
    }
    // extra goes after boxes, at the level of the game-wide settings.
    return "<config><marker>new</marker><boxes>" + std::string(kPlayableBox) + kPlayableBox + box + "</boxes>" +
           extra + "</config>";
}

struct RangeCase {
    const char* name;
    std::string config;
    const char* setting;  // named in the reason of the refusal
};

// n lanes that all sit at 0.5.
std::string manyLanes(int n) {
    std::string lanes;
    for (int i = 0; i < n; ++i) lanes += "<r><position>0.5</position></r>";
    return lanes;
}

// "1,2,1,2,..." with n numbers.
std::string laneList(int n) {
    std::string list;
    // laneList(3) gives "1,2,1": the comma is written before every number but the first.
    for (int i = 0; i < n; ++i) list += (i ? "," : "") + std::to_string(1 + i % 2);
    return list;
}

// Absurd but finite values, each in an otherwise playable configuration.
std::vector<RangeCase> outOfRangeCases() {
    // Replacing the first lane's position p with p plus an element adds that setting to the first
    // lane only. The 100 lanes case replaces the second lane, giving 101 lanes, while the accepted
    // manyLanes(31) gives 32.
    const std::string p = "<position>0.3</position>";
    return {
        {"start speed 1e6", rangeDoc("<startspeed>0.8", "<startspeed>1e6"), "startspeed"},
        {"end speed 1e6", rangeDoc("<endspeed>2", "<endspeed>1e6"), "endspeed"},
        {"start speed 0.01: the run stands still", rangeDoc("<startspeed>0.8", "<startspeed>0.01"), "startspeed"},
        {"lane at -1e6: an empty field", rangeDoc(p, "<position>-1e6</position>"), "lane position"},
        {"lane beside the field", rangeDoc(p, "<position>1.5</position>"), "lane position"},
        {"sway of 1e6 widths", rangeDoc(p, p + "<moveWidth>1e6</moveWidth>"), "lane moveWidth"},
        {"sway frequency 1e6", rangeDoc(p, p + "<frequency>1e6</frequency>"), "lane frequency"},
        {"sway direction 1000", rangeDoc(p, p + "<direction>1000</direction>"), "lane direction"},
        {"bubble limit 2^31-1 with interval 0",
         rangeDoc("", "<maxBubblesNumber>2147483647</maxBubblesNumber>"
                      "<bubbleAppearanceInterval>0</bubbleAppearanceInterval>"),
         "maxBubblesNumber"},
        {"interval 0", rangeDoc("", "<bubbleAppearanceInterval>0</bubbleAppearanceInterval>"),
         "bubbleAppearanceInterval"},
        {"no bubble at all", rangeDoc("", "<maxBubblesNumber>0</maxBubblesNumber>"), "maxBubblesNumber"},
        {"fever bubble limit 2^31-1 with interval 0",
         rangeDoc("", "fever:<maxBubblesNumber>2147483647</maxBubblesNumber>"
                      "<bubbleAppearanceInterval>0</bubbleAppearanceInterval>"),
         "feverTime maxBubblesNumber"},
        {"fever speed 1e6", rangeDoc("", "fever:<speed>1e6</speed>"), "feverTime speed"},
        {"fever speed 0", rangeDoc("", "fever:<speed>0</speed>"), "feverTime speed"},
        {"fever lasting 1e6 s", rangeDoc("<duration>5", "<duration>1e6"), "feverTime duration"},
        {"negative fever requirement", rangeDoc("<requirement>20", "<requirement>-5"), "feverTime requirement"},
        {"fever coefficient 1e6", rangeDoc("", "fever:<coefficient>1e6</coefficient>"), "feverTime coefficient"},
        {"fever start delay 1e6", rangeDoc("", "fever:<startDelay>1e6</startDelay>"), "feverTime startDelay"},
        {"negative start time", rangeDoc("", "<starttimespeed>-1</starttimespeed>"), "starttimespeed"},
        {"speed change over 1e7 s", rangeDoc("<timespeed>30", "<timespeed>1e7"), "timespeed"},
        {"walls scrolling 1e6", rangeDoc("", "<leftTileSpeed>1e6</leftTileSpeed>"), "leftTileSpeed"},
        {"100 lanes", rangeDoc("<r><position>0.7</position></r>", manyLanes(100)), "roads"},
        {"a lane list of 1000 entries", rangeDoc("<standardModeRoads>1,2", "<standardModeRoads>" + laneList(1000)),
         "standardModeRoads"},
        {"negative unlock price: boxes for free", rangeDoc("", "", "<box_unlock_coins_min>-300</box_unlock_coins_min>"),
         "box_unlock_coins_min"},
        {"unlock price 0", rangeDoc("", "", "<box_unlock_coins_middle>0</box_unlock_coins_middle>"),
         "box_unlock_coins_middle"},
        {"unlock price 10^12", rangeDoc("", "", "<box_unlock_coins_min>1000000000000</box_unlock_coins_min>"),
         "box_unlock_coins_min"},
        {"price tier -1", rangeDoc("", "", "<box_unlock_price_tariff>-1</box_unlock_price_tariff>"),
         "box_unlock_price_tariff"},
        {"price tier past the products", rangeDoc("", "", "<box_unlock_price_tariff>2</box_unlock_price_tariff>"),
         "box_unlock_price_tariff"},
        {"2^31-1 revives", rangeDoc("", "", "<revive_count>2147483647</revive_count>"), "revive_count"},
        {"negative revives", rangeDoc("", "", "<revive_count>-1</revive_count>"), "revive_count"},
    };
}

TEST(ConfigRangesTest, EverySettingOutsideItsRangeMakesTheConfigurationUnusable) {
    for (const RangeCase& c : outOfRangeCases()) {
        SCOPED_TRACE(c.name);
        // configProblem returns the reason for refusing, and an empty string means the
        // configuration is usable.
        const std::string problem = ConfigManager::configProblem(parseXml(c.config));
        EXPECT_FALSE(problem.empty());
        // A case without a setting name would only need some reason; every case here names one.
        if (c.setting) {
            EXPECT_NE(problem.find(c.setting), std::string::npos) << problem;
        }
        LAutoReleasePool::instance()->performAutorelease();
    }
}

TEST(ConfigRangesTest, SettingsAtTheEdgesOfTheirRangesAreAccepted) {
    const std::string p = "<position>0.3</position>";
    // Each value sits at an edge its refused counterpart lies beyond: start speed 10 and 0.1
    // against 1e6 and 0.01, lane positions 0 and 1 against 1.5, 32 lanes against 101, price tier 1
    // against 2 and -1, and 10 revives.
    const std::string cases[] = {
        rangeDoc("<startspeed>0.8", "<startspeed>10"),
        rangeDoc("<startspeed>0.8", "<startspeed>0.1"),
        rangeDoc(p, "<position>0</position><moveWidth>0.5</moveWidth><direction>-4</direction>"
                    "<frequency>-10</frequency>"),
        rangeDoc(p, "<position>1</position>"),
        rangeDoc("", "<maxBubblesNumber>64</maxBubblesNumber><bubbleAppearanceInterval>0.05</bubbleAppearanceInterval>"
                     "<leftTileSpeed>5</leftTileSpeed><starttimespeed>600</starttimespeed>"),
        rangeDoc("", "fever:<speed>10</speed><maxBubblesNumber>1</maxBubblesNumber><coefficient>10</coefficient>"),
        rangeDoc("<r><position>0.7</position></r>", manyLanes(31)),
        rangeDoc("", "", "<box_unlock_coins_min>1</box_unlock_coins_min>"
                         "<box_unlock_coins_middle>100000</box_unlock_coins_middle>"
                         "<box_unlock_price_tariff>1</box_unlock_price_tariff><revive_count>10</revive_count>"),
    };
    for (const std::string& c : cases) {
        EXPECT_EQ(ConfigManager::configProblem(parseXml(c)), "") << c;
        LAutoReleasePool::instance()->performAutorelease();
    }
}

// The same configurations from the server: each is refused, and what was
// stored before stays in use.
TEST_F(ConfigManagerTest, OutOfRangeConfigurationsFromTheServerAreRefusedAndTheOneInUseKept) {
    for (const RangeCase& c : outOfRangeCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(storeOldConfiguration());
        server_.serve("config_freq", configList(8, entry("hostile", 100)));
        server_.serve("hostile", c.config);
        ::testing::internal::CaptureStderr();
        check(2);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Remote configuration refused"), std::string::npos) << log;
        expectOldConfigurationKept();
        LAutoReleasePool::instance()->performAutorelease();
    }
}

TEST_F(ConfigManagerTest, TheWorkerParsesAndStoresABigConfigurationAndTheMainThreadOnlyTellsTheDelegates) {
    // A playable configuration near the size cap: many settings besides
    // the boxes.
    std::string pad;
    // Padding stops 8192 bytes below the cap so the boxes and the wrapper still fit; the ASSERT_LE
    // below confirms it.
    for (int i = 0; pad.size() < ConfigManager::kMaxConfigBytes - 8192; ++i)
        pad += "<s n=\"" + std::to_string(i) + "\" a=\"1\" b=\"2\"><v>" + std::to_string(i * 7) + "</v></s>";
    const std::string big = "<config><marker>big</marker>" + boxes(3) + "<settings>" + pad + "</settings></config>";
    ASSERT_LE(big.size(), ConfigManager::kMaxConfigBytes);
    server_.serve("config_freq", configList(12, entry("large", 100)));
    server_.serve("large", big);

    // What parsing and checking it costs this thread (best of three).
    double parse = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double start = lftest::threadSeconds();
        ASSERT_TRUE(ConfigManager::isUsableConfig(parseXml(big)));
        parse = std::min(parse, lftest::threadSeconds() - start);
        LAutoReleasePool::instance()->performAutorelease();
    }

    // Listeners that read nothing, so that the main thread's share is the
    // manager's alone.
    struct Counter : ConfigManager::Delegate {
        int told = 0;
        void onConfigChanged() override { ++told; }
    } counter;
    CountingConfigManager* m = CountingConfigManager::create();
    m->addDelegate(&counter);
    m->checkAndUpdateConfig();
    // The first answer is the list; the configuration request follows from it.
    ASSERT_TRUE(configtest::drainUntil([&] { return m->answers >= 1; }));
    // The configuration's answer is waiting for the main thread: by then it
    // was checked and stored, and nobody was told yet.
    ASSERT_TRUE(lftest::waitForMainQueue());
    EXPECT_EQ(stored(), big);
    EXPECT_EQ(counter.told, 0);
    // The file is already written off the main thread, but the revision in preferences is still 0,
    // so it is set on the main thread.
    EXPECT_EQ(GameInfo::getConfigFreqRevision(), 0);

    const double start = lftest::threadSeconds();
    // Only the drain is timed, so swap is the main thread's share of taking the answer over.
    LNative::MainQueue::drain();
    const double swap = lftest::threadSeconds() - start;
    EXPECT_EQ(m->answers, 2);
    EXPECT_EQ(counter.told, 1);
    EXPECT_EQ(GameInfo::getConfigFreqRevision(), 12);
    EXPECT_EQ(GameInfo::getConfigName()->asUtf8(), "large");
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "big");
    // Taking the answer over costs the main thread a fraction of parsing
    // and checking it.
    std::printf("configuration of %zu bytes: parse and check %.2f ms, main thread %.2f ms\n", big.size(),
                parse * 1e3, swap * 1e3);
    // Passes only when taking the answer costs the main thread less than half of one parse and
    // check.
    EXPECT_LT(swap, parse / 2) << "main thread " << swap << " s, parse " << parse << " s";
}

TEST_F(ConfigManagerTest, ALargeListIsWalkedAndFreedWhereItIsReceivedAndTheMainThreadTakesTheChoice) {
    // 20,000 choices within the size cap; only the last one carries weight,
    // so the choice walks the whole list (draw 0 takes the first, named
    // alike).
    std::string configs = entry("large", 0);
    // 1 + 19,998 + 1 entries; the last one's weight of 100 reaches any draw from 0 to 100.
    for (int i = 1; i < 19999; ++i) configs += entry("c" + std::to_string(i), 0);
    configs += entry("large", 100);
    const std::string list = configList(21, configs);
    ASSERT_LE(list.size(), ConfigManager::kMaxConfigBytes);
    server_.serve("config_freq", list);
    server_.serve("large", configDoc("large"));

    CountingConfigManager* m = check(2);
    // The list reached the main thread as its revision and the name of
    // each draw, read on the loader's worker (where its tree was freed).
    ASSERT_NE(m->getLastList(), nullptr);
    // Copied, because the next loaderFinished call replaces what getLastList points to.
    const ConfigManager::ListAnswer taken = *m->getLastList();
    EXPECT_FALSE(taken.readOnMainThread);
    EXPECT_EQ(taken.revision, 21);
    // Every precomputed draw names large: draw 0 through the first entry, and any other draw
    // through the last one.
    for (int d = 0; d < ConfigManager::kDraws; ++d) EXPECT_EQ(taken.nameForDraw[size_t(d)], "large") << d;
    EXPECT_EQ(stored(), configDoc("large"));
    EXPECT_EQ(GameInfo::getConfigFreqRevision(), 21);

    // Bytes handed to the manager any other way are read where they are
    // handed over: here, on the main thread (the same revision: nothing
    // more is asked).
    LData* bytes = LData::dataWithBytes(list.data(), int(list.size()));
    // Passing the list URL makes the manager treat the bytes as a list answer, and because
    // revision 21 is already stored, nothing further is requested.
    m->loaderFinished(bytes, LString::createFromStdString(ConfigManager::urlForDataVersion("config_freq")), true);
    ASSERT_NE(m->getLastList(), nullptr);
    EXPECT_TRUE(m->getLastList()->readOnMainThread);
    EXPECT_EQ(m->getLastList()->nameForDraw, taken.nameForDraw);
}

TEST_F(ConfigManagerTest, ListNamingItselfAsTheConfigurationMakesNoFurtherRequest) {
    // The only choice names the list itself, so following it would ask for the list again.
    server_.serve("config_freq", configList(6, entry("config_freq", 100)));
    CountingConfigManager* m = check(1);
    // Give a looping request time to show up.
    configtest::drainUntil([&] { return m->answers >= 2; }, 300);
    EXPECT_EQ(m->answers, 1);
    EXPECT_EQ(server_.requests(), (std::vector<std::string>{"config_freq"}));
    // No name is left pending, because the choice was dropped rather than requested.
    EXPECT_EQ(m->getPendingName(), nullptr);
    EXPECT_EQ(configDay(), 0);  // asked again at the next launch
    EXPECT_TRUE(told_.empty());
    EXPECT_EQ(stored(), "<none>");
}

TEST(ConfigUsableTest, PlayableBoxesMakeAUsableConfiguration) {
    EXPECT_TRUE(ConfigManager::isUsableConfig(parseXml(configDoc("x"))));
    // Four boxes are accepted and two refused, so the box count does not have to be exactly three.
    EXPECT_TRUE(ConfigManager::isUsableConfig(parseXml("<config>" + boxes(4) + "</config>")));
    EXPECT_FALSE(ConfigManager::isUsableConfig(parseXml("<config>" + boxes(2) + "</config>")));
    EXPECT_FALSE(ConfigManager::isUsableConfig(nullptr));
    LAutoReleasePool::instance()->performAutorelease();
}

TEST_F(ConfigManagerTest, FailedWriteChangesNothingAndTellsNobody) {
    // Something that cannot be replaced by a file sits where the
    // configuration is stored.
    const std::string path = ConfigManager::storedConfigPath();
    // A non-empty directory now sits at the stored path, so writing the configuration file there
    // fails.
    std::filesystem::create_directories(path + "/blocked");
    server_.serve("config_freq", configList(4, entry("only", 100)));
    server_.serve("only", configDoc("server"));

    check(2);
    EXPECT_EQ(server_.requests(), (std::vector<std::string>{"config_freq", "only"}));
    // The failed write leaves revision and day stamp unset and tells nobody, so the next launch
    // asks again.
    EXPECT_EQ(GameInfo::getConfigFreqRevision(), 0);
    EXPECT_EQ(configDay(), 0);
    EXPECT_TRUE(told_.empty());
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "bundle");
    LNative::FileManager::remove(path);
}

TEST_F(ConfigManagerTest, NoServerConfiguredMakesNoRequest) {
    server_.stop();
    CountingConfigManager* m = CountingConfigManager::create();
    m->checkAndUpdateConfig();
    // No URL was set on the loader, so no request was started, and getConfig still reads the
    // bundle.
    EXPECT_EQ(m->getLoader()->getUrl(), nullptr);
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "bundle");
}

TEST_F(ConfigManagerTest, GetConfigFallsBackToTheBundle) {
    const std::string path = ConfigManager::storedConfigPath();
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "bundle");

    ASSERT_TRUE(LNative::FileManager::writeBytes(path, configDoc("stored").data(), configDoc("stored").size()));
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "stored");

    // A damaged stored file gives way to the bundle default.
    lftest::writeFile(path, "<config><marker>stor");
    // A stored file that does not parse is skipped in favour of the bundle, not reported as
    // missing.
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "bundle");

    LNative::FileManager::remove(path);
    EXPECT_EQ(markerOf(ConfigManager::getConfig()), "bundle");

    // A bundle file that does not parse, or none at all: no configuration.
    lftest::writeFile(bundle_ + "/maps/config.xml", "not xml <");
    // With neither document usable, getConfig returns null.
    EXPECT_EQ(ConfigManager::getConfig(), nullptr);
    LNative::FileManager::remove(bundle_ + "/maps/config.xml");
    EXPECT_EQ(ConfigManager::getConfig(), nullptr);
}

TEST_F(ConfigManagerTest, AddDelegateKeepsOneEntryPerDelegate) {
    ConfigManager* m = ConfigManager::create();
    m->addDelegate(&first_);
    m->addDelegate(&second_);
    m->addDelegate(&first_);
    m->addDelegate(nullptr);
    // A duplicate and a null delegate are both ignored, and the order of first addition is kept.
    EXPECT_EQ(m->getDelegates(), (std::vector<ConfigManager::Delegate*>{&first_, &second_}));
}

// Weighted choice with the random source fixed: the draw of a seed is read
// back from the same seed.
TEST(ConfigChoiceTest, FirstChildWhoseRunningSumReachesTheDraw) {
    struct Case {
        const char* name;
        std::vector<int> weights;  // -1: no "freq" element
        bool dropNameOfLast;
    };
    // Each case is a list of weights, with -1 leaving freq out, and dropNameOfLast leaves the name
    // out of the last entry.
    const Case cases[] = {
        {"0 0 100", {0, 0, 100}, false}, {"30 30", {30, 30}, false},   {"50 50", {50, 50}, false},
        {"absent freq", {-1, 100}, false}, {"no children", {}, false}, {"last without name", {40, 60}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = "<configs>";
        for (size_t i = 0; i < c.weights.size(); ++i) {
            xml += "<item>";
            if (c.weights[i] >= 0) xml += "<freq>" + std::to_string(c.weights[i]) + "</freq>";
            if (!(c.dropNameOfLast && i + 1 == c.weights.size())) xml += "<name>n" + std::to_string(i) + "</name>";
            xml += "</item>";
        }
        xml += "</configs>";
        XMLNode* configs = parseXml(xml);
        bool sawZero = false, sawHigh = false;
        // Seeds until both a draw of 0 and draws above 60 were seen.
        for (uint64_t seed = 1; seed < 5000 && !(sawZero && sawHigh && seed > 300); ++seed) {
            LRandom::seed(seed);
            // The test relies on the manager, after the same seed, drawing uniformInt(0, 100)
            // first, so this draw is the one it will make.
            const int draw = LRandom::uniformInt(0, 100);
            sawZero |= draw == 0;
            sawHigh |= draw > 60;
            std::string expected = "<null>";
            // The expected choice is the first entry whose running sum reaches the draw, with a
            // missing freq counting as 0. A nameless match, or a sum that never reaches the draw,
            // gives null. With 30, 30 and draw 61 the sums 30 and 60 never reach it; with 0, 0,
            // 100 and draw 0 the first sum of 0 already does.
            int sum = 0;
            for (size_t i = 0; i < c.weights.size(); ++i) {
                sum += std::max(c.weights[i], 0);
                if (sum >= draw) {
                    if (!(c.dropNameOfLast && i + 1 == c.weights.size())) expected = "n" + std::to_string(i);
                    break;
                }
            }
            LRandom::seed(seed);
            LString* got = ConfigManager::getRandomConfigName(configs);
            ASSERT_EQ(got ? got->asUtf8() : std::string("<null>"), expected) << "draw " << draw;
        }
        EXPECT_TRUE(sawZero && sawHigh);
    }
    LAutoReleasePool::instance()->performAutorelease();
}

// The expected draws of the 0, 0, 100 and 30, 30 lists, spelled out.
TEST(ConfigChoiceTest, ZeroDrawTakesTheFirstAndShortListsChooseNothing) {
    XMLNode* skewed = parseXml("<configs>" + entry("a", 0) + entry("b", 0) + entry("c", 100) + "</configs>");
    XMLNode* short60 = parseXml("<configs>" + entry("a", 30) + entry("b", 30) + "</configs>");
    int zeroSeen = 0, highSeen = 0;
    // Runs until a zero draw and at least five draws above 60 were seen, or until 5000 seeds were
    // tried.
    for (uint64_t seed = 1; seed < 5000 && (zeroSeen == 0 || highSeen < 5); ++seed) {
        LRandom::seed(seed);
        const int draw = LRandom::uniformInt(0, 100);
        LRandom::seed(seed);
        LString* a = ConfigManager::getRandomConfigName(skewed);
        LRandom::seed(seed);
        LString* b = ConfigManager::getRandomConfigName(short60);
        ASSERT_TRUE(a);
        // A draw of 0 is reached by the first running sum of 0, so it picks a; any other draw
        // first reaches the third sum of 100 and picks c.
        if (draw == 0) {
            ++zeroSeen;
            EXPECT_EQ(a->asUtf8(), "a");
        } else {
            EXPECT_EQ(a->asUtf8(), "c");
        }
        // The 30, 30 list sums to 60, so any draw above 60 chooses nothing.
        if (draw > 60) {
            ++highSeen;
            EXPECT_EQ(b, nullptr);
        } else {
            ASSERT_TRUE(b);
        }
    }
    EXPECT_GT(zeroSeen, 0);
    EXPECT_GE(highSeen, 5);
    // A null list gives null without drawing.
    EXPECT_EQ(ConfigManager::getRandomConfigName(nullptr), nullptr);
    LAutoReleasePool::instance()->performAutorelease();
}

TEST(ConfigServerSettingTest, OnlyHttpsOrLoopbackHttpAddressesAreUsed) {
    struct Case {
        const char* value;  // null: unset
        const char* server;
    };
    // Accepted: https with a host and an optional port, with the trailing slash dropped, and plain
    // http only for loopback hosts. Refused: an unset or empty value, other schemes, no scheme, an
    // empty host, user info, a query and spaces.
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"https://config.example.com", "https://config.example.com"},
        {"https://config.example.com:8443/", "https://config.example.com:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9", "http://localhost:9"},
        {"http://config.example.com", ""},
        {"ftp://config.example.com", ""},
        {"config.example.com", ""},
        {"https://", ""},
        {"https://user@evil.example", ""},
        {"https://a.example/?x=1", ""},
        {"https://a.example b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "<unset>");
        if (c.value) {
            setenv("LF_CONFIG_SERVER", c.value, 1);
        } else {
            unsetenv("LF_CONFIG_SERVER");
        }
        EXPECT_EQ(ConfigManager::configServer(), c.server);
        // The request URL is empty exactly when no server is accepted.
        EXPECT_EQ(ConfigManager::urlForDataVersion("config_freq").empty(), std::string(c.server).empty());
    }
    setenv("LF_CONFIG_SERVER", "https://config.example.com", 1);
    EXPECT_EQ(ConfigManager::urlForDataVersion("config_freq"),
              "https://config.example.com/configuration-feeder/config?app=wyv&dataVersion=config_freq");
    // A name from the list cannot add parameters or leave the query.
    EXPECT_EQ(ConfigManager::urlForDataVersion("a b&c=#/1.x~"),
              "https://config.example.com/configuration-feeder/config?app=wyv&dataVersion=a%20b%26c%3D%23%2F1.x~");
    // Unset again so later tests start with no server setting.
    unsetenv("LF_CONFIG_SERVER");
}

}  // namespace
