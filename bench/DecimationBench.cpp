// Decimation cost as the acquisition cycle pays it: per cycle every channel
// of the list is begun and fed its new samples, then the cycle ends.
// Reported as CPU time per second of signal (0.05 = 5 % of one core).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/DecimationFilter.h"

namespace {

using ondrix::DecimationFilter;

void DecimateOneSecond(benchmark::State& state) {
    const int dataChannels = static_cast<int>(state.range(0));
    const int inputRate = static_cast<int>(state.range(1));
    const int outputRate = static_cast<int>(state.range(2));
    const bool decimateStatus = state.range(3) != 0;
    const int factor = inputRate / outputRate;
    const int cycleSamples = inputRate / 8;  // a 125 ms timer tick
    const int entries = dataChannels + 1;

    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> value(-(1 << 23), (1 << 23) - 1);
    std::vector<int32_t> samples(static_cast<size_t>(entries) * cycleSamples);
    for (int32_t& v : samples) v = value(rng);

    DecimationFilter filter;
    filter.Design(factor, decimateStatus ? factor : 1, entries);
    int64_t produced = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 8; ++cycle) {
            for (int c = 0; c < entries; ++c) {
                filter.BeginChannel(c, c == 0);
                const int32_t* in = samples.data() + static_cast<size_t>(c) * cycleSamples;
                for (int k = 0; k < cycleSamples; ++k) {
                    int32_t out;
                    produced += filter.Feed(in[k], out);
                    benchmark::DoNotOptimize(out);
                }
            }
            filter.EndCycle();
        }
    }
    benchmark::DoNotOptimize(produced);
    // One iteration is one second of signal, so seconds per iteration is the
    // share of one core.
    state.counters["core_per_signal_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["input_samples"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * entries * inputRate, benchmark::Counter::kIsRate);
}

BENCHMARK(DecimateOneSecond)
    ->ArgNames({"channels", "in_Hz", "out_Hz", "trigDec"})
    ->Args({608, 2048, 512, 0})
    ->Args({608, 2048, 512, 1})
    ->Args({608, 2048, 128, 0})
    ->Args({128, 16384, 512, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
