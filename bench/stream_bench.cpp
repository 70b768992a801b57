// Cost and latency of the live stream at mode 16 (608 channels at 2048 Hz),
// against the simulated amplifier paced in real time (a 50-ms cycle), with
// 0, 1 and 4 subscribers (the reference LSL peer, one process each, so their
// work is not counted), and with one subscriber in this process that reads
// as the bytes come. "outlet_core_percent" is the share of one core the
// publisher and the outlets' io threads need beyond the acquisition cycle
// (the process's CPU time minus the cycling thread's and the in-process
// subscriber's); "lost_samples" counts samples a subscriber did not get.
// Latency is from the end of the cycle that took a sample to its arrival:
// for the peers per pulled chunk ("latency_p99_ms", which includes the
// peer's own pulling rhythm), for the in-process subscriber per sample
// ("sample_latency_p50_ms", "sample_latency_p99_ms").

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FeedTimer.h"
#include "SimulatedEngine.h"
#include "bdf/BdfHeader.h"
#include "engine/AcquisitionEngine.h"
#include "engine/AmplifierDriver.h"
#include "engine/ChannelList.h"
#include "engine/HeadlessEngineHost.h"
#include "engine/RecordingMessage.h"
#include "lsl/LslClock.h"
#include "lsl/LslPeer.h"
#include "session/HardwarePanelModel.h"
#include "session/LivePublisher.h"
#include "settings/ProgramSettings.h"
#include "support/SimLibrary.h"

namespace ondrix {
namespace {

constexpr int kCyclesPerSecond = 20;
constexpr int kSeconds = 10;

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Hands each batch to the publisher with its run count and the time now, as
// the session's relay does, and notes when each batch's samples were taken.
class Relay : public RecordingMailbox {
  public:
    bool Post(msg::NewBatch batch) override {
        if (publisher != nullptr) {
            const double now = lsl::LslClock();
            if (cycleEnds.empty()) firstPublished = batch.first;
            cycleEnds.push_back({batch.first + batch.count, now});
            publisher->Post(batch, batch.first + batch.count, now);
        }
        return true;
    }
    // The end of the cycle that took run sample `sample`.
    double CycleEndOf(int64_t sample) const {
        const auto it = std::upper_bound(
            cycleEnds.begin(), cycleEnds.end(), sample,
            [](int64_t s, const std::pair<int64_t, double>& end) { return s < end.first; });
        return it == cycleEnds.end() ? cycleEnds.back().second : it->second;
    }
    LivePublisher* publisher = nullptr;
    int64_t firstPublished = 0;
    std::vector<std::pair<int64_t, double>> cycleEnds;  // (run samples after it, time)
};

// `subscribers` peers, and with `timed` one subscriber in this process.
void StreamCost(benchmark::State& state, int subscribers, bool timed) {
    if (subscribers > 0) {
        if (auto missing = test::LslPeer::Missing()) {
            state.SkipWithError(missing->c_str());
            return;
        }
    }
    bench::SimulatedEngine simulated(16, 608, 0);
    test::SimLibrary& sim = simulated.sim;
    AcquisitionEngine& engine = simulated.engine;
    Relay relay;
    engine.SetRecordingMailbox(&relay);

    const int rate = ModeFromNumber(16).rate;
    const std::string name = "OndrixBench" + std::to_string(::getpid());
    LiveStreamConfig config;
    config.name = name;
    config.rate = rate;
    {
        std::lock_guard data(engine.DataLock());
        for (int i = 0; i < engine.Channels().Count(); ++i) {
            const AcqChannel& channel = engine.Channels()[i];
            if (channel.id < 0) continue;
            config.description.channels.push_back({channel.name, channel.id});
            config.scales.push_back(DisplayScaleFor(BdfHeader::DataChannelRange()));
        }
    }
    std::string error;
    auto streams = LiveStreams::Open(config, error);
    if (!streams) throw std::runtime_error(error);
    LivePublisher publisher(std::move(streams), engine.DataLock());

    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("ondrix-stream-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::unique_ptr<test::LslPeer>> peers;
    for (int k = 0; k < subscribers; ++k) {
        const std::string prefix = (dir / ("rx" + std::to_string(k))).string();
        peers.push_back(std::make_unique<test::LslPeer>(
            std::vector<std::string>{"receive", "--name", name, "--seconds",
                                     std::to_string(kSeconds + 6), "--out", prefix, "--timeout",
                                     "10"},
            kSeconds + 30, dir / ("rx" + std::to_string(k) + ".txt")));
    }
    std::unique_ptr<bench::FeedTimer> timer;
    if (timed) timer = std::make_unique<bench::FeedTimer>(publisher.Streams().SignalInfo());
    const int expected = subscribers + (timed ? 1 : 0);
    for (int i = 0; i < 3000 && publisher.Streams().Subscribers() < expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (publisher.Streams().Subscribers() < expected) {
        state.SkipWithError("the subscribers did not come");
        return;
    }

    engine.AllocateBuffers();
    engine.StartRunning();
    engine.Cycle();  // takes the bearings
    relay.publisher = &publisher;

    double outletCpu = 0;
    for (auto _ : state) {
        const double processStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double cycleStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
        auto next = std::chrono::steady_clock::now();
        for (int t = 0; t < kSeconds * kCyclesPerSecond; ++t) {
            next += std::chrono::milliseconds(1000 / kCyclesPerSecond);
            std::this_thread::sleep_until(next);
            // Exactly `rate` samples a second, as the amplifier's clock gives.
            sim.step((t + 1) * rate / kCyclesPerSecond - t * rate / kCyclesPerSecond);
            engine.Cycle();
        }
        publisher.WaitUntilIdle();
        const double process = Seconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        const double cycling = Seconds(CLOCK_THREAD_CPUTIME_ID) - cycleStart;
        outletCpu += process - cycling;
        state.SetIterationTime(kSeconds);
    }
    relay.publisher = nullptr;

    int64_t lost = 0;
    std::vector<double> sampleLatencies;
    if (timer) {
        // The last bytes are on their way; give them a moment, then end.
        for (int i = 0; i < 500 && timer->Received() < publisher.Published(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        timer->Stop();
        outletCpu -= timer->CpuSeconds();
        const auto& arrivals = timer->Arrivals();
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            const auto sample = relay.firstPublished + static_cast<int64_t>(i);
            sampleLatencies.push_back(arrivals[i] - relay.CycleEndOf(sample));
        }
        lost += publisher.Published() - static_cast<int64_t>(arrivals.size());
    }
    std::vector<double> latencies;
    const int64_t published = publisher.Published();
    for (int k = 0; k < subscribers; ++k) {
        peers[static_cast<std::size_t>(k)]->Wait();
        const std::string prefix = (dir / ("rx" + std::to_string(k))).string();
        const auto times = test::ReadAll<double>(prefix + ".times");
        const auto arrival = test::ReadAll<double>(prefix + ".arrival");
        lost += published - static_cast<int64_t>(times.size());
        // A chunk: the samples pulled at one arrival time; its newest sample
        // was stamped with the end of the cycle that took it.
        for (std::size_t i = 0; i < arrival.size() && i < times.size(); ++i) {
            const bool chunkEnd = i + 1 == arrival.size() || arrival[i + 1] != arrival[i];
            if (chunkEnd) latencies.push_back(arrival[i] - times[i]);
        }
    }
    std::filesystem::remove_all(dir);
    const auto seconds = static_cast<double>(state.iterations()) * kSeconds;
    state.counters["outlet_core_percent"] = 100.0 * outletCpu / seconds;
    state.counters["lost_samples"] = static_cast<double>(lost);
    if (!latencies.empty()) state.counters["latency_p99_ms"] = 1000.0 * Percentile(latencies, 0.99);
    if (!sampleLatencies.empty()) {
        state.counters["sample_latency_p50_ms"] = 1000.0 * Percentile(sampleLatencies, 0.5);
        state.counters["sample_latency_p99_ms"] = 1000.0 * Percentile(sampleLatencies, 0.99);
    }
}

BENCHMARK_CAPTURE(StreamCost, mode16_no_subscriber, 0, false)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StreamCost, mode16_one_subscriber, 1, false)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StreamCost, mode16_four_subscribers, 4, false)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StreamCost, mode16_timed_subscriber, 0, true)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ondrix
