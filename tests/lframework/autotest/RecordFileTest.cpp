// Record files: written atomically, read back to the same record, and
// refused with a reason when missing, too large, damaged or unplayable.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "autotest/RecordFile.h"
#include "autotest/TestManager.h"

using namespace LF::Autotest;

namespace {

// Returns XDG_DATA_HOME if it is set, else /tmp; every file these tests write or read lives there.
std::string dataDir() {
    const char* d = std::getenv("XDG_DATA_HOME");
    return d ? d : "/tmp";
}

// Writes the bytes exactly and truncates any earlier file, so damaged or empty files can be
// planted without going through writeRecordFile.
void writeRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Three controls (a launch, an event and a positive step) that form a record able to be written,
// read back and played.
Record session() {
    Record r;
    r.append(Control::launchingFinished(640, 960));
    r.append(Event("LAUNCHED", false));
    r.append(Control::updateDelta(0.25f));
    return r;
}

}  // namespace

TEST(AutotestRecordFile, WrittenRecordReadsBackForPlay) {
    const std::string path = dataDir() + "/session.rec";
    ASSERT_TRUE(writeRecordFile(session(), path));
    // error starts non-empty so that the check below shows a successful read clears it.
    std::string source, error = "stale";
    ASSERT_TRUE(readRecordFile(path, &source, &error)) << error;
    EXPECT_TRUE(error.empty());
    std::string expected;
    ASSERT_TRUE(session().serialize(&expected));
    // The file's contents must match a fresh serialisation byte for byte.
    EXPECT_EQ(source, expected);

    TestManager manager(TestManager::MODE_PLAY, source);
    EXPECT_TRUE(manager.player().isPlayable());
    EXPECT_EQ(manager.player().record().size(), 3);
}

TEST(AutotestRecordFile, BadFilesAreRefusedWithAReason) {
    const std::string dir = dataDir();
    std::string good;
    ASSERT_TRUE(session().serialize(&good));
    Record unplayable;
    // A negative step serialises without trouble but must be refused on read, which tells the
    // playability check apart from the parse check.
    unplayable.append(Control::updateDelta(-1));
    std::string bad;
    ASSERT_TRUE(unplayable.serialize(&bad));

    // Dropping the last three bytes leaves a record that fails to parse.
    writeRaw(dir + "/cut.rec", good.substr(0, good.size() - 3));
    writeRaw(dir + "/unplayable.rec", bad);
    // One byte over the limit, without writing it all (a sparse file).
    writeRaw(dir + "/huge.rec", "");
    ASSERT_EQ(truncate((dir + "/huge.rec").c_str(), static_cast<off_t>(Record::kMaxRecordBytes) + 1), 0);

    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir + "/missing.rec", "cannot read"},
        {dir, "cannot read"},  // a folder
        {dir + "/huge.rec", "cannot read"},
        {dir + "/cut.rec", "does not parse"},
        {dir + "/unplayable.rec", "non-negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // source starts as "stale" to show that a failed read empties it instead of leaving old
        // text behind.
        std::string source = "stale", error;
        EXPECT_FALSE(readRecordFile(c.path, &source, &error));
        EXPECT_TRUE(source.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Null output pointers are accepted, and the read still fails.
    EXPECT_FALSE(readRecordFile(dir + "/cut.rec", nullptr, nullptr));
}

// ---- the text form ----

#include "autotest/RecordText.h"

// Three equal 1/60 steps fold into one "x3" line, while the zero step stays on its own line. The
// text parsed back after a comment line and a blank line must serialise to the same bytes.
TEST(AutotestRecordText, EveryControlKindRoundTripsAndEqualStepsFold) {
    Record r;
    r.append(Control::launchingFinished(640, 960));
    r.append(Control::screenSizeChanged(1536, 2304));
    for (int i = 0; i < 3; ++i) r.append(Control::updateDelta(1.0f / 60.0f));
    r.append(Control::updateDelta(0.0f));
    for (auto phase : {Proto::Touch::BEGAN, Proto::Touch::MOVED, Proto::Touch::ENDED, Proto::Touch::CANCELLED})
        r.append(Control::touch(phase, 1, 0.1f, 959.75f));
    r.append(Control::accelerometer(-0.5f, 1e-7f, 3.0f));
    r.append(Control::hardwareButton());
    r.append(Event("LEVEL_LOST", false));
    r.append(Event("SCREEN_1", true));

    const Proto::Record& m = r.message();
    std::string text = recordToText(m);
    // The float nearest 1/60 prints as 0.0166666675: nine significant digits, which is enough to
    // read back the same float.
    EXPECT_NE(text.find("step 0.0166666675 x3\nstep 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("event LEVEL_LOST 0\n"), std::string::npos) << text;

    Proto::Record back;
    std::string error;
    ASSERT_TRUE(recordFromText("# a session\n\n" + text, &back, &error)) << error;
    std::string want, got;
    ASSERT_TRUE(m.SerializeToString(&want));
    ASSERT_TRUE(back.SerializeToString(&got));
    EXPECT_EQ(got, want);
}

TEST(AutotestRecordText, MalformedLinesAreRefusedWithTheirNumber) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"launch 640\n", "line 1: expected \"launch WIDTH HEIGHT\""},
        {"size 0 960\n", "line 1: expected \"size WIDTH HEIGHT\""},
        {"step 0.1\nstep -1\n", "line 2: expected \"step SECONDS"},
        {"step 0.1 x0\n", "line 1: the repeat count"},
        {"step 0.1 x99999999\n", "line 1: the repeat count"},
        {"step nan\n", "line 1: expected \"step SECONDS"},
        {"touch began 0 1\n", "line 1: expected \"touch PHASE ID X Y\""},
        {"touch tapped 0 1 2\n", "line 1: unknown touch phase"},
        {"touch began -1 1 2\n", "line 1: expected \"touch PHASE ID X Y\""},
        {"back 1\n", "line 1: \"back\" takes nothing"},
        {"event LEVEL_LOST yes\n", "line 1: expected \"event NAME 0|1\""},
        {"\n\nwave\n", "line 3: unknown control \"wave\""},
    };
    for (const auto& c : cases) {
        Proto::Record r;
        std::string error;
        EXPECT_FALSE(recordFromText(c.text, &r, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << " gave: " << error;
        // A refused text leaves the record with no controls.
        EXPECT_EQ(r.controls_size(), 0);
    }
}

TEST(AutotestRecordText, TextFileReadsIntoAPlayableSource) {
    const std::string path = dataDir() + "/session.txt";
    Record r = session();
    ASSERT_TRUE(writeRecordTextFile(r.message(), path));
    std::string source, error;
    ASSERT_TRUE(readRecordTextFile(path, &source, &error)) << error;
    // The bytes read from the text file must load into a Record that the Player accepts as
    // playable.
    Player player(std::make_unique<Record>(source));
    EXPECT_TRUE(player.isPlayable());
    EXPECT_EQ(player.record().size(), 3);
    // A missing text file fails and clears source.
    EXPECT_FALSE(readRecordTextFile(dataDir() + "/missing.txt", &source, &error));
    EXPECT_TRUE(source.empty());
}
