#include "sys/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace LSys {

// The main thread's kernel thread id is the process id.
bool isProcessMainThread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace LSys
