#pragma once

// The stepped simulator engine of EngineTestSupport.h started and stopped by
// AcquisitionControl, as the program does, with cycles ticked by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/AcquisitionControl.h"
#include "settings/ProgramSettings.h"

namespace ondrix::test {

class SimControl {
  public:
    explicit SimControl(int mode) : e(mode), control(e.engine, settings) {
        control.SetHost(&e.host);
        control.SetPrompt(&e.prompt);
        control.SetTimerStarter([](int) {});
    }

    // Layout and Go, then the cycle that opens the driver and only takes its
    // bearings. Set the simulator and the settings before.
    void Go(int pins, int extras) {
        e.Settle();
        e.engine.SetChannelCounts(pins, extras);
        if (control.Go() != AcquisitionControl::GoResult::Started) {
            throw std::runtime_error("Go did not start");
        }
        e.sessionStart = e.sim.Frame();
        e.engine.Cycle();
    }

    // Steps the simulator by `frames` and runs a cycle; returns the frame the
    // cycle's first value came from.
    int64_t Deliver(int64_t frames) {
        const int64_t first = e.NextFrame();
        e.sim.step(frames);
        e.engine.Cycle();
        return first;
    }

    // Everything a channel's buffer received since Go (shorter than its 60 s).
    std::vector<int32_t> Buffer(int listIndex) {
        std::lock_guard lock(e.engine.DataLock());
        const AcqChannel& channel = e.engine.Channels()[listIndex];
        return {channel.items, channel.items + channel.writePos};
    }

    ProgramSettings settings;
    SimEngine e;
    AcquisitionControl control;
};

}  // namespace ondrix::test
