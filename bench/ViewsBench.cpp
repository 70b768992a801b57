// Cost of a live view's thread per second of signal: deriving, drawing every
// acquisition cycle's block into the pages and refreshing the screen every
// 20 ms, for a 1600 x 900 plot with an 8-s window at 2048 Hz. The time per
// iteration is the cost of one second of signal; "core_share" is that as a
// fraction of one core.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <vector>

#include "dsp/DisplayFilter.h"
#include "engine/AcqChannel.h"
#include "views/TraceDeriver.h"
#include "views/TraceLayout.h"
#include "views/TraceRenderer.h"

namespace ondrix {
namespace {

constexpr int kRate = 2048;
constexpr int kCycleMs = 20;  // acquisition cycle and refresh period

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "views_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// Two seconds of EEG-like signal per channel, read in cycles as the engine
// leaves them: each block starts one value before its new ones.
class Signal {
  public:
    explicit Signal(int traces) : data_(static_cast<std::size_t>(traces + 1)) {
        for (int c = 0; c <= traces; ++c) {
            auto& d = data_[static_cast<std::size_t>(c)];
            d.resize(2 * kRate + 2);
            for (std::size_t t = 0; t < d.size(); ++t) {
                const double s = static_cast<double>(t) / kRate;
                d[t] = c == 0 ? static_cast<int32_t>((t / 512) % 2 ? 0x0004 : 0x0000)
                              : static_cast<int32_t>(1600 * std::sin(2 * M_PI * 10 * s + c) +
                                                     400 * std::sin(2 * M_PI * 50 * s) +
                                                     (static_cast<int>(t * 7919 + c * 31) % 300));
            }
            AcqChannel ch{};
            ch.Construct(c == 0 ? 0 : c + 1, c == 0 ? -1 : c - 1, 0, static_cast<int>(d.size()) - 1,
                         kRate, nullptr, 1);
            ch.items = d.data() + 1;
            channels_.push_back(ch);
        }
    }

    // The channels after a cycle that brought n values from sample `start` on.
    const std::vector<AcqChannel>& Cycle(int start, int n) {
        for (AcqChannel& c : channels_) {
            c.readPos = start % kRate - 1;
            c.cycleCount = n;
        }
        return channels_;
    }

  private:
    std::vector<std::vector<int32_t>> data_;
    std::vector<AcqChannel> channels_;
};

void BM_LiveViewSecond(benchmark::State& state) {
    App();
    const int traces = static_cast<int>(state.range(0));
    std::array<uint8_t, 640> display{};
    for (int p = 0; p < traces; ++p) display[static_cast<std::size_t>(p)] = 255;
    ChannelSet set;
    set.count = 256;
    TraceLayout layout;
    layout.Build(display.data(), nullptr, {}, false, set);
    TraceRenderer renderer;
    renderer.SetRate(kRate, 8);
    renderer.Resize(1600 + TraceRenderer::kMargin, 900);
    renderer.SetLayout(layout);
    renderer.SetScrolling(state.range(1) != 0);
    DisplayFilter filter;
    filter.Rebuild(traces, 0, 0, kRate);
    TraceDeriver deriver;
    Signal signal(traces);
    DrawParams params;
    int64_t now = 1;
    int sample = 0;
    for (auto _ : state) {
        // One second: 50 cycles of 41 or 40 values (2048 per second).
        for (int k = 0; k < 1000 / kCycleMs; ++k) {
            const int n = (k + 1) * kRate * kCycleMs / 1000 - k * kRate * kCycleMs / 1000;
            const auto& channels = signal.Cycle(sample, n);
            deriver.Read(channels.data(), static_cast<int>(channels.size()), n, layout);
            deriver.Finish(layout, filter);
            renderer.DrawBlock(deriver, params, false);
            renderer.Refresh(now);
            renderer.TakeDirty();
            sample += n;
            now += kCycleMs;
        }
    }
    // Seconds of work per second of signal: the share of one core.
    state.counters["core_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("per second of signal");
}

// Arguments: traces, and 0 sweeping or 1 scrolling.
BENCHMARK(BM_LiveViewSecond)
    ->ArgsProduct({{64, 256}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace ondrix
