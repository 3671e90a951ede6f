#pragma once
// Thread facts the object layer needs below the native facades.

namespace LSys {

// True on the thread the process started with (the one running main).
bool isProcessMainThread();

}  // namespace LSys
