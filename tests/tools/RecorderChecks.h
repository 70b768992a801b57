#pragma once

// Checks of a recorded file against the simulator's values: where the
// recording starts in the simulator's frames, and every sample from there.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RecorderRig.h"
#include "bdf/AnnotationDecoder.h"

namespace ondrix::test {

// Values of a recorded stream: expected(channel position in the file's
// channel table, k) for the k-th value of that channel since the recording
// started, and the status signal's k-th value.
struct ExpectedStream {
    std::function<int32_t(size_t channel, int64_t k)> data;
    std::function<int32_t(int64_t k)> status;
};

// The first frame f below `limit` at which the simulator's values of
// `word` match `values`, or nothing.
inline std::optional<int64_t> FindFrame(int word, const std::vector<int32_t>& values, int64_t limit,
                                        int64_t step = 1, int64_t offset = 0) {
    for (int64_t f = offset; f < limit; f += step) {
        bool match = true;
        for (size_t i = 0; i < values.size() && match; ++i) {
            match = SimData(word, f + static_cast<int64_t>(i)) == values[i];
        }
        if (match) return f;
    }
    return std::nullopt;
}

// The first n values of data channel `channel` in record 0.
inline std::vector<int32_t> FirstValues(RecordedFile& rec, size_t channel, int n) {
    std::vector<int32_t> values;
    if (!rec.Load(0)) return values;
    const RecordChannel& c = rec.File().Channels()[channel];
    for (int i = 0; i < n; ++i) values.push_back(rec.At(c.offset, i));
    return values;
}

// Every record of a continuous recording holds the next values of the
// stream, channel by channel and in the status signal: no gap, no repeat.
// The first record starts a stretch (NEW) and the others continue it (cnt).
inline void ExpectContinuous(RecordedFile& rec, const ExpectedStream& expected) {
    BdfFile& file = rec.File();
    const std::vector<RecordChannel>& channels = file.Channels();
    const int32_t statusPerRecord = file.StatusSamplesPerRecord();
    for (int64_t r = 0; r < rec.Records(); ++r) {
        ASSERT_TRUE(rec.Load(r)) << "record " << r;
        for (size_t c = 0; c < channels.size(); ++c) {
            const RecordChannel& ch = channels[c];
            const int64_t base = r * ch.samplesPerRecord;
            for (int32_t i = 0; i < ch.samplesPerRecord; ++i) {
                const int32_t want = expected.data(c, base + i);
                const int32_t got = rec.At(ch.offset, i);
                if (got != want) {
                    FAIL() << "record " << r << " channel " << ch.channelIndex << " sample " << i
                           << ": " << got << " != " << want;
                }
            }
        }
        for (int32_t i = 0; i < statusPerRecord; ++i) {
            const int32_t want = expected.status(r * statusPerRecord + i);
            if (rec.Status(i) != want) {
                FAIL() << "record " << r << " status sample " << i << ": " << rec.Status(i)
                       << " != " << want;
            }
        }
        if (file.BdfPlus()) {
            AnnotationFields fields;
            ASSERT_TRUE(ReviewOpener::DecodeRecord(file, r, fields));
            EXPECT_EQ(fields.kind, r == 0 ? "NEW" : "cnt") << "record " << r;
        }
    }
}

// The words of the file's data channels in the simulator's frames.
inline std::vector<int> WordsOf(RecordedFile& rec, int modePins) {
    std::vector<int> words;
    for (const RecordChannel& c : rec.File().Channels()) {
        words.push_back(WordOf(c.channelIndex, modePins));
    }
    return words;
}

// A recording whose records may leave out stretches (writing disabled):
// each record holds the simulator's values of every data channel from the
// frame its onset gives, counted from the first record's frame. The count
// of stretches left out; -1 after a failure.
inline int64_t ExpectRecordsAtTheirOnsets(RecordedFile& rec, const std::vector<int>& words,
                                          int rate) {
    BdfFile& file = rec.File();
    const std::vector<RecordChannel>& channels = file.Channels();
    if (channels.empty() || words.size() != channels.size() || rec.Records() < 1) {
        ADD_FAILURE() << "no data channels or records";
        return -1;
    }
    const int32_t perRecord = channels[0].samplesPerRecord;
    int64_t firstFrame = 0;
    int64_t previous = -1;
    int64_t gaps = 0;
    for (int64_t r = 0; r < rec.Records(); ++r) {
        AnnotationFields fields;
        if (!ReviewOpener::DecodeRecord(file, r, fields) || !rec.Load(r)) {
            ADD_FAILURE() << "record " << r << " cannot be read";
            return -1;
        }
        const int64_t start = std::llround(std::stod(fields.onset) * rate);
        if (r == 0) {
            const auto found = FindFrame(words[0], FirstValues(rec, 0, 16), 600 * int64_t{rate});
            if (!found) {
                ADD_FAILURE() << "the first record is nowhere in the simulator's signal";
                return -1;
            }
            firstFrame = *found - start;
            if (!rec.Load(r)) return -1;
        }
        if (previous >= 0 && start != previous + perRecord) ++gaps;
        previous = start;
        for (size_t c = 0; c < channels.size(); ++c) {
            for (int32_t i = 0; i < perRecord; ++i) {
                const int32_t want = SimData(words[c], firstFrame + start + i);
                const int32_t got = rec.At(channels[c].offset, i);
                if (got != want) {
                    ADD_FAILURE() << "record " << r << " channel " << channels[c].channelIndex
                                  << " sample " << i << ": " << got << " != " << want;
                    return -1;
                }
            }
        }
    }
    return gaps;
}

// ondrix-bdf on a file: its exit code and output.
inline ChildResult BdfTool(const TempFolder& home, const std::vector<std::string>& args) {
    return ChildRun::Run(home, ChildRun::Program("ondrix-bdf"), args);
}

// Frames, records and the recorder's processor time per second of signal.
inline void ReportRun(const char* what, const ChildResult& run, int64_t records, int rate) {
    const double seconds = static_cast<double>(ValuesRecorded(run)) / rate;
    const double cpuPerSecond = seconds > 0 ? run.cpuSeconds / seconds : 0.0;
    std::printf(
        "%s: %.3f s of signal, %lld records, recorder CPU %.3f s (%.1f ms per s of signal)\n", what,
        seconds, static_cast<long long>(records), run.cpuSeconds, 1000.0 * cpuPerSecond);
    ::testing::Test::RecordProperty("cpu_ms_per_signal_second",
                                    std::to_string(1000.0 * cpuPerSecond));
}

}  // namespace ondrix::test
