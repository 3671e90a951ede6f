/*
 * Tests the JSON file helpers, each test in its own temporary folder. readJsonFile returns a
 * status that separates missing, too large, corrupt and ok, and it leaves its output null on any
 * failure. appendJsonLine adds one compact JSON object per line to an owner-only file.
 * writeJsonFile replaces the whole file, so a later read returns only the last object written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "helpers/servicefiles/ServiceFiles.h"
#include "support/TestDirs.h"

using LServices::ReadStatus;

namespace {

TEST(ServiceFiles, ReadTellsMissingTooLargeAndCorruptApart) {
    const std::string dir = lftest::makeTempDir("service-files");
    lftest::writeFile(dir + "/ok.json", "{\"a\": [1, 2]}");
    lftest::writeFile(dir + "/broken.json", "{\"a\": ");
    // This file is only 80 bytes, far under the 1024 limit, so the corrupt status it expects comes
    // from nesting depth, not from size.
    lftest::writeFile(dir + "/deep.json", std::string(40, '[') + std::string(40, ']'));
    lftest::writeFile(dir + "/empty.json", "");
    // The size is measured from what was written, so the limit cases trace exactly: a limit of
    // okSize reads ok and a limit of okSize - 1 gives tooLarge.
    const uint64_t okSize = lftest::readFile(dir + "/ok.json").size();
    struct Case {
        const char* name;
        std::string path;
        uint64_t maxBytes;
        ReadStatus expected;
    } cases[] = {
        {"a file within the limit", dir + "/ok.json", 1024, ReadStatus::ok},
        {"a file exactly at the limit", dir + "/ok.json", okSize, ReadStatus::ok},
        {"a file one byte over the limit", dir + "/ok.json", okSize - 1, ReadStatus::tooLarge},
        {"no file", dir + "/missing.json", 1024, ReadStatus::missing},
        {"a file in a missing folder", dir + "/no/such.json", 1024, ReadStatus::missing},
        {"a folder", dir, 1024, ReadStatus::corrupt},
        {"cut-off JSON", dir + "/broken.json", 1024, ReadStatus::corrupt},
        {"nesting over the limit", dir + "/deep.json", 1024, ReadStatus::corrupt},
        {"an empty file", dir + "/empty.json", 1024, ReadStatus::corrupt},
    };
    for (const Case& c : cases) {
        // out is seeded with a string, so a null result after a failure shows that the reader
        // resets it.
        nlohmann::json out = "left over";
        EXPECT_EQ(LServices::readJsonFile(c.path, c.maxBytes, out), c.expected) << c.name;
        if (c.expected == ReadStatus::ok) {
            EXPECT_EQ(out, nlohmann::json::parse("{\"a\": [1, 2]}")) << c.name;
        } else {
            EXPECT_TRUE(out.is_null()) << c.name;
        }
    }
}

TEST(ServiceFiles, AppendedLinesAccumulateInAPrivateFile) {
    const std::string dir = lftest::makeTempDir("service-lines");
    const std::string path = dir + "/events.jsonl";
    ASSERT_TRUE(LServices::appendJsonLine(path, {{"n", 1}}));
    ASSERT_TRUE(LServices::appendJsonLine(path, {{"text", "two\nlines"}}));
    // The embedded newline is written escaped, which keeps each record on one line, and objects
    // are written without spaces.
    EXPECT_EQ(lftest::readFile(path), "{\"n\":1}\n{\"text\":\"two\\nlines\"}\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the permission bits are compared, and 0600 means read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_FALSE(LServices::appendJsonLine(dir + "/no/such/folder/events.jsonl", {{"n", 1}}));
    EXPECT_FALSE(LServices::appendJsonLine(dir, {{"n", 1}}));  // a folder
}

TEST(ServiceFiles, WrittenFileReadsBackAndReplacesTheOldOne) {
    const std::string dir = lftest::makeTempDir("service-write");
    const std::string path = dir + "/state.json";
    ASSERT_TRUE(LServices::writeJsonFile(path, {{"v", 1}}));
    // The second object fully replaces the first, which the exact equality on the read below
    // confirms.
    ASSERT_TRUE(LServices::writeJsonFile(path, {{"v", 2}, {"w", "x"}}));
    nlohmann::json out;
    ASSERT_EQ(LServices::readJsonFile(path, 1024, out), ReadStatus::ok);
    EXPECT_EQ(out, (nlohmann::json{{"v", 2}, {"w", "x"}}));
    EXPECT_FALSE(LServices::writeJsonFile(dir + "/no/such/folder/state.json", {{"v", 1}}));
}

}  // namespace
