// Cost of the acquisition cycle per second of signal, without decimation,
// against the simulated amplifier in step mode. Only the Cycle() calls are
// timed; "core_percent" is the share of one core the cycle needs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "SimulatedEngine.h"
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
    bench::SimulatedEngine simulated(mode, pins, extras);
    test::SimLibrary& sim = simulated.sim;
    AcquisitionEngine& engine = simulated.engine;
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
