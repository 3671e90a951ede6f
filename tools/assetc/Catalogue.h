#pragma once
// The generated resource catalogue: res_gen/Resources.h and
// res_gen/Resources.cpp, from the manifest, the atlas layouts and the keys
// of the strings file.

#include <string>
#include <vector>

#include "Manifest.h"
#include "Pack.h"

namespace assetc {

struct StringEntry {
    std::string key;   // may be empty
    std::string text;  // the default-locale text
    int line = 0;
};

// Reads the strings file: <strings locales="en,..."> with one child per
// entry, each holding one child per locale. Checks that every entry has a
// default text made of the fonts' characters, that every key is a unique
// identifier and that the file has at least minEntries entries.
std::vector<StringEntry> readStrings(const std::string& path, const std::string& fontCharacters, int minEntries);

struct CatalogueInput {
    const Manifest* manifest = nullptr;
    std::vector<ArtFile> art;          // per resource id; empty for non-atlases
    std::vector<AtlasLayout> layouts;  // per resource id
    std::vector<StringEntry> strings;
};

// The two generated files.
std::string catalogueHeader(const CatalogueInput& in);
std::string catalogueSource(const CatalogueInput& in);

}  // namespace assetc
