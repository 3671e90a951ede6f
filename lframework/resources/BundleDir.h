#pragma once
// Where the application bundle (the read-only resource files) lives.

#include <string>

namespace resource_mgr {
// The bundle folder, without a trailing '/'.
std::string bundleDirectory();
}  // namespace resource_mgr
