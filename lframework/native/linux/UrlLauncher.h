#pragma once
// Hands web addresses to the desktop's opener (xdg-open). The address is
// checked first and passed as a single argument of an argument vector, so no
// shell ever sees it.

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace LNative::linux_impl {

// True for an absolute http or https address with a host and no control
// characters (C0, DEL or C1 once decoded from UTF-8) and valid UTF-8.
bool isOpenableWebUrl(std::string_view utf8);

// Starts a program found on PATH with the given argument vector. Returns the
// child's process id, or -1 when it could not be started.
using SpawnFunction = std::function<pid_t(const char* file, char* const argv[])>;

// The spawn function in use; tests replace it to observe or suppress process
// creation. Passing an empty function restores the real posix_spawnp one.
void setSpawnFunction(SpawnFunction fn);

// Checks the address and starts "xdg-open <url>". True when the opener was
// started. Refused addresses start nothing. The child is reaped in the
// background so no zombie is left.
bool launchWebUrl(const std::string& utf8);

// The real spawner: posix_spawnp with the current environment; the child
// keeps only descriptors 0 to 2.
pid_t spawnWithPosixSpawnp(const char* file, char* const argv[]);

}  // namespace LNative::linux_impl
