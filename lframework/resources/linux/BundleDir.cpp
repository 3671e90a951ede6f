// The application bundle on this system: the folder named by LF_BUNDLE_DIR,
// else "bundle" beside the executable.

#include "resources/BundleDir.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace resource_mgr {

std::string bundleDirectory() {
    const char* env = std::getenv("LF_BUNDLE_DIR");
    if (env && *env) return std::string(env);
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return std::string("bundle");
    std::string exe(buf, size_t(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return std::string("bundle");
    return exe.substr(0, slash) + "/bundle";
}

}  // namespace resource_mgr
