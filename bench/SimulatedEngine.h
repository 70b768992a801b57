#pragma once

#include <stdexcept>

#include "engine/AcquisitionEngine.h"
#include "engine/AmplifierDriver.h"
#include "engine/HeadlessEngineHost.h"
#include "session/HardwarePanelModel.h"
#include "settings/ProgramSettings.h"
#include "support/SimLibrary.h"

namespace ondrix::bench {

// The engine against the simulated amplifier stepped by hand, in `mode`
// once its cycles have found it, with the first `pins` pin and `extras`
// extra channels on at undecimated rates and with position names, as with
// an empty hardware panel. Buffers and the run are the benchmark's to start.
struct SimulatedEngine {
    SimulatedEngine(int mode, int pins, int extras) : sim(test::SimLibrary::Instance()) {
        sim.Reset(true);
        sim.Set("Mode", mode);
        if (!driver.Bind(test::SimLibrary::Path(), true).empty()) {
            throw std::runtime_error("cannot bind the simulated amplifier");
        }
        driver.SetPollWait([this] { sim.step(64); });
        engine.SetDriver(&driver);
        engine.SetHost(&host);
        engine.EnableManualTicks();
        for (int i = 0; i < 3; ++i) engine.Cycle();  // find the mode
        layout.SetMode(engine.StateSnapshot().speedMode.mode);
        layout.PublishRates();
        engine.SetOutputLayout(&layout);
        for (int i = 0; i < pins; ++i) engine.ChannelStateMap()[i] = 255;
        for (int k = 0; k < extras; ++k) engine.ChannelStateMap()[256 + k] = 255;
        engine.SetChannelCounts(pins, extras);
    }
    SimulatedEngine(const SimulatedEngine&) = delete;
    SimulatedEngine& operator=(const SimulatedEngine&) = delete;

    test::SimLibrary& sim;
    AmplifierDriver driver;
    HeadlessEngineHost host;
    ProgramSettings settings;
    AcquisitionEngine engine{settings};
    HardwarePanelModel layout;
};

}  // namespace ondrix::bench
