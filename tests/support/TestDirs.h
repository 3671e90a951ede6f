#pragma once
#include <string>

namespace lftest {
// Creates a fresh temporary root and points XDG_DATA_HOME / XDG_CACHE_HOME
// into it, so every test process works in its own folders.
void setUpPrivateXdgDirs();
void removePrivateXdgDirs();
// The temporary root made by setUpPrivateXdgDirs.
const std::string& tempRoot();
// A new empty folder under the temporary root.
std::string makeTempDir(const std::string& hint);
// Whole-file helpers for tests.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
}  // namespace lftest
