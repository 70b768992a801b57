/*
 * Tests the decimation filter inside the acquisition cycle. With the data rate lowered from 2048
 * to 512 Hz, each channel buffer filled over cycles of uneven length must equal the reference
 * decimation applied at once to the simulator's values. It also checks three other cases: keeping
 * the mode's rate designs no filter, stopping frees the filter, and list entries beyond the design
 * pass through unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SimControl.h"
#include "dsp/DecimationFilter.h"
#include "dsp/DecimationReference.h"
#include "engine/FilterDecimationStep.h"

namespace ondrix {
namespace {

using test::ExpectedValue;
using test::SimControl;
using Result = AcquisitionControl::GoResult;

// Two seconds at 2048 Hz, in cycles of uneven length.
constexpr int64_t kBatches[] = {1000, 1048, 3, 2045};
// 1000 + 1048 + 3 + 2045 = 4096 frames, two seconds at 2048 Hz. The batch of 3 is shorter than the
// factor of 4.
constexpr int64_t kFrames = 4096;

TEST(DecimationCycle, FilteredBuffersEqualTheFilterAppliedOfflineToTheSimulator) {
    const struct {
        bool decimateTrigger;
        int statusRate;
    } cases[] = {{false, 2048}, {true, 512}};
    // The status channel runs once at full rate and once decimated to 512 Hz like the data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimateTrigger ? "trigger decimated" : "trigger at full rate");
        SimControl s(4);
        s.e.host.dataRate = 512;
        s.e.host.statusRate = c.statusRate;
        s.e.SwitchOn({0, 1, 5, 256});
        // Read before Go and handed to the reference status decimation below.
        uint32_t lastStatus = DecimationFilter::LastStatus();
        s.Go(8, 2);

        const DecimationFilter& filter = s.control.Filter();
        ASSERT_TRUE(filter.Active());
        // Factor 4 is 2048 over the data rate of 512.
        ASSERT_EQ(filter.Factor(), 4);
        EXPECT_EQ(filter.DecimateStatus(), c.decimateTrigger);
        // The cycle that opened the driver saw frames but delivered none.
        EXPECT_EQ(filter.Position(), 0);
        EXPECT_EQ(filter.Phase(), 3);

        const int64_t first = s.e.NextFrame();
        for (const int64_t frames : kBatches) s.Deliver(frames);
        ASSERT_EQ(s.e.NextFrame() - first, kFrames);

        const ChannelList& list = s.e.engine.Channels();
        ASSERT_EQ(list.Count(), 5);
        for (int i = 0; i < list.Count(); ++i) {
            const int slot = list[i].slot;
            SCOPED_TRACE(list[i].name);
            std::vector<int32_t> input;
            for (int64_t k = 0; k < kFrames; ++k) input.push_back(ExpectedValue(slot, first + k));
            const std::vector<int32_t> buffer = s.Buffer(i);
            if (slot == 0) {
                EXPECT_EQ(list[i].rate, c.statusRate);
                // Two seconds of status are 4096 values at full rate and 1024 when decimated.
                EXPECT_EQ(buffer.size(), static_cast<size_t>(2 * c.statusRate));
                EXPECT_EQ(buffer,
                          DecimationReference::Status(4, c.decimateTrigger, input, lastStatus));
            } else {
                EXPECT_EQ(list[i].rate, 512);
                // Two seconds at 512 Hz are 1024 values.
                EXPECT_EQ(buffer.size(), 2u * 512u);
                EXPECT_EQ(buffer, DecimationReference::Data(filter.Taps(), 4, input));
            }
        }

        // Stop frees the filter; later monitoring cycles feed nothing.
        const int position = filter.Position();
        const int phase = filter.Phase();
        // Go on a running engine stops it.
        ASSERT_EQ(s.control.Go(), Result::Stopped);
        EXPECT_FALSE(filter.Active());
        s.Deliver(100);
        s.Deliver(100);
        // Later cycles leave the filter's position and phase, and the channel buffers, as they
        // were.
        EXPECT_EQ(filter.Position(), position);
        EXPECT_EQ(filter.Phase(), phase);
        EXPECT_EQ(s.Buffer(1).size(), 2u * 512u);
    }
}

TEST(DecimationCycle, KeepingTheOriginalRateDesignsNoFilter) {
    SimControl s(4);
    s.e.SwitchOn({0, 1});
    s.Go(8, 0);
    // The host's rates default to the mode's own rate, so no filter is designed and values pass
    // one per frame.
    EXPECT_FALSE(s.control.Filter().Active());
    const int64_t first = s.Deliver(300);
    for (int i = 0; i < 2; ++i) {
        const int slot = s.e.engine.Channels()[i].slot;
        const std::vector<int32_t> buffer = s.Buffer(i);
        ASSERT_EQ(buffer.size(), 300u);
        for (int64_t k = 0; k < 300; ++k) ASSERT_EQ(buffer[k], ExpectedValue(slot, first + k));
    }
}

// A list rebuilt after the design (a run ended by a failing cycle keeps its
// filter until the next Go) must not end the cycle on the timer thread.
TEST(DecimationCycle, EntriesBeyondTheDesignPassUnchanged) {
    DecimationFilter filter;
    FilterDecimationStep step(filter);
    EXPECT_FALSE(step.BeginChannel(0, true)) << "no filter designed";
    filter.Design(4, 1, 2);
    // Design(4, 1, 2) covers entries 0 and 1 only. Entry 2, added after the design, must report
    // false rather than fail.
    EXPECT_TRUE(step.BeginChannel(0, true));
    EXPECT_TRUE(step.BeginChannel(1, false));
    EXPECT_FALSE(step.BeginChannel(2, false));
    step.EndPass();
}

}  // namespace
}  // namespace ondrix
