#pragma once
// How long a wait for an event may last in a test before it counts as a
// hang. It only ends a test that would otherwise never end: no load on the
// machine makes a working test wait this long, so reaching it is a fault,
// never slowness. Tests assert what happened, never how fast.

namespace lftest {

constexpr int kHangTimeoutMs = 120000;

}  // namespace lftest
