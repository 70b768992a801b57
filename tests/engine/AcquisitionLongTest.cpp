// Ten minutes of signal through the engine at two speed modes, with every
// channel on: batches of varying size that often end inside a frame, the
// pointer wrapping the ring many times, every channel buffer wrapping too.
// Each value a reader takes must be the simulator's for its frame.

#include <gtest/gtest.h>

#include <vector>

#include "EngineTestSupport.h"

namespace ondrix {
namespace {

using test::BatchChecker;
using test::SimEngine;

// The simulator's values computed from its signal functions, frame terms
// cached per batch, so ten minutes of 608 channels check in seconds.
class SimModel {
  public:
    explicit SimModel(int mode) {
        params_.mode = mode;  // the other parameters are the simulator's defaults
        const sim::SimMode layout = sim::SimModeLayout(mode);
        for (int c = 0; c < layout.pinChannels + layout.extraChannels; ++c) {
            channels_.push_back(sim::SimChannelTerms(c, layout.pinChannels, layout.rate, 1));
        }
    }
    void Prepare(int64_t first, int64_t frames) {
        first_ = first;
        frames_.clear();
        for (int64_t f = first; f < first + frames; ++f) {
            frames_.push_back(sim::SimFrameTerms(params_, f));
        }
    }
    int32_t Value(int slot, int64_t frame) const {
        const sim::SimFrame& f = frames_[static_cast<size_t>(frame - first_)];
        if (slot <= 1) return static_cast<int32_t>((f.status >> 8) & 0xFFFF);
        return sim::SimChannelValue(channels_[static_cast<size_t>(slot - 2)], f);
    }

  private:
    sim::SimParams params_;
    std::vector<sim::SimChannel> channels_;
    std::vector<sim::SimFrame> frames_;
    int64_t first_ = 0;
};

void RunTenMinutes(int mode, int pins, int extras, const std::vector<int>& cells) {
    SimEngine e(mode);
    e.Settle();
    e.SwitchOn(cells);
    e.Go(pins, extras);
    ASSERT_EQ(e.engine.Channels().Count(), 1 + static_cast<int>(cells.size()));

    SimModel model(mode);
    BatchChecker checker([&](int slot, int64_t frame) { return model.Value(slot, frame); });
    const int64_t fw = e.engine.State().frameWords;
    const int64_t tenMinutes = 600 * int64_t{ModeFromNumber(mode).rate};
    const uint64_t startWords = e.engine.State().consumedWords;
    int64_t delivered = 0;
    for (int i = 0; delivered < tenMinutes; ++i) {
        const int64_t step = 300 + (i * 131) % 400;
        const int64_t lag = (i * 89) % fw;
        e.sim.Set("PointerLagWords", lag);
        e.sim.step(step);
        // Only the whole frames the driver reports may be taken.
        const int64_t reported = (e.sim.Frame() - e.sessionStart) * fw - lag;
        const int64_t first = e.NextFrame();
        const uint64_t before = e.engine.State().consumedWords;
        e.engine.Cycle();
        ASSERT_EQ(static_cast<int64_t>(e.engine.State().consumedWords), reported / fw * fw)
            << "cycle " << i;
        const auto frames = static_cast<int64_t>((e.engine.State().consumedWords - before) / fw);
        model.Prepare(first, frames);
        for (int slot : {1, 2, 1 + pins + extras}) {
            if (frames > 0) {
                ASSERT_EQ(model.Value(slot, first), test::ExpectedValue(slot, first))
                    << "the model follows the simulator";
            }
        }
        ASSERT_TRUE(checker.Check(e.TakeCopies(), first, frames)) << "cycle " << i;
        delivered += frames;
    }
    EXPECT_TRUE(e.prompt.Shown().empty());
    EXPECT_GT((e.engine.State().consumedWords - startWords) / SampleRing::kWords, 70u)
        << "the ring wrapped many times";
}

TEST(AcquisitionLongTest, TenMinutesAtMode4With240Channels) {
    std::vector<int> cells;
    for (int i = 0; i < 232; ++i) cells.push_back(i);
    for (int k = 0; k < 8; ++k) cells.push_back(256 + k);
    RunTenMinutes(4, 232, 8, cells);
}

TEST(AcquisitionLongTest, TenMinutesAtMode16With608Channels) {
    std::vector<int> cells;
    for (int i = 0; i < 608; ++i) cells.push_back(i);
    RunTenMinutes(16, 608, 0, cells);
}

}  // namespace
}  // namespace ondrix
