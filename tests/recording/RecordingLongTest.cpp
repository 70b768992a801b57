// Thirty minutes of signal at mode 16 with all 608 channels on, recorded as
// one stretch of 1-s records in step mode as fast as the machine goes, then
// read back record by record: every sample must be the simulator's.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "recording/RecordingFileState.h"
#include "recording/RecordingRig.h"

namespace ondrix::test {
namespace {

constexpr int kMode = 16;
constexpr int kChannels = 608;
constexpr int kRate = 2048;
// Each record holds one second, so 30 × 60 = 1800 records. The status channel must carry kRate
// samples per record, which the test asserts after the run.
constexpr int64_t kRecords = 30 * 60;
// At 3,741,888 bytes per record, 1800 records come to about 6.7 GB. The extra room up to 10 GiB is
// the margin the skip message quotes.
constexpr uint64_t kNeededBytes = 10ull << 30;

// The simulator's values from its signal functions, channel terms computed
// once and frame terms per record, so the check keeps pace with the run.
class SimModel {
  public:
    SimModel() {
        params_.mode = kMode;
        for (int c = 0; c < kChannels; ++c) {
            channels_.push_back(sim::SimChannelTerms(c, kChannels, kRate, 1));
        }
    }
    // Replaces the frame terms with those of frames first to first + frames - 1. Inputs and Value
    // index relative to first_, so they are only valid inside the range prepared last.
    void Prepare(int64_t first, int64_t frames) {
        first_ = first;
        frames_.clear();
        for (int64_t f = first; f < first + frames; ++f) {
            frames_.push_back(sim::SimFrameTerms(params_, f));
        }
    }
    // Takes the 16 input bits held in bits 8 to 23 of the simulated frame's status word.
    uint32_t Inputs(int64_t frame) const { return (At(frame).status >> 8) & 0xFFFF; }
    int32_t Value(int channel, int64_t frame) const {
        return sim::SimChannelValue(channels_[static_cast<size_t>(channel)], At(frame));
    }

  private:
    const sim::SimFrame& At(int64_t frame) const {
        return frames_[static_cast<size_t>(frame - first_)];
    }
    sim::SimParams params_;
    std::vector<sim::SimChannel> channels_;
    std::vector<sim::SimFrame> frames_;
    int64_t first_ = 0;
};

TEST(RecordingLongTest, ThirtyMinutesAtMode16WithEveryChannel) {
    TempFolder folder;
    struct statvfs fs {};
    ASSERT_EQ(statvfs(folder.Path().c_str(), &fs), 0);
    // The available block count is in units of f_frsize, so the product gives the free bytes.
    const uint64_t freeBytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    if (freeBytes < kNeededBytes) {
        GTEST_SKIP() << "needs 10 GB free in " << folder.Path().string()
                     << " for a 6.7-GB recording; " << (freeBytes >> 20) << " MB free";
    }

    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.AcqMode = 0;
    std::vector<int> cells;
    for (int i = 0; i < kChannels; ++i) cells.push_back(i);
    RecordingRig rig(kMode, acq, cells, kChannels, 0, RecordingRig::Batches::Direct);
    const std::string path = folder / "long.bdf";
    ASSERT_TRUE(rig.CreateFile(path));
    ASSERT_TRUE(rig.Go());
    // The status channel plus one entry for each of the 608 cells.
    ASSERT_EQ(rig.engine.Channels().Count(), kChannels + 1);

    rig.session.ManualWrite();
    // Records run back to back from the first sample of this cycle. Record k therefore starts at
    // frame start + k × 2048.
    const int64_t start = rig.Cycle(512);
    // Batches of varying size; the last record completes at the sample after it.
    for (int i = 0; rig.NextFrame() <= start + kRecords * kRate; ++i) {
        rig.Cycle(300 + (i * 131) % 400);
    }
    rig.session.Pause();
    rig.Stop(512);
    // gtest builds the streamed message only on failure, so Shown()[0] is reached only when the
    // list is not empty.
    ASSERT_TRUE(rig.prompt.Shown().empty()) << rig.prompt.Shown()[0].text;
    ASSERT_TRUE(rig.enginePrompt.Shown().empty()) << rig.enginePrompt.Shown()[0].text;
    const int64_t written = rig.file.RecordCount();
    // The stop finishes the record in progress, so the file can hold more than kRecords records
    // but never fewer.
    ASSERT_GE(written, kRecords);

    BdfFile& file = rig.file;
    ASSERT_EQ(file.StatusSamplesPerRecord(), kRate);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.TotalSamples()) * 3);
    RecordSlot slot;
    slot.buffer = bytes.data();
    SimModel model;
    for (int64_t k = 0; k < written; ++k) {
        ASSERT_TRUE(file.ReadRecord(k, slot)) << "record " << k;
        const int64_t first = start + k * kRate;
        model.Prepare(first, kRate);
        for (int i = 0; i < kRate; ++i) {
            // The status sample must equal the 16 input bits exactly, so the top byte of the
            // 24-bit word has to be zero.
            const uint32_t status =
                static_cast<uint32_t>(Get24(bytes.data() + (file.StatusOffset() + i) * 3));
            ASSERT_EQ(status & 0xFFFFFFu, model.Inputs(first + i))
                << "record " << k << " status " << i;
        }
        const auto& channels = file.Channels();
        for (int c = 0; c < kChannels; ++c) {
            const uint8_t* at = bytes.data() + static_cast<size_t>(channels[c].offset) * 3;
            for (int i = 0; i < kRate; ++i, at += 3) {
                const int32_t got = Get24(at);
                // FAIL() ends the test at the first sample that differs.
                if (got != model.Value(c, first + i)) {
                    FAIL() << "record " << k << " channel " << c << " sample " << i << ": " << got
                           << " != " << model.Value(c, first + i);
                }
            }
        }
    }

    file.Close();
    EXPECT_EQ(rig.settings.RecordingFileState, kFileStateNone);
    // 64 annotation samples plus 609 channels × 2048 samples, 3 bytes each: 3,741,888 bytes.
    const int64_t recordBytes = (64 + (kChannels + 1) * int64_t{kRate}) * 3;
    // A 256-byte main header plus one 256-byte signal header each for 608 data channels, the
    // status and the annotations: 611 × 256 = 156,416.
    const int headerBytes = (kChannels + 3) * 256;
    EXPECT_EQ(std::filesystem::file_size(path),
              static_cast<uintmax_t>(headerBytes + written * recordBytes));
    char count[16];
    // The record count, zero-padded to seven digits (1800 becomes "0001800"), must sit at bytes
    // 236 to 242 of the main header.
    std::snprintf(count, sizeof count, "%07lld", static_cast<long long>(written));
    std::ifstream in(path, std::ios::binary);
    std::string main(256, '\0');
    in.read(main.data(), 256);
    EXPECT_EQ(main.substr(236, 7), count);
}

}  // namespace
}  // namespace ondrix::test
