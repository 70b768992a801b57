// A minute of real-time recording with ondrix-rec against the simulated
// amplifier, continuous, triggered and decimated; every sample read back
// from the file is checked against the simulator's values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"
#include "dsp/DecimationFilter.h"
#include "dsp/DecimationReference.h"

namespace ondrix::test {
namespace {

constexpr int kSeconds = 60;
constexpr int kRate = 2048;
// Every electrode of mode 16 (positions from 256 on are its pins past H32).
const std::vector<std::string> kAllOf608 = {"--modules", "76", "--channels", "A1-H32,EXG1-EXG352"};

std::vector<std::string> Args(const std::string& out, std::vector<std::string> more) {
    std::vector<std::string> args = {"--out", out, "--seconds", std::to_string(kSeconds)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

class RecorderLongTest : public ::testing::Test {
  protected:
    // Records, then checks the run ended well and the file passes ondrix-bdf.
    ChildResult Record(const std::vector<std::pair<std::string, std::string>>& sim,
                       const std::vector<std::string>& args) {
        const std::string ini = SimSettings(home, sim);
        ChildResult run = ChildRun::Run(home, ChildRun::Program("ondrix-rec"), args, ini);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        const ChildResult verify = BdfTool(home, {"verify", out});
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
        return run;
    }

    TempFolder home;
    const std::string out = home / "run.bdf";
};

TEST_F(RecorderLongTest, AllChannelsOfMode16ContinuouslyForAMinute) {
    const ChildResult run = Record({{"Mode", "16"}, {"Seed", "7"}},
                                   Args(out, {"--manual-write", "--record-ms", "1000", kAllOf608[0],
                                              kAllOf608[1], kAllOf608[2], kAllOf608[3]}));
    RecordedFile rec(out);
    ASSERT_TRUE(rec.Ok());
    ASSERT_EQ(rec.File().Channels().size(), 608u);
    ASSERT_EQ(rec.File().DataSamplesPerRecord(), kRate);
    // The stop lets the record in progress complete, and nothing after it starts.
    const int64_t values = ValuesRecorded(run);
    EXPECT_EQ(rec.Records(), values / kRate);
    EXPECT_NEAR(static_cast<double>(rec.Records()), kSeconds, 1.0);

    const std::vector<int> words = WordsOf(rec, 608);
    const auto first = FindFrame(words[0], FirstValues(rec, 0, 8), kSeconds * kRate);
    ASSERT_TRUE(first.has_value()) << "the first record is none of the simulator's frames";
    ExpectContinuous(rec, {[&](size_t c, int64_t k) { return SimData(words[c], *first + k); },
                           [&](int64_t k) { return SimInputs(*first + k); }});
    ReportRun("mode 16, 608 channels", run, rec.Records(), kRate);
}

TEST_F(RecorderLongTest, TriggeredRecordsOfMode4WithPreTriggerForAMinute) {
    // One rising edge of input 0 a second, at every multiple of 2048 frames.
    const ChildResult run =
        Record({{"Mode", "4"}, {"Seed", "11"}, {"TriggerBits", "1"}, {"TriggerPeriodMs", "1000"}},
               Args(out, {"--modules", "29", "--touchproofs", "--channels", "A1-H8,EXG1-EXG8",
                          "--triggered", "--trigger-rising", "0x1", "--pretrigger-ms", "200",
                          "--record-ms", "1000"}));
    RecordedFile rec(out);
    ASSERT_TRUE(rec.Ok());
    BdfFile& file = rec.File();
    ASSERT_EQ(file.Channels().size(), 240u);
    // The file does not say how much of a record came before its trigger.
    const int32_t p = kRate * 200 / 1000;
    const int32_t spr = file.DataSamplesPerRecord();
    ASSERT_EQ(file.StatusSamplesPerRecord(), spr);
    EXPECT_NEAR(static_cast<double>(rec.Records()), kSeconds, 1.0);

    // The first record's data start P frames before a trigger edge.
    const std::vector<int> words = WordsOf(rec, 232);
    const auto start =
        FindFrame(words[0], FirstValues(rec, 0, 8), kSeconds * kRate, kRate, kRate - p);
    ASSERT_TRUE(start.has_value()) << "the first record does not start before a trigger";
    const int64_t firstTrigger = *start + p;

    // Every edge gives the next record: data from P frames before it, and the
    // status with the trigger sample twice, at P - 1 and at P.
    for (int64_t r = 0; r < rec.Records(); ++r) {
        const int64_t t = firstTrigger + r * kRate;
        ASSERT_TRUE(rec.Load(r));
        for (size_t c = 0; c < words.size(); ++c) {
            const int32_t offset = file.Channels()[c].offset;
            for (int32_t j = 0; j < spr; ++j) {
                const int32_t want = SimData(words[c], t - p + j);
                if (rec.At(offset, j) != want) {
                    FAIL() << "record " << r << " channel " << c << " sample " << j;
                }
            }
        }
        for (int32_t j = 0; j < spr; ++j) {
            const int64_t frame = j < p ? t - p + 1 + j : t + (j - p);
            if (rec.Status(j) != SimInputs(frame)) {
                FAIL() << "record " << r << " status sample " << j;
            }
        }
        AnnotationFields fields;
        ASSERT_TRUE(ReviewOpener::DecodeRecord(file, r, fields));
        EXPECT_EQ(fields.kind, "Trg") << "record " << r;
        EXPECT_EQ(fields.set & 1u, 1u) << "record " << r;
    }
    ReportRun("mode 4, 240 channels, triggered", run, rec.Records(), kRate);
}

TEST_F(RecorderLongTest, DecimatedTo512HzEqualsTheFilterAppliedOfflineToTheSimulator) {
    constexpr int kFactor = 4;
    constexpr int kOutRate = kRate / kFactor;
    const ChildResult run =
        Record({{"Mode", "16"}, {"Seed", "5"}},
               Args(out, {"--manual-write", "--record-ms", "1000", "--decimate", "512",
                          kAllOf608[0], kAllOf608[1], kAllOf608[2], kAllOf608[3]}));
    RecordedFile rec(out);
    ASSERT_TRUE(rec.Ok());
    BdfFile& file = rec.File();
    ASSERT_EQ(file.Channels().size(), 608u);
    ASSERT_EQ(file.DataRate(), kOutRate);
    ASSERT_EQ(file.StatusRate(), kRate);  // the trigger channel keeps its rate
    const int64_t values = ValuesRecorded(run);
    EXPECT_EQ(rec.Records(), values / kOutRate);
    EXPECT_NEAR(static_cast<double>(rec.Records()), kSeconds, 1.0);

    DecimationFilter design;
    design.Design(kFactor, 1, 2);
    const std::vector<double> taps(design.Taps().begin(), design.Taps().end());
    const std::vector<int> words = WordsOf(rec, 608);

    // The filter starts with the first delivered frame, and recording starts
    // once the Manual Write marker has come through the status channel's
    // delay: find both from the first outputs recorded.
    const std::vector<int32_t> firstOut = FirstValues(rec, 0, 4);
    const int64_t limit = kSeconds * kRate;
    constexpr int kMaxSkip = 40;
    const size_t span = static_cast<size_t>((kMaxSkip + 4) * kFactor);
    std::vector<int32_t> channel0;
    for (int64_t f = 0; f < limit + static_cast<int64_t>(span); ++f) {
        channel0.push_back(SimData(words[0], f));
    }
    std::optional<int64_t> first;
    int64_t skip = 0;
    for (int64_t f = 0; f < limit && !first; ++f) {
        const std::span<const int32_t> input(channel0.data() + f, span);
        const std::vector<int32_t> ref = DecimationReference::Data(taps, kFactor, input);
        for (int64_t j = 0; j <= kMaxSkip && !first; ++j) {
            if (std::equal(firstOut.begin(), firstOut.end(), ref.begin() + j)) {
                first = f;
                skip = j;
            }
        }
    }
    ASSERT_TRUE(first.has_value()) << "the first record is no filter output of the simulator";
    std::printf("filter from frame %lld, recording from its output %lld\n",
                static_cast<long long>(*first), static_cast<long long>(skip));

    const int64_t outputs = skip + rec.Records() * file.DataSamplesPerRecord();
    std::vector<std::vector<int32_t>> expected(words.size());
    for (size_t c = 0; c < words.size(); ++c) {
        std::vector<int32_t> input(static_cast<size_t>(outputs * kFactor));
        for (size_t k = 0; k < input.size(); ++k) {
            input[k] = SimData(words[c], *first + static_cast<int64_t>(k));
        }
        expected[c] = DecimationReference::Data(taps, kFactor, input);
    }
    std::vector<int32_t> inputs(static_cast<size_t>(outputs * kFactor));
    for (size_t k = 0; k < inputs.size(); ++k)
        inputs[k] = SimInputs(*first + static_cast<int64_t>(k));
    uint32_t lastStatus = 0;
    const std::vector<int32_t> status =
        DecimationReference::Status(kFactor, false, inputs, lastStatus);

    ExpectContinuous(
        rec, {[&](size_t c, int64_t k) { return expected[c][static_cast<size_t>(skip + k)]; },
              [&](int64_t k) { return status[static_cast<size_t>(skip * kFactor + k)]; }});
    ReportRun("mode 16, 608 channels decimated to 512 Hz", run, rec.Records(), kOutRate);
}

}  // namespace
}  // namespace ondrix::test
