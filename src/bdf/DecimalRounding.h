#pragma once

namespace ondrix {

// Rounds to `places` decimals (to a whole number for places <= 0), halves going
// to the even neighbour of the scaled value.
double RoundDecimal(double value, int places);

}  // namespace ondrix
