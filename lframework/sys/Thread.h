#pragma once
// Thread facts the object layer needs below the native facades.

namespace LSys {

// True on the thread the process started with (the one running main).
bool isProcessMainThread();

// Asks the kernel to run the calling thread, and the threads it starts
// afterwards, in slices of this length (Linux 6.12 and later; the
// ordinary scheduling policy only). A shorter slice does not raise the
// thread's share of the processor: it lets the thread, when it wakes,
// run before tasks that have used their share longer, instead of waiting
// for their slices to end. False where the kernel or the policy does not
// take it (an older kernel ignores the request and answers true).
bool askShortSchedulingSlice(unsigned microseconds);

}  // namespace LSys
