#pragma once
// Helpers of the game-state tests: configuration documents built in code
// and a fresh preferences folder per test with launches of the game's
// preferences, as separate runs of the game would see them.

#include <gtest/gtest.h>

#include <string>

#include "classes/base/LTPreferences.h"
#include "ios/LString.h"
#include "ios/XMLNode.h"

namespace gametest {

// The root of a parsed document (autoreleased with its document; valid
// until the pool is drained). Fails the test when the text does not parse.
XMLNode* parseXml(const std::string& text);

inline LString* S(const char* utf8) { return LString::createWithUtf8(utf8); }

// Points XDG_DATA_HOME at a new empty folder and makes the store forget
// what it read. The game state's process-wide values are reset, the cloud
// accessor forgotten, and the autorelease pool drained at the end.
class GamePrefsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new launch: LTPreferences alloc + init (the previous one quits
    // first, without saving).
    LTPreferences* launch();
    // Releases the preferences without saving and forgets the store's
    // memory, as when the process ends: only what was saved survives.
    void quit();
    // Quits and moves to a new empty data folder: a new installation.
    void freshInstall();

    std::string dataHome_;
    LTPreferences* prefs_ = nullptr;
};

}  // namespace gametest
