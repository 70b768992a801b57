// Cost of the simulated amplifier per second of signal at its heaviest mode
// (608 channels at 2048 Hz): the time to write 2048 frames into a ring; and
// how closely its writer thread keeps the mode's pace in real time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

extern "C" {
int OPEN_DRIVER_ASYNC();
void USB_WRITE(int handle, unsigned char* command);
void READ_MULTIPLE_SWEEPS(int handle, void* ring, int bytes);
void CLOSE_DRIVER_ASYNC(int handle);
int SIM_CONFIGURE(const char* key, const char* value);
void SIM_STEP_MODE(int on);
void SIM_STEP(long long frames);
void READ_POINTER(int handle, unsigned int* pointer);
}

namespace {

constexpr int kRingBytes = 0x1000000;

// Opens the simulator in a mode, stepped or in real time, and starts its
// transfer into the ring, as a driver user does.
int StartTransfer(unsigned* ring, const char* mode, bool stepped) {
    SIM_STEP_MODE(stepped ? 1 : 0);
    SIM_CONFIGURE("Mode", mode);
    const int handle = OPEN_DRIVER_ASYNC();
    unsigned char command[64] = {0};
    USB_WRITE(handle, command);
    READ_MULTIPLE_SWEEPS(handle, ring, kRingBytes);
    command[0] = 0xFF;
    USB_WRITE(handle, command);
    return handle;
}

void StopTransfer(int handle) {
    unsigned char command[64] = {0};
    USB_WRITE(handle, command);
    CLOSE_DRIVER_ASYNC(handle);
    SIM_STEP_MODE(1);
}

void SimulatorSecondOfSignal(benchmark::State& state, const char* mode, int rate) {
    auto ring = std::make_unique<unsigned[]>(kRingBytes / 4);
    const int handle = StartTransfer(ring.get(), mode, true);

    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SIM_STEP(rate);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(ring[0]);
    }
    // One iteration is one second of signal, so its time in seconds x 100 is
    // the share of one core the simulator needs in real time.
    state.counters["core_pct"] =
        benchmark::Counter(seconds * 100, benchmark::Counter::kAvgIterations);
    StopTransfer(handle);
}

// The writer thread's pace in real time: the ring advance over each second
// against what the mode's rate asks (pace_pct 100 = exactly in step).
void SimulatorRealTimePace(benchmark::State& state, const char* mode, int rate, int frameWords) {
    auto ring = std::make_unique<unsigned[]>(kRingBytes / 4);
    const int handle = StartTransfer(ring.get(), mode, false);

    double bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        unsigned p0 = 0;
        unsigned p1 = 0;
        const auto t0 = std::chrono::steady_clock::now();
        READ_POINTER(handle, &p0);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        READ_POINTER(handle, &p1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bytes += static_cast<double>((p1 - p0) & (kRingBytes - 1));
    }
    const double expected = seconds * rate * frameWords * 4.0;
    state.counters["pace_pct"] = benchmark::Counter(expected > 0 ? bytes / expected * 100 : 0);
    StopTransfer(handle);
}

}  // namespace

BENCHMARK_CAPTURE(SimulatorRealTimePace, mode16_608ch_2048Hz, "16", 2048, 610)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(SimulatorRealTimePace, mode23_32ch_16384Hz, "23", 16384, 58)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(SimulatorSecondOfSignal, mode16_608ch_2048Hz, "16", 2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SimulatorSecondOfSignal, mode4_240ch_2048Hz, "4", 2048)
    ->Unit(benchmark::kMillisecond);
