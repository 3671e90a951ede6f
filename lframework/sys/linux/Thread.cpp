#include "sys/Thread.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace LSys {

// The main thread's kernel thread id is the process id.
bool isProcessMainThread() { return syscall(SYS_gettid) == getpid(); }

namespace {

// The kernel's sched_attr (sched_setattr(2)), its first version; libc has
// no wrapper for the call.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;
    uint64_t deadline;
    uint64_t period;
};

// SCHED_FLAG_RESET_ON_FORK of the kernel's sched_setattr(2).
constexpr uint64_t kResetOnFork = 0x01;

}  // namespace

bool askShortSchedulingSlice(unsigned microseconds) {
#if defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
    SchedAttr attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, unsigned(sizeof attr), 0u) != 0) return false;
    // Only the ordinary policy takes a slice; a batch or idle policy chosen
    // by the user stays as it is. The nice level is handed back unchanged.
    if (attr.policy != SCHED_OTHER) return false;
    attr.size = sizeof attr;
    // The flags read back are kept where they mean something for this
    // policy: a reset-on-fork flag set by the user (chrt -R) stays set,
    // and clearing it is refused to unprivileged callers anyway.
    attr.flags &= kResetOnFork;
    attr.runtime = uint64_t(microseconds) * 1000u;
    attr.deadline = 0;
    attr.period = 0;
    return syscall(SYS_sched_setattr, 0, &attr, 0u) == 0;
#else
    (void)microseconds;
    return false;
#endif
}

}  // namespace LSys
