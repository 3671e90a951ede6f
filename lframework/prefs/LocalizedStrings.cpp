/*
 * Builds one translation table per declared locale from the strings XML and answers lookups by
 * entry index. initWithXML makes the locale dictionary and then parseXML fills it. parseXML first
 * makes a LocaleSet for each listed code and then puts each translation into its locale's array at
 * the entry's position. getString chooses the table from the saved locale preference and falls
 * back to defaultSet.
 */
#include "prefs/LocalizedStrings.h"

#include "buildconfig/LBuildConfig.h"
#include "prefs/Preferences.h"

LocaleSet* LocaleSet::create() { return LCreate<LocaleSet>(); }

// A null return means the array could not be set up.
LObject* LocaleSet::init() {
    strings.adopt(LAlloc<LArray<LString>>());
    if (!strings->init()) return nullptr;
    return this;
}

void LocaleSet::dealloc() {
    strings = nullptr;
    LObject::dealloc();
}

// Null when no array was made.
LString* LocaleSet::stringAt(int index) const {
    return strings ? strings->safeObjectAtIndex(index) : nullptr;
}

Strings* Strings::initWithXML(XMLNode* root) {
    if (!root) return nullptr;
    locales.adopt(LAlloc<LDictionary>());
    if (!locales->init()) return nullptr;
    parseXML(root);
    return this;
}

void Strings::parseXML(XMLNode* root) {
    if (!root || !locales) return;
    LString* attrName = LString::createWithUtf8("locales");
    LString* list = root->stringAttr(attrName, nullptr);
    if (!list) return;
    LArray<LString>* codes = list->componentsSeparatedByString(LString::createWithUtf8(","));
    if (!codes) return;
    // The default code is the first of the build's supported languages.
    LString* defaultCode = LString::createWithUtf8(LBuildConfig::SUPPORTED_LANGS[0]);
    for (int i = 0; i < codes->count(); ++i) {
        LString* code = codes->objectAtIndex(i);
        if (!code) continue;
        LocaleSet* set = LocaleSet::create();
        if (!set) continue;
        // A code listed twice replaces the earlier set under that key.
        locales->setObjectforKey(set, code);
        // With several codes and none equal to the default code, defaultSet stays null.
        if (code->isEqualToString(defaultCode) || codes->count() == 1) defaultSet = set;
    }

    LArray<XMLNode>* entries = root->children();
    if (!entries) return;
    // The index counts every child of the root, including children without translations, so
    // indices follow the file's order.
    for (int index = 0; index < entries->count(); ++index) {
        XMLNode* entry = entries->objectAtIndex(index);
        if (!entry || !entry->children()) continue;
        LArray<XMLNode>* translations = entry->children();
        for (int k = 0; k < translations->count(); ++k) {
            XMLNode* t = translations->objectAtIndex(k);
            if (!t || !t->name) continue;
            // Only declared locales have a table; anything else is skipped.
            auto* set = static_cast<LocaleSet*>(locales->objectForKey(t->name.get()));
            if (!set) continue;
            set->strings->setObjectAt(t->text.get(), index);
        }
    }
}

LString* Strings::getString(int index) {
    // With a single locale the preference is not read, and the default set is used directly.
    if (locales && locales->count() > 1) {
        Preferences* prefs = Preferences::myInstance;
        LString* code = prefs ? prefs->getStringForKey(PREFS_LOCALE) : nullptr;
        auto* set = code ? static_cast<LocaleSet*>(locales->objectForKey(code)) : nullptr;
        // A locale that lacks the entry falls through to the default set.
        if (LString* s = set ? set->stringAt(index) : nullptr) return s;
    }
    return defaultSet ? defaultSet->stringAt(index) : nullptr;
}

LString* Strings::getStringforLocale(int index, LString* locale) {
    if (!locales || !locale) return nullptr;
    auto* set = static_cast<LocaleSet*>(locales->objectForKey(locale));
    return set ? set->stringAt(index) : nullptr;
}

void Strings::dealloc() {
    defaultSet = nullptr;
    locales = nullptr;
    LObject::dealloc();
}
