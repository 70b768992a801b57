#pragma once

namespace ondrix {

// Decimation factors and output rates from the speed-mode rate, the chosen
// target rate (0 = keep the original rate) and the "Decimate Trigger" choice.
class DecimationRates {
  public:
    // Target rate of a "Decimate to" choice 0 ... 5; 0 for any other index.
    static int TargetRate(int decIdx);

    // modeRate / targetRate, at least 1; 1 when no target is chosen.
    static int Factor(int modeRate, int targetRate);
    static int DataFactor(int modeRate, int targetRate);
    static int StatusFactor(int modeRate, int targetRate, bool trigDec);
    static int DataRate(int modeRate, int targetRate);
    static int StatusRate(int modeRate, int targetRate, bool trigDec);
};

}  // namespace ondrix
