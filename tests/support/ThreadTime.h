#pragma once
// Processor time of the calling thread, for tests that compare what two
// pieces of work cost one thread (wall time would count other processes).

namespace lftest {

// Seconds of processor time the calling thread has used so far.
double threadSeconds();

}  // namespace lftest
