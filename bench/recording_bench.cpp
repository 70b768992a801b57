// Cost of the recording thread per second of signal at mode 16 (608 channels
// and the status channel), against the simulated amplifier in step mode: one
// stretch of records filled from the engine's channel buffers and written to
// a file under $TMPDIR (or /tmp), or cut without a file. Only the batch
// handling is timed. "core_percent" is the share of one core it needs (thread
// CPU time); "wall_percent" includes waiting for the disk.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimulatedEngine.h"
#include "bdf/BdfMainHeader.h"
#include "engine/AcquisitionEngine.h"
#include "engine/AmplifierDriver.h"
#include "engine/ChannelList.h"
#include "engine/HeadlessEngineHost.h"
#include "engine/MarkingStep.h"
#include "engine/RecordingMessage.h"
#include "engine/StatusWord.h"
#include "recording/BdfFile.h"
#include "session/HardwarePanelModel.h"
#include "settings/AcqAndTrigSettings.h"
#include "settings/ProgramSettings.h"
#include "support/SimLibrary.h"

namespace ondrix {
namespace {

constexpr int kTicksPerSecond = 4;  // a 250-ms timer

class Batches : public RecordingMailbox {
  public:
    bool Post(msg::NewBatch batch) override {
        pending.push_back(batch);
        return true;
    }
    std::vector<msg::NewBatch> pending;
};

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Starts every stretch at the first status sample: the marking step's part.
class ResumeOnce : public MarkingStep {
  public:
    uint32_t Mark(uint32_t inputs) override {
        if (done) return inputs;
        done = true;
        return inputs | kResumeMarker;
    }
    bool done = false;
};

void RecordingCost(benchmark::State& state, int recordMs, bool withFile) {
    bench::SimulatedEngine simulated(16, 608, 0);
    test::SimLibrary& sim = simulated.sim;
    AcquisitionEngine& engine = simulated.engine;
    ProgramSettings& settings = simulated.settings;
    Batches batches;
    ResumeOnce marking;
    engine.SetRecordingMailbox(&batches);
    engine.SetMarkingStep(&marking);

    BdfFile file(settings);
    file.SetDataLock(&engine.DataLock());
    engine.SetRecordingHooks(&file);
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                             "/ondrix-recording-bench-" + std::to_string(::getpid()) + ".bdf";
    if (withFile) {
        BdfMainHeader image;
        image.Reset();
        if (!file.CreateFile(path, image)) throw std::runtime_error("cannot create " + path);
    }
    AcqAndTrigSettings acq;
    acq.FrameLen = recordMs;
    file.SetUp(engine.Channels(), acq, 0);
    engine.AllocateBuffers();
    engine.StartRunning();
    engine.Cycle();  // takes the bearings

    const int rate = ModeFromNumber(16).rate;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        double second = 0;
        for (int t = 0; t < kTicksPerSecond; ++t) {
            sim.step(rate / kTicksPerSecond);
            engine.Cycle();
            const double cpuStart = ThreadSeconds();
            const auto start = std::chrono::steady_clock::now();
            for (const msg::NewBatch& batch : batches.pending) {
                std::lock_guard lock(engine.DataLock());
                file.HandleBatch(batch.count, *batch.channels);
            }
            batches.pending.clear();
            second +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpu += ThreadSeconds() - cpuStart;
        }
        state.SetIterationTime(second);
        wall += second;
    }
    // Records are written by the file's own writer thread, outside this cost.
    file.WaitUntilWritten();
    if (withFile && file.RecordCount() == 0) state.SkipWithError("no record written");
    if (!withFile && !file.RecordInProgress()) state.SkipWithError("not recording");
    const auto seconds = static_cast<double>(state.iterations());
    state.counters["core_percent"] = 100.0 * cpu / seconds;
    state.counters["wall_percent"] = 100.0 * wall / seconds;
    state.counters["records"] = static_cast<double>(file.RecordCount());
    file.Close();
    std::error_code error;
    std::filesystem::remove(path, error);
}

// Each iteration is one second of signal; the file grows by 3.7 MB per second.
BENCHMARK_CAPTURE(RecordingCost, mode16_1s_records_file, 1000, true)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecordingCost, mode16_100ms_records_file, 100, true)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecordingCost, mode16_1s_records_no_file, 1000, false)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ondrix
