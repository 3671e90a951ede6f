#pragma once
// One running copy of the program per data folder. Each copy saves its
// whole progress, so two copies on one folder would overwrite each other's;
// the first copy holds a lock on a file in the folder while it runs and a
// second one sees it held. The system lets the lock go when the process
// ends, however it ends.

#include <string>

namespace LNative {

class InstanceLock {
public:
    enum class Result {
        Acquired,      // this process holds the lock until it ends
        HeldElsewhere, // another process holds it
        Unavailable,   // the lock file cannot be opened or locked (e.g. a
                       // read-only folder); nothing is held
    };

    // Takes the lock of "<folder>/instance.lock" for the rest of the
    // process. On Unavailable, why says what failed. Taking it again in a
    // process that holds it gives Acquired.
    static Result acquire(const std::string& folder, std::string* why = nullptr);
};

}  // namespace LNative
