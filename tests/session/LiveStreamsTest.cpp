/*
 * Tests the live-stream pieces without a session. TriggerChanges reports each sample where the low
 * 16 status bits change, across consecutive blocks. LiveStreams::Microvolts must match the file
 * reader's formula exactly. LiveStreams::Open and Publish refuse mismatched configs and sample
 * shapes. Trigger markers must reach an LSL inlet stamped by the same sample clock the test
 * replays.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bdf/DisplayScale.h"
#include "lsl/Inlet.h"
#include "lsl/LslClock.h"
#include "lsl/SampleClock.h"
#include "session/LiveStreams.h"
#include "support/Eventually.h"

namespace ondrix {
namespace {

using test::Eventually;

// Each case's expected changes use absolute sample numbers across all of its blocks.
struct ChangeCase {
    const char* name;
    std::vector<std::vector<uint32_t>> blocks;  // status words, block after block
    std::vector<TriggerChanges::Change> expected;
};

class TriggerChangesTable : public ::testing::TestWithParam<ChangeCase> {};

// `first` carries the running sample index from block to block. In "blocks", the blocks start at
// samples 0, 2 and 4, so the 6 in the second block is sample 3.
TEST_P(TriggerChangesTable, ReportsEachSampleWhoseInputsChanged) {
    const ChangeCase& c = GetParam();
    TriggerChanges changes;
    std::vector<TriggerChanges::Change> out;
    int64_t first = 0;
    for (const auto& block : c.blocks) {
        changes.Scan(block, first, out);
        first += static_cast<int64_t>(block.size());
    }
    ASSERT_EQ(out.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].sample, c.expected[i].sample) << c.name << " change " << i;
        EXPECT_EQ(out[i].state, c.expected[i].state) << c.name << " change " << i;
    }
}

// In upper_bits, masking with 0xFFFF gives 1, 1, 1, 0xFFFF, so changes are reported only at
// samples 0 and 3. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, TriggerChangesTable,
    ::testing::Values(
        // The state a run starts in is its first marker.
        ChangeCase{"steady", {{0, 0, 0}}, {{0, 0}}},
        ChangeCase{"changes", {{0, 1, 1, 3, 0}}, {{0, 0}, {1, 1}, {3, 3}, {4, 0}}},
        // A change at a block's first sample counts; none repeats across blocks.
        ChangeCase{"blocks", {{5, 5}, {5, 6}, {7}}, {{0, 5}, {3, 6}, {4, 7}}},
        // The status bits above the 16 inputs (gate, events) are not inputs.
        ChangeCase{
            "upper_bits", {{0x1u, 0xF4000001u, 0x00800001u, 0xFFFFu}}, {{0, 1}, {3, 0xFFFF}}}),
    [](const auto& param) { return std::string(param.param.name); });

// Maps the digital range -8388608..8388607 onto -262144..262143 uV, which is 32 digital steps per
// microvolt.
DisplayScale ElectrodeScale() {
    // The range the file gives an electrode.
    return DisplayScaleFor({"uV", "-262144", "262143", "-8388608", "8388607"});
}

TEST(LiveStreams, MicrovoltsAreTheFilesPhysicalValues) {
    const DisplayScale scale = ElectrodeScale();
    // The header's range, within a part of a digital step: the reader keeps a
    // whole-number offset.
    EXPECT_NEAR(LiveStreams::Microvolts(scale, -8388608), -262144.0, 1.0);
    EXPECT_NEAR(LiveStreams::Microvolts(scale, 8388607), 262143.0, 1.0);
    EXPECT_NEAR(LiveStreams::Microvolts(scale, 32), 1.0, 1.0 / 32);
    // Exactly what the reader and the exports compute from the same scale.
    for (int32_t d : {-1000000, -32, 0, 1, 32, 123456}) {
        // Compared with exact equality, not a tolerance, because the live value must be the same
        // float the reader produces.
        EXPECT_EQ(LiveStreams::Microvolts(scale, d),
                  static_cast<float>(scale.gain * (d + scale.offset) / 32.0))
            << d;
    }
}

// Two channels at positions 0 and 256, each with its own scale, at 512 Hz.
LiveStreamConfig TwoChannelConfig(const std::string& name) {
    LiveStreamConfig config;
    config.name = name;
    config.description.channels = {{"Fp1", 0}, {"EXG1", 256}};
    config.description.amplifier = "Simulated";
    config.rate = 512;
    config.scales = {ElectrodeScale(), ElectrodeScale()};
    return config;
}

// Open fails when the number of scales differs from the number of channels, and when the rate is
// 0.
TEST(LiveStreams, RefusesWhatDoesNotFit) {
    std::string error;
    LiveStreamConfig config = TwoChannelConfig("LiveRefuse");
    config.scales.pop_back();
    EXPECT_FALSE(LiveStreams::Open(config, error));
    EXPECT_FALSE(error.empty());
    config = TwoChannelConfig("LiveRefuse");
    config.rate = 0;
    EXPECT_FALSE(LiveStreams::Open(config, error));

    const auto streams = LiveStreams::Open(TwoChannelConfig("LiveRefuse"), error);
    ASSERT_TRUE(streams) << error;
    const std::vector<int32_t> digital(5);
    const std::vector<uint32_t> status(3);
    // Five values do not split into whole samples of two channels.
    EXPECT_FALSE(streams->Publish(digital, status, 0));
    // Status words must come in whole runs per sample.
    EXPECT_FALSE(streams->Publish(std::vector<int32_t>(6), std::span(status).first(2), 0));
    EXPECT_EQ(streams->SignalInfo().type, "EEG");
    EXPECT_EQ(streams->SignalInfo().channelCount, 2);
    EXPECT_EQ(streams->MarkerInfo().type, "Markers");
    EXPECT_EQ(streams->MarkerInfo().format, lsl::ChannelFormat::Int32);
    EXPECT_EQ(streams->SignalInfo().sourceId, TwoChannelConfig("x").description.SourceId());
}

// Publishing waits until the inlet is connected and the outlet sees a subscriber, so no early
// marker is missed.
TEST(LiveStreams, TriggerMarkersArriveStampedAtTheSampleThatChanged) {
    std::string error;
    const std::string name = "LiveTrig" + std::to_string(::getpid());
    const auto streams = LiveStreams::Open(TwoChannelConfig(name), error);
    ASSERT_TRUE(streams) << error;
    const auto inlet = lsl::Inlet::Open("name='" + name + "-Triggers'", {}, error);
    ASSERT_TRUE(inlet) << error;
    ASSERT_TRUE(Eventually([&] { return inlet->Connected() && streams->Subscribers() > 0; }));

    // Three cycles of 4 samples; the test's own clock follows the same cycles.
    lsl::SampleClock clock(512);
    // 0xF4000002 masks to 2, so only four markers are expected: 0 at sample 0, 2 at 2, 3 at 6 and
    // 1 at 8.
    const std::vector<std::vector<uint32_t>> blocks = {
        {0, 0, 2, 2}, {2, 0xF4000002u, 3, 3}, {1, 1, 1, 1}};
    std::vector<int32_t> values;
    std::vector<double> stamps;
    int64_t first = 0;
    const double start = lsl::LslClock();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::vector<int32_t> digital(blocks[b].size() * 2, 7);
        const double host = start + 0.01 * static_cast<double>(b);
        // Observe runs before Publish, just as the test's clock is observed before stamping.
        // Blocks are 10 ms apart in host time.
        streams->Observe(first + 4, host);
        ASSERT_TRUE(streams->Publish(digital, blocks[b], first));
        clock.Observe(first + 4, host);
        for (int64_t s = 0; s < 4; ++s) {
            const double stamp = clock.Stamp(first + s);
            const int32_t state =
                static_cast<int32_t>(blocks[b][static_cast<std::size_t>(s)] & 0xFFFF);
            if (values.empty() || values.back() != state) {
                values.push_back(state);
                stamps.push_back(stamp);
            }
        }
        first += 4;
    }
    std::vector<lsl::Marker> got;
    // Collects markers until at least the expected number arrive; the exact-size check that
    // follows catches any extras.
    ASSERT_TRUE(Eventually([&] {
        for (auto& m : inlet->Take()) got.push_back(m);
        return got.size() >= values.size();
    }));
    ASSERT_EQ(got.size(), values.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_FALSE(got[i].isText);
        EXPECT_EQ(got[i].value, values[i]) << i;
        // Timestamps are compared exactly, since both sides come from the same SampleClock
        // sequence.
        EXPECT_EQ(got[i].timestamp, stamps[i]) << i;
    }
    EXPECT_EQ(streams->Dropped(), 0u);
}

}  // namespace
}  // namespace ondrix
