// The GL programs of a launch: the first launch compiles them and stores
// their binaries in the cache folder, the next one loads them from there
// and compiles none. A driver that gives out no binaries (the extension
// hidden, or no binary format) gets no files and has every program compiled,
// and the files already there are left as they are.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "native/FileManager.h"
#include "support/TestDirs.h"

using programtest::ProgramRun;
using programtest::runNibblo;

namespace {

struct ProgramsMade {
    int loaded = -1, compiled = -1, stored = -1;
};

// What the program says of its GL programs when its menu takes input.
ProgramsMade programsAtTheMenu(const ProgramRun& run) {
    std::smatch m;
    static const std::regex line("programs by then: (\\d+) loaded, (\\d+) compiled, (\\d+) stored");
    ProgramsMade made;
    if (std::regex_search(run.errors, m, line)) {
        made.loaded = std::stoi(m[1]);
        made.compiled = std::stoi(m[2]);
        made.stored = std::stoi(m[3]);
    }
    return made;
}

// The stored programs' files with their bytes.
std::vector<std::string> storedFiles(const std::string& home) {
    std::vector<std::string> files;
    const std::string folder = home + "/cache/nibblo/programs";
    for (const std::string& name : LNative::FileManager::listFiles(folder, "", ".bin"))
        files.push_back(name + ":" + lftest::readFile(folder + "/" + name));
    return files;
}

TEST(ProgramBinaryLaunch, TheFirstLaunchStoresItsProgramsAndTheNextLoadsThemWithoutCompiling) {
    const std::string home = lftest::makeTempDir("program-binaries");
    const ProgramRun first = runNibblo(home, {"LF_QUIT_AT_MENU=1"});
    ASSERT_EQ(first.status, 0) << first.errors;
    const ProgramsMade cold = programsAtTheMenu(first);
    EXPECT_EQ(cold.loaded, 0) << first.errors;
    EXPECT_GT(cold.compiled, 0) << first.errors;
    EXPECT_EQ(cold.stored, cold.compiled);
    const std::vector<std::string> files = storedFiles(home);
    EXPECT_EQ(int(files.size()), cold.stored);

    const ProgramRun second = runNibblo(home, {"LF_QUIT_AT_MENU=1"});
    ASSERT_EQ(second.status, 0) << second.errors;
    const ProgramsMade warm = programsAtTheMenu(second);
    EXPECT_EQ(warm.loaded, cold.compiled) << second.errors;
    EXPECT_EQ(warm.compiled, 0);
    EXPECT_EQ(warm.stored, 0);
    EXPECT_EQ(storedFiles(home), files);

    // Drivers without binaries, over the files stored above and in a fresh
    // cache folder.
    for (const char* noBinaries :
         {"MESA_EXTENSION_OVERRIDE=-GL_OES_get_program_binary", "MESA_SHADER_CACHE_DISABLE=true"}) {
        SCOPED_TRACE(noBinaries);
        const ProgramRun over = runNibblo(home, {"LF_QUIT_AT_MENU=1", noBinaries});
        ASSERT_EQ(over.status, 0) << over.errors;
        const ProgramsMade made = programsAtTheMenu(over);
        EXPECT_EQ(made.loaded, 0) << over.errors;
        EXPECT_EQ(made.compiled, cold.compiled);
        EXPECT_EQ(made.stored, 0);
        EXPECT_EQ(storedFiles(home), files);

        const std::string fresh = lftest::makeTempDir("program-binaries-none");
        const ProgramRun none = runNibblo(fresh, {"LF_QUIT_AT_MENU=1", noBinaries});
        ASSERT_EQ(none.status, 0) << none.errors;
        EXPECT_EQ(programsAtTheMenu(none).compiled, cold.compiled) << none.errors;
        EXPECT_FALSE(LNative::FileManager::isFileExists(fresh + "/cache/nibblo/programs"));
    }
}

}  // namespace
