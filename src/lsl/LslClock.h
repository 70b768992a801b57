#pragma once

namespace ondrix::lsl {

// The clock every LSL peer on this machine stamps with: CLOCK_MONOTONIC in
// seconds. Sample timestamps and the time-sync replies must share it, so that
// a peer's time correction on the same host comes out near zero.
// Any thread may call it.
double LslClock();

}  // namespace ondrix::lsl
