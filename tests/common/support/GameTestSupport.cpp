/*
 * Implements the preferences fixture. Each test, and each freshInstall, gets its own temporary
 * XDG_DATA_HOME. launch quits the previous preferences and then allocates and initialises new
 * ones. quit releases them and resets the store, so the next launch reads only what was saved.
 */
#include "GameTestSupport.h"

#include <cstdlib>

#include "classes/helpers/GameInfo.h"
#include "prefs/linux/PreferencesFile.h"
#include "helpers/cloud/CloudStorage.h"
#include "ios/XMLDocument.h"
#include "native/DateTime.h"
#include "support/TestDirs.h"

namespace gametest {

XMLNode* parseXml(const std::string& text) {
    XMLDocument* doc = XMLDocument::create();
    // On failure, the document's text is printed with the message.
    EXPECT_TRUE(doc && doc->parseBytes(text.data(), text.size())) << text;
    return doc ? doc->root() : nullptr;
}

void GamePrefsFixture::SetUp() {
    dataHome_ = lftest::makeTempDir("game-data");
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    LNative::PreferencesStore::instance().reset();
    GameInfo::setCurrentBox(nullptr);
    GameInfo::setCurrentBoxParameters(nullptr);
}

void GamePrefsFixture::freshInstall() {
    quit();
    dataHome_ = lftest::makeTempDir("game-data");
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    LNative::PreferencesStore::instance().reset();
}

void GamePrefsFixture::TearDown() {
    quit();
    GameInfo::setCurrentBox(nullptr);
    GameInfo::setCurrentBoxParameters(nullptr);
    CloudAccessor::resetForTesting();
    CloudStorage::resetForTesting(nullptr);
    LNative::DateTime::setClockForTesting(nullptr);
    // The pool is drained last, so documents from parseXml stay valid for the whole test.
    LAutoReleasePool::instance()->performAutorelease();
}

LTPreferences* GamePrefsFixture::launch() {
    quit();
    prefs_ = LTPreferences::alloc();
    // init must return the same object that alloc made.
    EXPECT_EQ(prefs_->init(), prefs_);
    return prefs_;
}

void GamePrefsFixture::quit() {
    if (prefs_) {
        prefs_->release();
        prefs_ = nullptr;
    }
    LNative::PreferencesStore::instance().reset();
}

}  // namespace gametest
