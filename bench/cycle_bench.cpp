// Cost of the acquisition cycle per second of signal, without decimation,
// against the simulated amplifier in step mode. Only the Cycle() calls are
// timed; "core_percent" is the share of one core the cycle needs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "engine/AcquisitionEngine.h"
#include "engine/AmplifierDriver.h"
#include "engine/HeadlessEngineHost.h"
#include "session/HardwarePanelModel.h"
#include "settings/ProgramSettings.h"
#include "support/SimLibrary.h"

namespace ondrix {
namespace {

constexpr int kTicksPerSecond = 4;  // a 250-ms timer

void CycleCost(benchmark::State& state, int mode, int pins, int extras) {
    test::SimLibrary& sim = test::SimLibrary::Instance();
    sim.Reset(true);
    sim.Set("Mode", mode);
    AmplifierDriver driver;
    if (!driver.Bind(test::SimLibrary::Path(), true).empty()) throw std::runtime_error("bind");
    driver.SetPollWait([&] { sim.step(64); });
    HeadlessEngineHost host;
    ProgramSettings settings;
    AcquisitionEngine engine(settings);
    engine.SetDriver(&driver);
    engine.SetHost(&host);
    engine.EnableManualTicks();
    for (int i = 0; i < 3; ++i) engine.Cycle();  // find the mode
    // Undecimated rates and position names, as with an empty hardware panel.
    HardwarePanelModel layout;
    layout.SetMode(engine.StateSnapshot().speedMode.mode);
    layout.PublishRates();
    engine.SetOutputLayout(&layout);

    for (int i = 0; i < pins; ++i) engine.ChannelStateMap()[i] = 255;
    for (int k = 0; k < extras; ++k) engine.ChannelStateMap()[256 + k] = 255;
    engine.SetChannelCounts(pins, extras);
    engine.AllocateBuffers();
    engine.StartRunning();
    engine.Cycle();  // takes the bearings

    const int rate = ModeFromNumber(mode).rate;
    double total = 0;
    for (auto _ : state) {
        double second = 0;
        for (int t = 0; t < kTicksPerSecond; ++t) {
            sim.step(rate / kTicksPerSecond);
            const auto start = std::chrono::steady_clock::now();
            engine.Cycle();
            second +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(second);
        total += second;
    }
    if (!engine.State().running) state.SkipWithError(engine.LastError().c_str());
    state.counters["channels"] = engine.State().activeChannels;
    state.counters["core_percent"] = 100.0 * total / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(CycleCost, mode16_608ch, 16, 608, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CycleCost, mode4_240ch, 4, 232, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ondrix
