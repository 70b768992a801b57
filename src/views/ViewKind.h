#pragma once

namespace ondrix {

// An oscilloscope view shows the live signal, a snapshot view the open file.
enum class ViewKind { Oscilloscope, Snapshot };

}  // namespace ondrix
