#include "visual/ResourceSource.h"

#include <atomic>

namespace {
// Read by the loader thread while elements are built, set on the main thread.
std::atomic<ResourceSource*> gCurrent{nullptr};
}  // namespace

ResourceSource* ResourceSource::current() { return gCurrent.load(); }

void ResourceSource::setCurrent(ResourceSource* source) { gCurrent = source; }

void ResourceSource::clearCurrent(ResourceSource* source) { gCurrent.compare_exchange_strong(source, nullptr); }
