#pragma once
// Element trees: element XML (a subset of the factory's XML vocabulary that
// the binary form can hold) compiled to one ElementSerialization.BaseElement
// message.

#include <string>

#include "Manifest.h"

namespace assetc {

// Reads assets/trees/<stem>.xml, checks it against the tree's manifest row
// (its timelines and element names) and the atlases it draws from, and
// returns the serialised message.
std::string compileTree(const std::string& path, const Manifest& manifest, const Resource& tree,
                        const std::string& assetsDir);

}  // namespace assetc
