#include <gtest/gtest.h>

#include <string>

#include "PrefsTestSupport.h"
#include "prefs/LocalizedStrings.h"
#include "ios/XMLNode.h"

namespace {

// Preferences that count how often the strings file asks for the locale.
class CountingPreferences : public Preferences {
public:
    int localeReads = 0;
    LString* getStringForKey(const LString* key) override {
        if (key && key->isEqualToString(PREFS_LOCALE)) ++localeReads;
        return Preferences::getStringForKey(key);
    }
};

class StringsTest : public prefstest::PrefsFixture {
protected:
    void TearDown() override {
        if (strings_) strings_->release();
        if (counting_) counting_->release();
        prefstest::PrefsFixture::TearDown();
    }

    Strings* load(const std::string& xml) {
        XMLDocument* doc = XMLDocument::create();
        EXPECT_TRUE(doc->parseBytes(xml.data(), xml.size())) << xml;
        if (strings_) strings_->release();
        strings_ = new Strings;
        if (!strings_->initWithXML(doc->root())) {
            strings_->release();
            strings_ = nullptr;
        }
        return strings_;
    }

    CountingPreferences* launchCounting(const char* locale) {
        quit();
        if (counting_) counting_->release();
        counting_ = new CountingPreferences;
        counting_->init();
        if (locale) counting_->setStringForKey(S(locale), PREFS_LOCALE, false);
        counting_->localeReads = 0;
        return counting_;
    }

    static std::string text(LString* s) { return s ? s->asUtf8() : std::string("<null>"); }

    Strings* strings_ = nullptr;
    CountingPreferences* counting_ = nullptr;
};

// Entry 0 in both locales, entry 1 only in English, entry 2 in English with
// a translation tagged with an undeclared locale, entry 3 in Russian only.
const char kEnRu[] =
    "<strings locales=\"en,ru\">"
    "<s><en>Play</en><ru>\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C</ru></s>"
    "<s><en>Coins</en></s>"
    "<s><de>Kasten</de><en>Box</en></s>"
    "<s><ru>\xD0\x94\xD0\xB0</ru></s>"
    "</strings>";
const char kPlayRu[] = "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C";

TEST_F(StringsTest, LocaleAndFallbackCases) {
    struct Case {
        const char* prefLocale;  // null: the preference is not set
        int index;
        const char* expected;    // "<null>" for no text
    } cases[] = {
        {"ru", 0, kPlayRu},    // both translations: the chosen locale
        {"ru", 1, "Coins"},    // only English: falls back
        {"ru", 2, "Box"},      // the undeclared "de" tag was skipped
        {"ru", 3, "\xD0\x94\xD0\xB0"},
        {"ru", 4, "<null>"},   // past every locale's end
        {"ru", -1, "<null>"},
        {"en", 0, "Play"},
        {"en", 3, "<null>"},   // no English text and no fallback beyond it
        {"xx", 0, "Play"},     // undeclared preference: the default
        {"xx", 1, "Coins"},
        {"", 0, "Play"},
        {nullptr, 0, "Play"},
    };
    ASSERT_NE(load(kEnRu), nullptr);
    for (const Case& c : cases) {
        launchCounting(c.prefLocale);
        EXPECT_EQ(text(strings_->getString(c.index)), c.expected)
            << "locale " << (c.prefLocale ? c.prefLocale : "(unset)") << " index " << c.index;
        EXPECT_EQ(counting_->localeReads, 1);  // several locales: the preference decides
    }
}

TEST_F(StringsTest, WithoutPreferencesTheDefaultLocaleAnswers) {
    ASSERT_EQ(Preferences::myInstance, nullptr);
    ASSERT_NE(load(kEnRu), nullptr);
    EXPECT_EQ(text(strings_->getString(0)), "Play");
    EXPECT_EQ(text(strings_->getString(3)), "<null>");
}

TEST_F(StringsTest, ExplicitLocaleLookups) {
    ASSERT_NE(load(kEnRu), nullptr);
    struct Case {
        const char* locale;
        int index;
        const char* expected;
    } cases[] = {
        {"ru", 0, kPlayRu}, {"ru", 1, "<null>"}, {"en", 1, "Coins"}, {"en", 3, "<null>"},
        {"de", 2, "<null>"},  // tagged in the file but not declared
        {"fr", 0, "<null>"},  // not declared at all
        {"en", 100000, "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(strings_->getStringforLocale(c.index, S(c.locale))), c.expected)
            << c.locale << " " << c.index;
    EXPECT_EQ(strings_->getStringforLocale(0, nullptr), nullptr);
}

TEST_F(StringsTest, SingleLocaleIsTheDefaultAndIgnoresThePreference) {
    ASSERT_NE(load("<t locales=\"ru\"><e><ru>\xD0\x94\xD0\xB0</ru></e><e><en>Yes</en></e></t>"), nullptr);
    launchCounting("en");
    EXPECT_EQ(text(strings_->getString(0)), "\xD0\x94\xD0\xB0");
    EXPECT_EQ(text(strings_->getString(1)), "<null>");  // "en" is not declared here
    EXPECT_EQ(counting_->localeReads, 0);
}

TEST_F(StringsTest, FilesWithoutAUsableDefault) {
    // Several locales but no "en": only the chosen locale can answer.
    ASSERT_NE(load("<t locales=\"ru,de\"><e><ru>R</ru><de>D</de></e><e><de>D1</de></e></t>"), nullptr);
    launchCounting("ru");
    EXPECT_EQ(text(strings_->getString(0)), "R");
    EXPECT_EQ(text(strings_->getString(1)), "<null>");
    // No "locales" attribute: nothing is declared, every lookup is null.
    ASSERT_NE(load("<t><e><en>x</en></e></t>"), nullptr);
    EXPECT_EQ(text(strings_->getString(0)), "<null>");
    EXPECT_EQ(text(strings_->getStringforLocale(0, S("en"))), "<null>");
}

TEST_F(StringsTest, TextKeepsItsWhiteSpaceAndEntitiesAndEmptyTranslationsStayNull) {
    ASSERT_NE(load("<t locales=\"en,ru\"><e><en> a &amp; b </en><ru/></e></t>"), nullptr);
    launchCounting("ru");
    EXPECT_EQ(text(strings_->getString(0)), " a & b ");  // empty ru falls back
    EXPECT_EQ(strings_->getStringforLocale(0, S("ru")), nullptr);
}

TEST(StringsInit, NullRootFails) {
    Strings* s = new Strings;
    EXPECT_EQ(s->initWithXML(nullptr), nullptr);
    s->release();
}

}  // namespace
