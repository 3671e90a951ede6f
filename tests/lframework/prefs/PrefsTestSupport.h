#pragma once
// Helpers shared by the preferences tests: a fresh data folder per test and
// a runner for the separate probe process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prefs/Preferences.h"
#include "prefs/linux/PreferencesFile.h"
#include "support/TestDirs.h"

namespace prefstest {

struct ProbeResult {
    bool exited = false;   // ended normally
    int exitCode = -1;
    int signal = 0;        // the signal that ended it, or 0
    std::vector<std::string> lines;  // its standard output, line by line
};

// Runs the probe program with the arguments in the current environment.
ProbeResult runProbe(const std::vector<std::string>& args);
// Starts the probe with its output dropped and returns its process id (-1
// when it could not start); finishProbe waits for it.
int startProbe(const std::vector<std::string>& args);
ProbeResult finishProbe(int pid);

// Points XDG_DATA_HOME at a new empty folder and makes the in-process store
// forget what it read, as a new process would.
class PrefsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The preferences file of the current data folder.
    std::string prefsPath() const { return dataHome_ + "/nibblo/preferences"; }
    // A new Preferences instance (alloc + init), owned by the fixture.
    Preferences* launch();
    // Releases the instance made by launch and forgets the store's memory.
    void quit();

    static LString* S(const char* utf8) { return LString::createWithUtf8(utf8); }

    std::string dataHome_;
    Preferences* prefs_ = nullptr;
};

}  // namespace prefstest
