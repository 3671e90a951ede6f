#pragma once
// The strings file: every user-visible text with one translation per
// locale. The root element's "locales" attribute lists the locale codes
// ("en,ru,..."); each child of the root is one entry (its index is its
// position), and each child of an entry is one translation whose tag name is
// a declared locale code and whose text is the translation.
//
// Lookups never read outside the tables: a translation tagged with an
// undeclared locale is ignored, and an index that a locale has no entry for
// falls back to the default locale, or gives null.

#include "ios/LDictionary.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "ios/XMLNode.h"

class LocaleSet : public LObject {
public:
    const char* className() const override { return "LocaleSet"; }
    // An autoreleased empty set.
    static LocaleSet* create();
    LObject* init() override;
    void dealloc() override;

    // The translation at the entry index, or null (no translation, or an
    // index outside the set).
    LString* stringAt(int index) const;

    // Translations by entry index; slots without one stay null.
    utility::shared<LArray<LString>> strings;
};

class Strings : public LObject {
public:
    const char* className() const override { return "Strings"; }

    // Makes the empty locale table and reads the file's root element. Null
    // (the caller releases the object) when there is no root.
    virtual Strings* initWithXML(XMLNode* root);
    // The entry in the locale stored under "PREFS_LOCALE" when the file
    // declares several locales and that locale has it; otherwise the entry
    // in the default locale; null when neither has it.
    virtual LString* getString(int index);
    // The entry in that locale, or null (undeclared locale, no entry).
    virtual LString* getStringforLocale(int index, LString* locale);
    virtual void parseXML(XMLNode* root);
    void dealloc() override;

    // Locale code -> LocaleSet.
    utility::shared<LDictionary> locales;
    // The default locale's set ("en", or the only declared locale). May be
    // null.
    utility::shared<LocaleSet> defaultSet;
};
