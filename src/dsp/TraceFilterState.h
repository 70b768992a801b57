#pragma once

namespace ondrix {

// Display filter history of one live trace; zero-filled when the layout is rebuilt.
struct TraceFilterState {
    double hpX0 = 0.0, hpX1 = 0.0;
    double hpY0 = 0.0, hpY1 = 0.0;
    double lpX0 = 0.0, lpX1 = 0.0, lpX2 = 0.0;
    double lpY0 = 0.0, lpY1 = 0.0, lpY2 = 0.0;
};

}  // namespace ondrix
