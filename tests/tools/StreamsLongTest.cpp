// A minute of real-time recording with ondrix-rec publishing the live
// streams and following a marker stream, against the reference LSL peer on
// this machine: two subscribers (one stalls for ten seconds) and a stimulus
// program sending a marker every 100 ms.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"
#include "bdf/AnnotationDecoder.h"
#include "bdf/BdfHeader.h"
#include "lsl/LslPeer.h"
#include "session/LiveStreams.h"

namespace ondrix::test {
namespace {

constexpr int kRate = 2048;
constexpr int kChannels = 608;
// The mapping of the amplifier's clock to the host's follows the cycles
// smoothly, so on a loaded machine it may lag the cycle that read a sample by
// a little over a millisecond (1.5 ms seen with two test suites side by
// side); the stream's stamps come from it. The file puts a marker no earlier
// than a sample read by its time, so a marker may lie that much later than
// the mapping says. A marker in the wrong cycle or record lies tens of
// milliseconds off and is still caught.
constexpr double kStampLag = 0.004;

// The simulator's frame of a stream's first row: where the values of its
// first channel start in the simulator's signal.
std::optional<int64_t> FrameOfStream(int word, const std::vector<float>& values, int channels,
                                     int64_t limit) {
    const DisplayScale scale = DisplayScaleFor(BdfHeader::DataChannelRange());
    for (int64_t f = 0; f < limit; ++f) {
        bool match = true;
        for (int64_t r = 0; r < 8 && match; ++r) {
            match = values[static_cast<std::size_t>(r * channels)] ==
                    LiveStreams::Microvolts(scale, SimData(word, f + r));
        }
        if (match) return f;
    }
    return std::nullopt;
}

class StreamsLongTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto missing = LslPeer::Missing()) GTEST_SKIP() << *missing;
    }
    TempFolder home;
    const std::string out = home / "run.bdf";
    const std::string name = "OndrixLong" + std::to_string(::getpid());
};

// Mode 16, every channel: the subscriber that keeps reading gets every
// sample it was there for, bit for bit the file's values and a sample period
// apart; the one that stalls loses only its oldest samples, in order; the
// recording loses nothing.
TEST_F(StreamsLongTest, AMinuteOfMode16ToTwoSubscribersOneStalling) {
    const std::string ini = SimSettings(home, {{"Mode", "16"}, {"Seed", "5"}});
    LslPeer steady(
        {"receive", "--name", name, "--seconds", "56", "--out", home / "steady", "--timeout", "30"},
        120, home / "steady.txt");
    LslPeer stalling({"receive", "--name", name, "--seconds", "56", "--out", home / "stalling",
                      "--timeout", "30", "--stall-after", "5", "--stall-for", "10"},
                     120, home / "stalling.txt");
    ASSERT_TRUE(steady.Started() && stalling.Started());
    LslPeer stimuli({"send-markers", "--name", name + "Stimuli", "--every-ms", "100", "--count",
                     "560", "--text", "stimulus ", "--wait-consumer", "30"},
                    120, home / "stimuli.txt");
    ASSERT_TRUE(stimuli.Started());
    const ChildResult run =
        ChildRun::Run(home, ChildRun::Program("ondrix-rec"),
                      {"--out", out, "--seconds", "64", "--manual-write", "--record-ms", "1000",
                       "--modules", "76", "--channels", "A1-H32,EXG1-EXG352", "--lsl-outlet", name,
                       "--lsl-markers", "name='" + name + "Stimuli'"},
                      ini);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_EQ(stimuli.Wait(), 0) << stimuli.Output() << ReadText(home / "stimuli.txt.err");
    ASSERT_EQ(steady.Wait(), 0) << steady.Output() << ReadText(home / "steady.txt.err");
    ASSERT_EQ(stalling.Wait(), 0) << stalling.Output() << ReadText(home / "stalling.txt.err");

    RecordedFile rec(out);
    ASSERT_TRUE(rec.Ok());
    ASSERT_EQ(rec.File().Channels().size(), static_cast<size_t>(kChannels));
    std::vector<int> words;
    for (const RecordChannel& c : rec.File().Channels())
        words.push_back(WordOf(c.channelIndex, 608));
    const int64_t limit = 70 * kRate;
    const auto fileStart = FindFrame(words[0], FirstValues(rec, 0, 8), limit);
    ASSERT_TRUE(fileStart.has_value());
    ExpectContinuous(rec, {[&](size_t c, int64_t k) { return SimData(words[c], *fileStart + k); },
                           [&](int64_t k) { return SimInputs(*fileStart + k); }});

    const DisplayScale scale = DisplayScaleFor(BdfHeader::DataChannelRange());
    // The steady subscriber's timestamps: the acquisition time of each
    // sample it got, the first being the file's sample `acquiredFrom`.
    std::vector<double> acquired;
    int64_t acquiredFrom = 0;
    for (const char* who : {"steady", "stalling"}) {
        SCOPED_TRACE(who);
        const auto times = ReadAll<double>(home / (std::string(who) + ".times"));
        const auto values = ReadAll<float>(home / (std::string(who) + ".values"));
        ASSERT_GT(times.size(), static_cast<size_t>(40 * kRate));
        ASSERT_EQ(values.size(), times.size() * kChannels);
        const auto first = FrameOfStream(words[0], values, kChannels, limit);
        ASSERT_TRUE(first.has_value()) << "the first row is none of the simulator's frames";
        // Every row after the first is the next frame (the stalled
        // subscriber may lose a stretch, which shows as a jump in time).
        int64_t frame = *first;
        int64_t gaps = 0;
        for (std::size_t r = 0; r < times.size(); ++r, ++frame) {
            if (r > 0) {
                const double spacing = times[r] - times[r - 1];
                ASSERT_GT(spacing, 0.0) << "row " << r;
                if (spacing > 1.5 / kRate) {
                    ++gaps;
                    frame += std::llround(spacing * kRate) - 1;
                } else {
                    ASSERT_NEAR(spacing, 1.0 / kRate, 1e-4) << "row " << r;
                }
            }
            for (int c = 0; c < kChannels; c += (r % 97 == 0 ? 1 : 37)) {
                ASSERT_EQ(
                    values[r * kChannels + static_cast<std::size_t>(c)],
                    LiveStreams::Microvolts(scale, SimData(words[static_cast<size_t>(c)], frame)))
                    << "row " << r << " channel " << c;
            }
        }
        if (std::string(who) == "steady") {
            EXPECT_EQ(gaps, 0);
            acquired = times;
            acquiredFrom = *first - *fileStart;
        }
    }

    // Every marker sent while the file was written is in it, at the sample
    // acquired within a millisecond of its time.
    std::map<std::string, double> annotated;
    for (int64_t r = 0; r < rec.Records(); ++r) {
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        ASSERT_TRUE(rec.File().ReadAnnotation(r, fields, &extras)) << r;
        for (const ExtraAnnotation& a : extras) annotated[a.text] = a.seconds;
    }
    static const std::regex line(R"re("value":"([^"]*)","t":([0-9.]+))re");
    const std::string sent = stimuli.Output();
    int inFile = 0;
    double worst = 0;
    for (std::sregex_iterator m(sent.begin(), sent.end(), line), end; m != end; ++m) {
        const std::string text = (*m)[1];
        const double at = std::stod((*m)[2]);
        if (at < acquired.front() + 0.005 || at > acquired.back() - 0.005) continue;
        ++inFile;
        const auto found = annotated.find(text);
        ASSERT_NE(found, annotated.end()) << text << " at " << at;
        const int64_t row = std::llround(found->second * kRate) - acquiredFrom;
        ASSERT_GE(row, 0) << text;
        ASSERT_LT(row, static_cast<int64_t>(acquired.size())) << text;
        const double off = acquired[static_cast<std::size_t>(row)] - at;
        EXPECT_GE(off, -0.001) << text;
        EXPECT_LE(off, 0.001 + kStampLag) << text;
        worst = std::max(worst, std::abs(off));
    }
    EXPECT_GT(inFile, 500);
    std::cout << "markers lie within " << worst * 1000 << " ms of their samples' stamps\n";
    EXPECT_NE(run.out.find("0 lost by subscribers"), std::string::npos) << run.out;
}

// Recordings that write only part of the signal while a stimulus program
// sends a marker every 100 ms: a triggered one (a 500-ms record at each
// rising edge of input 0, one a second) and a gated one (250-ms records
// while input 0 is high: one at each of its pulses). Markers between the records go
// into the next one with their own onset, so every marker of the
// recording's time is in the file, in order, and ondrix-rec counts them.
TEST_F(StreamsLongTest, MarkersDuringTriggeredAndGatedRecordings) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"triggered", {"--triggered", "--trigger-rising", "0x1", "--record-ms", "500"}},
        {"gated", {"--gate", "0:0x1:0", "--record-ms", "250"}},
    };
    const std::string ini = SimSettings(
        home, {{"Mode", "4"}, {"Seed", "3"}, {"TriggerBits", "1"}, {"TriggerPeriodMs", "1000"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stream = name + c.what;
        const std::string file = home / (std::string(c.what) + ".bdf");
        LslPeer stimuli({"send-markers", "--name", stream, "--every-ms", "100", "--count", "150",
                         "--text", "t", "--wait-consumer", "30"},
                        60, home / (std::string(c.what) + "-stimuli.txt"));
        ASSERT_TRUE(stimuli.Started());
        std::vector<std::string> args = {
            "--out",      file,     "--seconds",     "20",
            "--channels", "A1-A32", "--lsl-markers", "name='" + stream + "'"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ChildResult run = ChildRun::Run(home, ChildRun::Program("ondrix-rec"), args, ini);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        ASSERT_EQ(stimuli.Wait(), 0) << stimuli.Output();

        RecordedFile rec(file);
        ASSERT_TRUE(rec.Ok());
        // A record a second, at each pulse of input 0.
        EXPECT_NEAR(static_cast<double>(rec.Records()), 19, 2);
        std::vector<std::string> texts;
        std::vector<double> onsets;
        for (int64_t r = 0; r < rec.Records(); ++r) {
            AnnotationFields fields;
            std::vector<ExtraAnnotation> extras;
            ASSERT_TRUE(rec.File().ReadAnnotation(r, fields, &extras)) << r;
            for (const ExtraAnnotation& a : extras) {
                texts.push_back(a.text);
                onsets.push_back(a.seconds);
            }
        }
        std::smatch counts;
        static const std::regex line(R"(markers from .*: (\d+) received, (\d+) written)");
        ASSERT_TRUE(std::regex_search(run.out, counts, line)) << run.out;
        // The markers before the run and after the last record are counted, not written.
        EXPECT_EQ(static_cast<int64_t>(texts.size()), std::stoll(counts[2]));
        EXPECT_GT(texts.size(), 150u * 3 / 4);
        // In the order sent, each once.
        for (std::size_t i = 1; i < texts.size(); ++i) {
            EXPECT_EQ(std::stoi(texts[i].substr(1)), std::stoi(texts[i - 1].substr(1)) + 1) << i;
        }
        // Each at its own sample, written or not: each onset lies as far
        // from the one before as their time stamps, within a millisecond,
        // the sample they fall in and the mapping's lag. Pairs, not the whole
        // run: the mapping of the amplifier's clock to the host's follows
        // their drift, so over seconds of a loaded machine it may move by
        // more than that.
        static const std::regex sentLine(R"re("value":"([^"]*)","t":([0-9.]+))re");
        const std::string sent = stimuli.Output();
        std::map<std::string, double> sentAt;
        for (std::sregex_iterator m(sent.begin(), sent.end(), sentLine), end; m != end; ++m) {
            sentAt[(*m)[1]] = std::stod((*m)[2]);
        }
        ASSERT_FALSE(texts.empty());
        ASSERT_TRUE(sentAt.count(texts[0]));
        for (std::size_t i = 1; i < texts.size(); ++i) {
            ASSERT_TRUE(sentAt.count(texts[i])) << texts[i];
            EXPECT_NEAR(onsets[i] - onsets[i - 1], sentAt[texts[i]] - sentAt[texts[i - 1]],
                        0.001 + 1.0 / 2048 + kStampLag)
                << texts[i];
        }
    }
}

}  // namespace
}  // namespace ondrix::test
