// The sndc command as the build runs it: exit status, the message naming the
// faulty line, and no output file (not even a partial one) after a failure.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "media/CafFile.h"
#include "support/TestDirs.h"

namespace {

// The exit status and everything the command printed, error messages included.
struct Outcome {
    int status;
    std::string output;
};

Outcome run(const std::string& args) {
    // "2>&1" sends the command's error messages into the same pipe as its normal output, so the
    // checks can search one string.
    const std::string cmd = std::string(SNDC_COMMAND) + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    Outcome r{-1, {}};
    if (!p) return r;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int status = ::pclose(p);
    // The status stays -1 when popen fails or the command did not exit normally, for example when
    // it was killed by a signal.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// True when the file can be opened for reading, which is how the tests detect a leftover output
// file.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

TEST(SndcCommand, FailuresExitNonZeroNameTheFaultAndWriteNothing) {
    const std::string dir = lftest::makeTempDir("sndc");
    lftest::writeFile(dir + "/bad.sfx", "length 0.1\nlayer\n  pitch 300 200\n");
    lftest::writeFile(dir + "/bad.score", "bars 1\ntrack a\n  C4:3 |\n");
    lftest::writeFile(dir + "/sound.txt", "length 0.1\nlayer\n");
    // Status 1 marks a fault in a source or a file, and 2 a wrong command line: a missing output
    // path or an unknown option.
    const struct {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {dir + "/bad.sfx " + dir + "/out.caf", 1, "bad.sfx:3: point '200' needs a time"},
        {dir + "/bad.score " + dir + "/out.caf", 1, "bad.score:3: bar line at beat 3"},
        {dir + "/missing.sfx " + dir + "/out.caf", 1, "cannot read"},
        {dir + "/sound.txt " + dir + "/out.caf", 1, "a source is a .sfx or a .score file"},
        {dir + "/bad.sfx", 2, "usage: sndc"},
        {"--loud " + dir + "/bad.sfx " + dir + "/out.caf", 2, "usage: sndc"},
    };
    // Every case names the same out.caf, so checking after each run catches a file left behind by
    // any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(exists(dir + "/out.caf"));
    }
    // A folder that cannot be written: the error names it.
    lftest::writeFile(dir + "/good.sfx", "length 0.1\nlayer\n  pitch A4\n");
    // The output's parent folders do not exist, so the failure comes from creating the file after
    // a good source has parsed.
    const Outcome r = run(dir + "/good.sfx " + dir + "/no/such/folder/out.caf");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot create"), std::string::npos) << r.output;
}

TEST(SndcCommand, WritesTheGameFileOrAWaveFileForListening) {
    const std::string dir = lftest::makeTempDir("sndc");
    lftest::writeFile(dir + "/tone.sfx", "length 0.25\nlayer\n  pitch A4\n  amp 0 1@0.002 0@0.25\n");
    Outcome r = run("--report " + dir + "/tone.sfx " + dir + "/tone.caf");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("effect (pcm16), 1 ch"), std::string::npos) << r.output;
    caf::Pcm pcm;
    ASSERT_EQ(caf::readFile(dir + "/tone.caf", pcm), caf::Error::None);
    EXPECT_EQ(pcm.channels, 1);
    // The 0.25 s description must yield more than 0.2 * 44100 = 8820 frames.
    EXPECT_GT(pcm.frames(), 0.2 * 44100);

    r = run("--wav " + dir + "/tone.sfx " + dir + "/tone.wav");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string wav = lftest::readFile(dir + "/tone.wav");
    // The 44-byte header is assumed here, so the rest of the file must match the CAF's sample
    // bytes in size.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The same samples as the game file.
    EXPECT_EQ(wav.size() - 44, pcm.bytes.size());
}

}  // namespace
