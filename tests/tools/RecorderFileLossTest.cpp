// ondrix-rec when its file can no longer be written: the run ends with exit 1
// and the file keeps, cleanly closed, the records written before the failure.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"

namespace ondrix::test {
namespace {

constexpr int kRate = 2048;  // mode 4
constexpr int kModePins = 232;
constexpr int kRecordSamples = kRate / 2;
// 32 channels and the status signal per record, plus the annotation signal.
constexpr int64_t kHeaderBytes = 256 * (1 + 32 + 1 + 1);
constexpr int64_t kRecordBytes = (64 + 33 * kRecordSamples) * 3;
constexpr int64_t kRecordsThatFit = 3;

// Children started while this lives may not write past `bytes`; they are
// not killed by SIGXFSZ but see the write fail, as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(int64_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = std::min(static_cast<rlim_t>(bytes), saved_.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limit);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        std::signal(SIGXFSZ, previous_);
        setrlimit(RLIMIT_FSIZE, &saved_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

TEST(RecorderFileLossTest, AFileThatCannotBeWrittenEndsTheRunWithTheRecordsWrittenBeforeIt) {
    TempFolder home;
    const std::string out = home / "full.bdf";
    const std::string simIni = SimSettings(home, {{"Mode", "4"}});
    ChildResult run;
    {
        // Room for the header and some records; the next one fails half-way.
        const FileSizeLimit limit(kHeaderBytes + kRecordsThatFit * kRecordBytes + kRecordBytes / 2);
        run = ChildRun::Run(home, ChildRun::Program("ondrix-rec"),
                            {"--out", out, "--seconds", "20", "--modules", "4", "--channels",
                             "A1-A32", "--manual-write", "--record-ms", "500"},
                            simIni);
    }
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("ERROR: Error writing file"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("ended by a file error: Error writing file"), std::string::npos)
        << run.out;
    // Stopped at the failure, long before the seconds asked for.
    EXPECT_LT(ValuesRecorded(run), 10 * kRate) << run.out;

    const ChildResult verify = BdfTool(home, {"verify", out});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    RecordedFile rec(out);
    ASSERT_TRUE(rec.Ok());
    EXPECT_EQ(rec.Opened().headerRecordCount, kRecordsThatFit);
    EXPECT_EQ(rec.Opened().recordsFound, kRecordsThatFit);
    EXPECT_EQ(rec.Opened().trailingBytes, 0);
    ASSERT_EQ(rec.Records(), kRecordsThatFit);

    // The records kept are the simulator's stream from the first recorded frame.
    std::vector<int> words;
    for (const RecordChannel& c : rec.File().Channels()) {
        words.push_back(WordOf(c.channelIndex, kModePins));
    }
    const auto first = FindFrame(words[0], FirstValues(rec, 0, 8), 20 * kRate);
    ASSERT_TRUE(first.has_value()) << "the first record is none of the simulator's frames";
    ExpectContinuous(rec, {[&](size_t c, int64_t k) { return SimData(words[c], *first + k); },
                           [&](int64_t k) { return SimInputs(*first + k); }});
}

}  // namespace
}  // namespace ondrix::test
