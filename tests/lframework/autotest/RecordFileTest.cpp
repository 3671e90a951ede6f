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

std::string dataDir() {
    const char* d = std::getenv("XDG_DATA_HOME");
    return d ? d : "/tmp";
}

void writeRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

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
    std::string source, error = "stale";
    ASSERT_TRUE(readRecordFile(path, &source, &error)) << error;
    EXPECT_TRUE(error.empty());
    std::string expected;
    ASSERT_TRUE(session().serialize(&expected));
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
    unplayable.append(Control::updateDelta(-1));
    std::string bad;
    ASSERT_TRUE(unplayable.serialize(&bad));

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
        std::string source = "stale", error;
        EXPECT_FALSE(readRecordFile(c.path, &source, &error));
        EXPECT_TRUE(source.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(readRecordFile(dir + "/cut.rec", nullptr, nullptr));
}
