/*
 * Tests FileManager on a fresh temporary folder per test: byte round trips, failures reported as
 * results, prefix and suffix listings, recursive removal and folder creation. A write goes to a
 * hidden temporary file beside the target and is then renamed over it. Two tests fork children and
 * kill them mid-write to show that the target always holds one whole version. The rename hook lets
 * a child stop exactly between the finished temporary file and the rename; TearDown clears the
 * hook and drains the autorelease pool.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ios/LData.h"
#include "ios/LString.h"
#include "native/FileManager.h"
#include "support/TestDirs.h"

using LNative::FileManager;

namespace {

LString* S(const std::string& s) { return LString::createWithUtf8(s.c_str(), int(s.size())); }

// Copies the names in the array's own order, so the comparisons also check the order getFiles
// returns.
std::vector<std::string> names(LArray<LString>* a) {
    std::vector<std::string> out;
    for (int i = 0; i < a->count(); ++i) out.push_back(a->objectAtIndex(i)->asUtf8());
    return out;
}

class FileManagerTest : public ::testing::Test {
protected:
    std::string dir_;
    // Each test gets its own folder, so listings see only the files that test made.
    void SetUp() override { dir_ = lftest::makeTempDir("files"); }
    void TearDown() override {
        // Clears any rename hook so that it cannot reach a later test.
        FileManager::setBeforeRenameHookForTesting(nullptr);
        LAutoReleasePool::instance()->performAutorelease();
    }
};

TEST_F(FileManagerTest, WriteThenReadRoundTripsBytes) {
    // The bytes include a zero, a 0xff and a newline, to check that nothing is cut or translated.
    std::string bytes("a\0b\xff\n", 5);
    LData* d = LData::dataWithBytes(bytes.data(), int(bytes.size()));
    const std::string path = dir_ + "/blob.bin";
    EXPECT_FALSE(FileManager::isFileExists(S(path)));
    EXPECT_TRUE(FileManager::write(d, S(path), true));
    EXPECT_TRUE(FileManager::isFileExists(S(path)));
    EXPECT_EQ(lftest::readFile(path), bytes);

    LData* back = LData::allocAndAutorelease();
    FileManager::read(back, S(path));
    ASSERT_EQ(back->length(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->bytes()), 5), bytes);

    // Overwriting replaces the whole content, and no temporary file stays.
    LData* shorter = LData::dataWithBytes("xy", 2);
    // Overwriting with shorter content must not leave the old tail behind.
    EXPECT_TRUE(FileManager::write(shorter, S(path), true));
    EXPECT_EQ(lftest::readFile(path), "xy");
    // Only the target is left, so each write's temporary file has been renamed away.
    EXPECT_EQ(FileManager::listFiles(dir_, "", ""), (std::vector<std::string>{"blob.bin"}));
}

TEST_F(FileManagerTest, WriteWithoutBackupMarksTheFileAndReportsBoth) {
    LData* d = LData::dataWithBytes("data", 4);
    const std::string path = dir_ + "/nobackup.bin";
    EXPECT_TRUE(FileManager::write(d, S(path), false));
    EXPECT_EQ(lftest::readFile(path), "data");
    // The attribute can be set on a written file, and the call reports false for a path that does
    // not exist.
    EXPECT_TRUE(FileManager::addSkipBackupAttribute(S(path)));
    EXPECT_FALSE(FileManager::addSkipBackupAttribute(S(dir_ + "/missing")));
}

TEST_F(FileManagerTest, FailedReadsAndWritesAreResults) {
    LData* d = LData::dataWithBytes("data", 4);
    // Into a folder that does not exist, over a folder, with no path or data.
    EXPECT_FALSE(FileManager::write(d, S(dir_ + "/no/such/folder/f"), true));
    // Naming the folder itself as the target must fail rather than replace the folder.
    EXPECT_FALSE(FileManager::write(d, S(dir_), true));
    EXPECT_FALSE(FileManager::write(nullptr, S(dir_ + "/y"), true));
    EXPECT_FALSE(FileManager::write(d, nullptr, true));
    // The write with null data must not have created the file.
    EXPECT_FALSE(FileManager::isFileExists(S(dir_ + "/y")));

    // A read that fails leaves the buffer empty, whatever it held before.
    struct {
        const char* what;
        std::string path;
    } reads[] = {{"missing", dir_ + "/missing"}, {"folder", dir_}, {"empty path", ""}};
    for (auto& r : reads) {
        // The buffer starts with three bytes, so a length of 0 shows that the failed read cleared
        // it.
        LData* out = LData::dataWithBytes("old", 3);
        FileManager::read(out, S(r.path));
        EXPECT_EQ(out->length(), 0) << r.what;
    }
    std::vector<uint8_t> big;
    lftest::writeFile(dir_ + "/ten", "0123456789");
    // The bound is a maximum size: the 10-byte file fails with a bound of 9 and leaves the vector
    // empty, and it passes with exactly 10.
    EXPECT_FALSE(FileManager::readBytes(dir_ + "/ten", big, 9)) << "size bound";
    EXPECT_TRUE(big.empty());
    EXPECT_TRUE(FileManager::readBytes(dir_ + "/ten", big, 10));
    EXPECT_EQ(big.size(), 10u);
}

TEST_F(FileManagerTest, ModeOfAnExistingFileIsKept) {
    const std::string path = dir_ + "/mode";
    ASSERT_TRUE(FileManager::writeBytes(path, "a", 1));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // A new file gets mode 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // Rewriting an existing file keeps its 0600 mode, even though the write goes through a new
    // temporary file.
    ASSERT_TRUE(FileManager::writeBytes(path, "b", 1));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileManagerTest, GetFilesFiltersByPrefixAndSuffix) {
    // The names test the edges: the bare prefix with nothing after it, the prefix not at the
    // start, a near miss, and a folder that also matches.
    for (const char* n : {"bannerimage_1.png", "bannerimage_2.jpg", "banners_list", "config_v3_a.xml",
                          "xbannerimage_3.png", "bannerimage_"})
        lftest::writeFile(dir_ + "/" + n, "x");
    std::filesystem::create_directories(dir_ + "/bannerimage_dir");
    struct Case {
        const char* prefix;
        const char* suffix;
        std::vector<std::string> want;
    } cases[] = {
        {"bannerimage_", "", {"bannerimage_", "bannerimage_1.png", "bannerimage_2.jpg", "bannerimage_dir"}},
        {"bannerimage_", ".png", {"bannerimage_1.png"}},
        {"", ".png", {"bannerimage_1.png", "xbannerimage_3.png"}},
        {"", "", {"bannerimage_", "bannerimage_1.png", "bannerimage_2.jpg", "bannerimage_dir", "banners_list",
                  "config_v3_a.xml", "xbannerimage_3.png"}},
        {"nothing", "", {}},
        {"bannerimage_1.png.longer", "", {}},
    };
    // Folders are listed like files, results come sorted by name, and a prefix longer than any
    // name matches nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(names(FileManager::getFiles(S(dir_), S(c.prefix), S(c.suffix))), c.want)
            << "prefix '" << c.prefix << "' suffix '" << c.suffix << "'";
    }
    // A null prefix acts like an empty one.
    EXPECT_EQ(names(FileManager::getFiles(S(dir_), nullptr, S(".xml"))), (std::vector<std::string>{"config_v3_a.xml"}));
    // A missing folder and a null folder both give an empty array rather than a failure.
    EXPECT_EQ(FileManager::getFiles(S(dir_ + "/missing"), S(""), S(""))->count(), 0);
    EXPECT_EQ(FileManager::getFiles(nullptr, S(""), S(""))->count(), 0);
}

TEST_F(FileManagerTest, RemoveDeletesFilesAndFoldersAndIgnoresErrors) {
    lftest::writeFile(dir_ + "/f", "x");
    std::filesystem::create_directories(dir_ + "/d/e");
    lftest::writeFile(dir_ + "/d/e/g", "x");
    // A link into the folder is removed without touching its target.
    lftest::writeFile(dir_ + "/target", "keep");
    // The link points at a file outside the removed folders, so removing the link must leave the
    // target and its content alone.
    ASSERT_EQ(symlink((dir_ + "/target").c_str(), (dir_ + "/link").c_str()), 0);
    FileManager::remove(S(dir_ + "/f"));
    // Removing a folder deletes everything inside it as well.
    FileManager::remove(S(dir_ + "/d"));
    FileManager::remove(S(dir_ + "/link"));
    // A missing path and a null path are both ignored without an error.
    FileManager::remove(S(dir_ + "/missing"));
    FileManager::remove(static_cast<LString*>(nullptr));
    EXPECT_EQ(FileManager::listFiles(dir_, "", ""), (std::vector<std::string>{"target"}));
    EXPECT_EQ(lftest::readFile(dir_ + "/target"), "keep");
}

// A child process writes a large file through the normal write path and is
// killed after the bytes are in the temporary file and before the rename.
// The previous file must be intact, and the next write must work.
TEST_F(FileManagerTest, WriteKilledBeforeRenameLeavesThePreviousFile) {
    const std::string path = dir_ + "/state.bin";
    // The previous content is 100000 bytes, so any partial write would change its size.
    const std::string before(100000, 'o');
    ASSERT_TRUE(FileManager::writeBytes(path, before.data(), before.size()));

    // The pipe tells the parent when the child has reached the hook, so the kill lands at exactly
    // that point.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // In the child, the hook writes one byte to the pipe and then sleeps for good, holding the
        // write between the temporary file and the rename.
        FileManager::setBeforeRenameHookForTesting([&](const std::string&) {
            char c = 'r';
            (void)!::write(ready[1], &c, 1);
            for (;;) pause();
        });
        // 8 << 20 is 8388608 bytes, far more than the previous file, so the two versions are easy
        // to tell apart.
        std::string large(8 << 20, 'n');
        FileManager::writeBytes(path, large.data(), large.size());
        _exit(3);  // not reached
    }
    // The parent closes its write end, so if the child dies before writing, the read below returns
    // 0 instead of blocking forever.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "child never reached the rename";
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have died by the signal, not by exiting.
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(lftest::readFile(path), before);
    // The killed write left its (complete) temporary file, hidden from
    // prefix searches on the target's name.
    std::vector<std::string> left = FileManager::listFiles(dir_, ".state.bin.tmp-", "");
    ASSERT_EQ(left.size(), 1u);
    // The temporary file holds all 8 << 20 bytes, so the only step the killed write missed was the
    // rename.
    EXPECT_EQ(std::filesystem::file_size(dir_ + "/" + left[0]), size_t(8 << 20));
    // A search with the prefix "state" finds only the target, because temporary names start with a
    // dot.
    EXPECT_TRUE(FileManager::listFiles(dir_, "state", "").size() == 1);

    // A later write still works with the leftover temporary file in the folder.
    ASSERT_TRUE(FileManager::writeBytes(path, "after", 5));
    EXPECT_EQ(lftest::readFile(path), "after");
}

// Kills a child that keeps rewriting a file at random moments: every time,
// the file holds one complete version, never a mix or a truncated one.
TEST_F(FileManagerTest, WriteKilledAtRandomMomentsNeverLeavesAMix) {
    const std::string path = dir_ + "/rewrite.bin";
    const size_t size = 1 << 20;
    const std::string first(size, 'A');
    ASSERT_TRUE(FileManager::writeBytes(path, first.data(), first.size()));
    // The fixed seed gives the same kill delays, 0 to 20000 microseconds, on every run.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delay(0, 20000);
    for (int round = 0; round < 15; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                // Each version is one letter repeated, cycling through 20 letters from 'B', so a
                // mix of two versions shows as more than one letter.
                std::string next(size, char('B' + (i % 20)));
                FileManager::writeBytes(path, next.data(), next.size());
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        std::string now = lftest::readFile(path);
        // Full size and a single letter together mean one complete version, whether it is the
        // first one or one the child wrote.
        ASSERT_EQ(now.size(), size) << "round " << round;
        ASSERT_EQ(now.find_first_not_of(now[0]), std::string::npos) << "mixed content in round " << round;
    }
    // Clean the temporaries the killed writers left.
    for (const std::string& n : FileManager::listFiles(dir_, ".rewrite.bin.tmp-", ""))
        FileManager::remove(dir_ + "/" + n);
}

TEST_F(FileManagerTest, MakeFoldersCreatesPrivateParents) {
    const std::string deep = dir_ + "/a/b/c";
    // Creates all three missing levels in one call.
    EXPECT_TRUE(FileManager::makeFolders(deep, 0700));
    struct stat st;
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(FileManager::makeFolders(deep, 0700)) << "existing folder";
    lftest::writeFile(dir_ + "/plain", "x");
    EXPECT_FALSE(FileManager::makeFolders(dir_ + "/plain", 0700)) << "a file is not a folder";
}

}  // namespace
