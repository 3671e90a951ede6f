/*
 * Checks the analytics layer from three sides: the AnalyticsEvents front end that writes two
 * JSON-lines files under the data path, the Logger that passes events to registered consumers, and
 * the size cap on the JSON-lines clients. The fixture reads those files back, one parsed record
 * per line, and removes the varying top-level "time" field so that whole records can be compared
 * with ==. It also filters records by "op". Fake clients installed through resetForTesting capture
 * the key and token that setup hands over. The first test expects a fresh fixture to have no setup
 * done and neither file present.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "lframework/helpers/ServicesTestSupport.h"
#include "analytics/AnalyticsEvents.h"
#include "analytics/AnalyticsLogger.h"
#include "analytics/linux/JsonLinesAnalytics.h"
#include "ios/LNumber.h"
#include "native/Device.h"
#include "native/Paths.h"
#include "support/TestDirs.h"

using nlohmann::json;

namespace {

class AnalyticsTest : public servicestest::ServicesFixture {
protected:
    // Parses every line of the named data file as JSON, and EXPECT_FALSE reports any line that
    // fails to parse together with its text. Only the top-level "time" is erased, so fields nested
    // under "params" or "properties" are kept.
    static std::vector<json> records(const std::string& file) {
        std::vector<json> out;
        for (const std::string& l : lines(LNative::Paths::dataPath(file))) {
            json j = json::parse(l, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << l;
            // Timestamps differ from run to run, so dropping them lets each record be matched
            // against a literal.
            j.erase("time");
            out.push_back(j);
        }
        return out;
    }
    // A record with no "op" reads as the empty string, so it never matches a non-empty op.
    static std::vector<json> withOp(const std::vector<json>& all, const std::string& op) {
        std::vector<json> out;
        for (const json& j : all)
            if (j.value("op", "") == op) out.push_back(j);
        return out;
    }
    // Builds a new three-entry dictionary on each call: an int, a double and a string. Its "time"
    // key sits inside "params" in the written records, so records() leaves it alone and
    // expectations still carry time 2.5.
    static LDictionary* sampleParams() {
        LDictionary* d = LDictionary::dictionary();
        d->setObjectforKey(LNumber::numberWithInt(3), S("box"));
        d->setObjectforKey(LNumber::numberWithDouble(2.5), S("time"));
        d->setObjectforKey(S("menu"), S("from"));
        return d;
    }
};

// Even with both flag bits set (3), logging before setup must not create either file.
TEST_F(AnalyticsTest, EventsBeforeSetupAreDropped) {
    AnalyticsEvents::logEventWithParams(S("EARLY"), sampleParams(), 3);
    EXPECT_FALSE(AnalyticsEvents::settedUp);
    EXPECT_FALSE(std::filesystem::exists(LNative::Paths::dataPath("analytics_usage.jsonl")));
    EXPECT_FALSE(std::filesystem::exists(LNative::Paths::dataPath("analytics_events.jsonl")));
}

TEST_F(AnalyticsTest, SetupStartsBothClientsAndFlagsSelectThem) {
    AnalyticsEvents::setup();
    ASSERT_TRUE(AnalyticsEvents::settedUp);
    std::string version = Device::getAppVersion()->asUtf8();
    // Setup must write exactly two usage records (version, then session) and two event records
    // (start, then super properties). The index-based checks below fail if setup writes anything
    // more.
    std::vector<json> usage = records("analytics_usage.jsonl");
    ASSERT_EQ(usage.size(), 2u);
    EXPECT_EQ(usage[0], (json{{"op", "version"}, {"version", version}}));
    EXPECT_EQ(usage[1], (json{{"op", "session"}}));
    std::vector<json> events = records("analytics_events.jsonl");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (json{{"op", "start"}}));
    EXPECT_EQ(events[1], (json{{"op", "super"}, {"properties", {{"app", "Nibblo"}, {"version", version}}}}));

    const json params = {{"box", 3}, {"time", 2.5}, {"from", "menu"}};
    // The cases treat flags as a bit set: bit 1 selects the usage file and bit 2 the event file.
    // So 0 selects neither and 3 selects both; flags 2, for example, must add a track record named
    // EV_2 and leave the usage file's last event unchanged.
    const struct {
        int flags;
        bool usage, events;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        std::string name = "EV_" + std::to_string(c.flags);
        AnalyticsEvents::logEventWithParams(S(name), sampleParams(), c.flags);
        std::vector<json> u = withOp(records("analytics_usage.jsonl"), "event");
        std::vector<json> e = withOp(records("analytics_events.jsonl"), "track");
        // Only the newest matching record is checked, and its name must be this iteration's. A
        // leftover record therefore does not count, for example EV_1 still being the last usage
        // event during the flags-2 case.
        bool inUsage = !u.empty() && u.back()["name"] == name;
        bool inEvents = !e.empty() && e.back()["event"] == name;
        EXPECT_EQ(inUsage, c.usage) << c.flags;
        EXPECT_EQ(inEvents, c.events) << c.flags;
        if (inUsage) {
            EXPECT_EQ(u.back()["params"], params);
        }
        if (inEvents) {
            // The event file merges the super properties registered at setup into each tracked
            // event, so the expected properties are the params plus app and version.
            json expected = params;
            expected["app"] = "Nibblo";
            expected["version"] = version;
            EXPECT_EQ(e.back()["properties"], expected);
        }
    }
    // Null parameters are an empty set.
    AnalyticsEvents::logEventWithParams(S("BARE"), nullptr, 1);
    EXPECT_EQ(withOp(records("analytics_usage.jsonl"), "event").back()["params"], json::object());
}

// Records what the clients are given, the secrets included.
class FakeUsage : public LServices::UsageAnalyticsClient {
public:
    void setAppVersion(const std::string&) override {}
    void startSession(const std::string& k) override { key = k; }
    void logEvent(const std::string&, const nlohmann::json&) override {}
    // Holds the last key passed to startSession and stays empty until setup runs.
    std::string key;
};
class FakeEvents : public LServices::EventAnalyticsClient {
public:
    void startWithToken(const std::string& t) override { token = t; }
    void registerSuperProperties(const nlohmann::json&) override {}
    void track(const std::string&, const nlohmann::json&) override {}
    // Holds the last token passed to startWithToken.
    std::string token;
};

// Setup takes its values in this order: built-in values, then analytics.json in the data path,
// then LF_USAGE_ANALYTICS_KEY over the file. The variable affects the usage key only; the token
// keeps the file's value in both loop passes.
TEST_F(AnalyticsTest, KeysComeFromSettingsAndAreNeverWritten) {
    // Built-in values.
    {
        auto u = std::make_unique<FakeUsage>();
        auto e = std::make_unique<FakeEvents>();
        // The raw pointers are taken before ownership moves into resetForTesting, so the fakes can
        // still be inspected after setup.
        FakeUsage* ru = u.get();
        FakeEvents* re = e.get();
        AnalyticsEvents::resetForTesting(std::move(u), std::move(e));
        AnalyticsEvents::setup();
        EXPECT_EQ(ru->key, "NIBBLO2026USAGEKEY00");
        EXPECT_EQ(re->token, "5f1c0e8a3b7d49c2a6e4f0b18d2c7a93");
    }
    // The settings file, then the environment over it.
    lftest::writeFile(LNative::Paths::dataPath("analytics.json"),
                      R"({"usage_analytics_key":"FILEKEY0000000000000","event_analytics_token":"00112233445566778899aabbccddeeff"})");
    // The environment pass runs second, so the first pass sees the file alone; the variable is
    // cleared only after the loop.
    for (bool env : {false, true}) {
        if (env) setenv("LF_USAGE_ANALYTICS_KEY", "ENVKEY00000000000000", 1);
        auto u = std::make_unique<FakeUsage>();
        FakeUsage* ru = u.get();
        auto e = std::make_unique<FakeEvents>();
        FakeEvents* re = e.get();
        AnalyticsEvents::resetForTesting(std::move(u), std::move(e));
        AnalyticsEvents::setup();
        EXPECT_EQ(ru->key, env ? "ENVKEY00000000000000" : "FILEKEY0000000000000");
        EXPECT_EQ(re->token, "00112233445566778899aabbccddeeff");
    }
    // The file-writing clients never put the secrets in their files.
    unsetenv("LF_USAGE_ANALYTICS_KEY");
    // Null clients bring back the clients that write the two files read below, and unsetenv
    // beforehand means the file key is the one in use.
    AnalyticsEvents::resetForTesting(nullptr, nullptr);
    AnalyticsEvents::setup();
    AnalyticsEvents::logEventWithParams(S("E"), sampleParams(), 3);
    for (const char* f : {"analytics_usage.jsonl", "analytics_events.jsonl"}) {
        std::string text = lftest::readFile(LNative::Paths::dataPath(f));
        EXPECT_FALSE(text.empty()) << f;
        // Searching for the file key's prefix and the whole token shows that neither value reached
        // either file.
        EXPECT_EQ(text.find("FILEKEY"), std::string::npos) << f;
        EXPECT_EQ(text.find("00112233445566778899aabbccddeeff"), std::string::npos) << f;
    }
}

// Appends "tag:name" to a vector shared by several consumers, so one vector shows the delivery
// order across all of them. Each consumer also keeps its own names, types and params. The order_
// pointer is borrowed, so that vector must outlive the consumer.
class RecordingConsumer : public LF::Analytics::Consumer {
public:
    explicit RecordingConsumer(std::vector<std::string>* order, std::string tag) : order_(order), tag_(tag) {}
    void processEvent(const LF::Analytics::Event& e) override {
        order_->push_back(tag_ + ":" + e.name);
        names.push_back(e.name);
        types.push_back(e.type);
        // A null params pointer is stored as JSON null, which keeps "no parameters" distinct from
        // an empty object.
        params.push_back(e.params ? e.params->getNSDictionary() : json());
    }
    std::vector<std::string> names;
    std::vector<int> types;
    std::vector<json> params;

private:
    std::vector<std::string>* order_;
    std::string tag_;
};

// Each logEvent reaches every consumer in registration order before the call returns, giving a:X,
// b:X, a:Y, b:Y.
TEST_F(AnalyticsTest, LoggerDeliversCopiesToEveryConsumerInOrder) {
    auto& logger = LF::Analytics::Logger::instance();
    // Nobody listening: the event is dropped, nothing queued.
    logger.logEvent("LOST_EARLY", sampleParams(), 0);
    EXPECT_TRUE(logger.pendingEvents().empty());

    std::vector<std::string> order;
    auto first = std::make_shared<RecordingConsumer>(&order, "a");
    auto second = std::make_shared<RecordingConsumer>(&order, "b");
    logger.registerConsumer(first);
    logger.registerConsumer(second);

    LDictionary* params = sampleParams();
    logger.logEvent("LEVEL_LOST", params, 0);
    logger.logEvent("BARE", nullptr, 7);
    EXPECT_EQ(order, (std::vector<std::string>{"a:LEVEL_LOST", "b:LEVEL_LOST", "a:BARE", "b:BARE"}));
    EXPECT_EQ(second->types, (std::vector<int>{0, 7}));
    EXPECT_EQ(first->params[0], (json{{"box", 3}, {"time", 2.5}, {"from", "menu"}}));
    EXPECT_TRUE(first->params[1].is_null());  // no parameters at all
}

// Providers are consulted only once global parameters are set. Their keys then override the
// event's own, so "menu" becomes "from-provider", and a provider that returns null adds nothing.
TEST_F(AnalyticsTest, LoggerAddsGlobalAndProvidedDataAndCanQueue) {
    auto& logger = LF::Analytics::Logger::instance();
    std::vector<std::string> order;
    auto consumer = std::make_shared<RecordingConsumer>(&order, "c");
    logger.registerConsumer(consumer);
    logger.addDataProvider([] {
        LDictionary* d = LDictionary::dictionary();
        d->setObjectforKey(S("p1"), S("provider"));
        d->setObjectforKey(S("from-provider"), S("from"));
        return d;
    });
    logger.addDataProvider([]() -> LDictionary* { return nullptr; });

    // Without global parameters the providers are not asked.
    logger.logEvent("PLAIN", sampleParams(), 0);
    EXPECT_EQ(consumer->params.back(), (json{{"box", 3}, {"time", 2.5}, {"from", "menu"}}));

    LDictionary* global = LDictionary::dictionary();
    global->setObjectforKey(S("g"), S("global"));
    logger.setGlobalParameters(global);
    logger.logEvent("RICH", sampleParams(), 0);
    EXPECT_EQ(consumer->params.back(),
              (json{{"box", 3}, {"time", 2.5}, {"from", "from-provider"}, {"global", "g"}, {"provider", "p1"}}));
    logger.logEvent("NO_PARAMS", nullptr, 0);
    // With null event params the merged set still holds the global and provider keys, whereas
    // without global parameters a null stays null.
    EXPECT_EQ(consumer->params.back(), (json{{"from", "from-provider"}, {"global", "g"}, {"provider", "p1"}}));

    // With direct delivery off, an event waits in pendingEvents instead of reaching the consumer;
    // seen holds the count taken before the call, to show that nothing new arrived.
    logger.setDirectDelivery(false);
    size_t seen = consumer->names.size();
    logger.logEvent("LATER", nullptr, 0);
    EXPECT_EQ(consumer->names.size(), seen);
    ASSERT_EQ(logger.pendingEvents().size(), 1u);
    EXPECT_EQ(logger.pendingEvents().front().name, "LATER");
}

}  // namespace

namespace {

// Writes about three caps' worth through each client. Since only the live file and ".1" may
// remain, each at most kMaxLogBytes, older lines must have been discarded. Lines must also never
// be split, and the last line must be the newest.
TEST(AnalyticsLogCap, BothLogsStayWithinTwiceTheCapAndKeepTheNewestLines) {
    const std::string dir = lftest::makeTempDir("analytics-cap");
    LServices::JsonLinesEventClient events(dir + "/events.jsonl");
    LServices::JsonLinesUsageClient usage(dir + "/usage.jsonl");
    events.startWithToken("token");
    usage.startSession("key");
    const std::string filler(1000, 'x');
    // About three caps' worth of events through each client.
    const int count = int(3 * LServices::kMaxLogBytes / 1000);
    for (int i = 0; i < count; ++i) {
        events.track("GAME_LEVEL_COMPLETED", {{"n", i}, {"filler", filler}});
        usage.logEvent("GAME_LEVEL_COMPLETED", {{"n", i}, {"filler", filler}});
    }
    for (const std::string& log : {dir + "/events.jsonl", dir + "/usage.jsonl"}) {
        SCOPED_TRACE(log);
        ASSERT_TRUE(std::filesystem::exists(log + ".1"));
        EXPECT_LE(std::filesystem::file_size(log), LServices::kMaxLogBytes);
        EXPECT_LE(std::filesystem::file_size(log + ".1"), LServices::kMaxLogBytes);
        EXPECT_FALSE(std::filesystem::exists(log + ".2"));
        // Whole lines on both sides of the cut; the newest line is the last.
        for (const std::string& file : {log + ".1", log}) {
            const std::string text = lftest::readFile(file);
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '\n');
            EXPECT_FALSE(json::parse(text.substr(0, text.find('\n')), nullptr, false).is_discarded());
        }
        const std::string text = lftest::readFile(log);
        // Starts the search at size - 2 to skip the final newline. If the file held a single line,
        // rfind returns npos and the + 1 wraps it to 0, the start of the file.
        const size_t lastStart = text.rfind('\n', text.size() - 2) + 1;
        json last = json::parse(text.substr(lastStart), nullptr, false);
        ASSERT_FALSE(last.is_discarded());
        // Event-client lines keep their fields under "properties" and usage-client lines under
        // "params", so one check covers both files.
        const json& fields = last.contains("properties") ? last["properties"] : last["params"];
        EXPECT_EQ(fields.value("n", -1), count - 1);
    }
}

}  // namespace
