#include "native/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace LNative {

InstanceLock::Result InstanceLock::acquire(const std::string& folder, std::string* why) {
    // Descriptors of the locks this process holds, by folder; never closed:
    // closing would let the lock go.
    static std::mutex mutex;
    static std::map<std::string, int>* held = new std::map<std::string, int>;
    std::lock_guard<std::mutex> lock(mutex);
    if (held->count(folder)) return Result::Acquired;

    const std::string path = folder + "/instance.lock";
    // Close-on-exec: a program the game starts (the web browser) must not
    // inherit the lock and keep it after the game has ended.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int error = errno;
        if (error == EINTR) continue;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::HeldElsewhere;
        if (why) *why = "cannot lock " + path + ": " + std::strerror(error);
        return Result::Unavailable;
    }
    (*held)[folder] = fd;
    return Result::Acquired;
}

}  // namespace LNative
