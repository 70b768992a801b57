// Annotations from outside, put in at chosen run samples while the simulated
// amplifier records in step mode: each is read back from the record it must
// be in, with the onset of its sample, and every sample still equals the
// simulator's.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/AnnotationText.h"
#include "recording/RecordingRig.h"
#include "recording/SimulatorRecords.h"

namespace ondrix::test {
namespace {

constexpr int kRate = 2048;

// An annotation from outside as read back from the file.
struct Found {
    int64_t record = 0;
    std::string onset;
    std::string text;
};

std::vector<Found> AnnotationsInFile(BdfFile& file) {
    std::vector<Found> found;
    for (int64_t k = 0; k < file.RecordCount(); ++k) {
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        EXPECT_TRUE(file.ReadAnnotation(k, fields, &extras)) << k;
        for (const ExtraAnnotation& extra : extras) found.push_back({k, extra.onset, extra.text});
    }
    return found;
}

// The time of run sample `sample` from the file's first recorded sample, run
// sample `first`, at 2048 Hz: exact in units of 10^-11 s (1/2048 s is
// 48828125 of them), cut to 100 ns toward minus infinity, with at least
// three decimals.
std::string OnsetText(int64_t sample, int64_t first) {
    const int64_t exact = (sample - first) * 48'828'125;
    int64_t ticks = exact / 10'000;
    if (exact % 10'000 != 0 && exact < 0) --ticks;
    const bool negative = ticks < 0;
    const int64_t magnitude = negative ? -ticks : ticks;
    std::string fraction = std::to_string(magnitude % 10'000'000);
    fraction.insert(0, 7 - fraction.size(), '0');
    while (fraction.size() > 3 && fraction.back() == '0') fraction.pop_back();
    return (negative ? "-" : "+") + std::to_string(magnitude / 10'000'000) + "." + fraction;
}

// What must be found: the record, the run sample and the text.
struct Expected {
    int64_t record;
    int64_t sample;
    std::string text;
};

void ExpectAnnotations(BdfFile& file, const std::vector<Expected>& expected, int64_t first) {
    const std::vector<Found> found = AnnotationsInFile(file);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(found[i].record, expected[i].record);
        EXPECT_EQ(found[i].onset, OnsetText(expected[i].sample, first));
        EXPECT_EQ(found[i].text, expected[i].text);
    }
}

std::string Sixty(const std::string& head) {
    std::string text = head;
    text.resize(60, '.');
    return text;
}

TEST(RecordingAnnotations, OnsetTextIsExactToTheTickBelow) {
    EXPECT_EQ(OnsetText(1024, 1024), "+0.000");
    EXPECT_EQ(OnsetText(1025, 1024), "+0.0004882");
    EXPECT_EQ(OnsetText(2048 + 5, 0), "+1.0024414");
    EXPECT_EQ(OnsetText(100, 1024), "-0.4511719");
}

// A gated stretch in a file with the usual annotation signal: one put in
// ahead of its sample, one before the gate opened, one late, three that do
// not fit one record, one while writing is disabled.
TEST(RecordingAnnotations, GatedStretchPlacesEachAtItsSample) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;  // 2048 samples: four cycles
    acq.AcqMode = 0;
    TempFolder folder;
    RecordingRig rig(kMode, acq, kCells, 232, 8, RecordingRig::Batches::Direct);
    EXPECT_FALSE(rig.session.Annotate(0, "no file yet"));
    ASSERT_TRUE(rig.CreateFile(folder / "gated.bdf"));
    ASSERT_TRUE(rig.Go());
    rig.Cycle(kCycle);
    rig.Cycle(kCycle);
    EXPECT_EQ(rig.session.RunSamples(), rig.NextFrame() - rig.firstFrame);
    EXPECT_TRUE(rig.session.Annotate(100, "before the gate"));

    rig.session.ManualWrite();
    int64_t s0 = -1;  // run sample of the stretch's first sample
    const int64_t spr = kRate;
    const std::map<int, std::vector<std::pair<int64_t, std::string>>> posts = {
        {1, {{spr + 700, "ahead, in record 1"}}},
        {5, {{10, "late, for record 0"}}},
        {9,
         {{2 * spr + 5, Sixty("carry 0")},
          {2 * spr + 5, Sixty("carry 1")},
          {2 * spr + 5, Sixty("carry 2")}}},
        {13, {{3 * spr + 100, "while writing is disabled"}}},
    };
    int64_t stretch = -1;
    for (int j = 0; j < 28; ++j) {
        if (j == 10 || j == 18) rig.session.ToggleWriteDisabled();
        if (j == 22) rig.session.Pause();
        if (const auto it = posts.find(j); it != posts.end()) {
            for (const auto& [offset, text] : it->second) {
                EXPECT_TRUE(rig.session.Annotate(s0 + offset, text));
            }
        }
        const int64_t first = rig.Cycle(kCycle);
        if (j == 0) {
            stretch = first;
            s0 = first - rig.firstFrame;
        }
    }
    EXPECT_EQ(RecordNumbers(rig.frame.Take()), (std::vector<int32_t>{0, 1, 2, -1, -1, 3}));

    // Record 3 of the file is record 5 of the stretch, the first written
    // after writing was enabled again.
    ExpectAnnotations(rig.file,
                      {{0, 100, "before the gate"},
                       {1, s0 + spr + 700, "ahead, in record 1"},
                       {1, s0 + 10, "late, for record 0"},
                       {2, s0 + 2 * spr + 5, Sixty("carry 0")},
                       {2, s0 + 2 * spr + 5, Sixty("carry 1")},
                       {3, s0 + 2 * spr + 5, Sixty("carry 2")},
                       {3, s0 + 3 * spr + 100, "while writing is disabled"}},
                      s0);
    const int64_t kept[] = {0, 1, 2, 5};
    const auto frame = [&](int64_t k, int i) { return stretch + kept[k] * spr + i; };
    ExpectRecordsFromSimulator(rig, 0, 4, frame, frame);
    // The records' own lists are as they were.
    const char* kinds[] = {"NEW", "cnt", "cnt", "NEW"};
    const char* onsets[] = {"+0.000", "+1.000", "+2.000", "+5.000"};
    for (int k = 0; k < 4; ++k) {
        const AnnotationFields fields = DecodeAnnotation(ReadRecord(rig.file, k).data());
        EXPECT_EQ(fields.kind, kinds[k]) << k;
        EXPECT_EQ(fields.onset, onsets[k]) << k;
    }

    rig.Stop(kCycle);
    rig.file.Close();
    EXPECT_FALSE(rig.session.Annotate(0, "after the file"));
    const WrittenFile written(folder / "gated.bdf");
    EXPECT_EQ(written.DataBytes(), 4 * (64 + 7 * 2048) * 3);
    EXPECT_TRUE(rig.prompt.Shown().empty());
}

struct HostileText {
    const char* name;
    std::string sent;
    std::string written;
};

// With annotation input the annotation signal is larger: a record holds at
// least ten of 60 characters beyond its own lists and the rest go on into
// the next. Texts that would break a list are written safe.
TEST(RecordingAnnotations, LargerSignalHoldsManyAndCarriesTheRestOver) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.AcqMode = 0;
    TempFolder folder;
    RecordingRig rig(kMode, acq, kCells, 232, 8, RecordingRig::Batches::Direct);
    rig.session.SetAnnotationInput(true);
    ASSERT_TRUE(rig.CreateFile(folder / "many.bdf"));
    ASSERT_TRUE(rig.Go());
    rig.session.ManualWrite();
    const int64_t stretch = rig.Cycle(kCycle);
    const int64_t s0 = stretch - rig.firstFrame;
    const int64_t spr = kRate;

    const std::string euro = "\xE2\x82\xAC";
    std::string euros;
    for (int i = 0; i < 100; ++i) euros += euro;
    const std::vector<HostileText> hostile = {
        {"list separators",
         std::string("a\x14"
                     "b\x15"
                     "c"),
         "a b c"},
        {"a zero byte", std::string("x\0y", 3), "x y"},
        {"control characters", "\x01\t\n\r\x1B\x7F end", std::string(7, ' ') + "end"},
        {"ten kilobytes", std::string(10'000, 'k'), std::string(kMaxAnnotationText, 'k')},
        {"invalid UTF-8", "\xFF\xFE\xC3(", "\xFF\xFE\xC3("},
        {"cut before a character", euros, euros.substr(0, 66 * 3)},
        {"empty", "", ""},
    };

    std::vector<Expected> expected;
    for (int i = 0; i < 20; ++i) {
        const std::string text = Sixty("marker " + std::to_string(i));
        ASSERT_TRUE(rig.session.Annotate(s0 + spr + 300, text));
        expected.push_back({-1, s0 + spr + 300, text});
    }
    for (size_t i = 0; i < hostile.size(); ++i) {
        const int64_t sample = s0 + 3 * spr + 11 * static_cast<int64_t>(i);
        ASSERT_TRUE(rig.session.Annotate(sample, hostile[i].sent)) << hostile[i].name;
        // An empty text makes no annotation.
        if (!hostile[i].written.empty()) expected.push_back({3, sample, hostile[i].written});
    }
    // Records 0 to 3 complete, record 4 filling when the pause comes.
    for (int j = 0; j < 18; ++j) rig.Cycle(kCycle);
    EXPECT_EQ(rig.session.RunSamples(), rig.NextFrame() - rig.firstFrame);
    rig.session.Pause();
    rig.Stop(kCycle);
    ASSERT_EQ(rig.file.RecordCount(), 5);

    // Record 1 takes markers in order until the next one does not fit.
    const int64_t areaBytes = kExtendedAnnotationSamples * 3;
    const std::vector<uint8_t> record1 = ReadRecord(rig.file, 1);
    const std::vector<Found> found = AnnotationsInFile(rig.file);
    int inFirst = 0;
    while (inFirst < static_cast<int>(found.size()) && found[inFirst].record == 1) ++inFirst;
    EXPECT_GE(inFirst, 12);
    ASSERT_LT(inFirst, 20);
    const size_t used = UsedAnnotationBytes(record1.data(), areaBytes);
    EXPECT_GT(used + AnnotationList(OnsetText(s0 + spr + 300, s0), expected[inFirst].text).size(),
              static_cast<size_t>(areaBytes));
    for (int i = 0; i < 20; ++i) expected[static_cast<size_t>(i)].record = i < inFirst ? 1 : 2;
    ExpectAnnotations(rig.file, expected, s0);

    const auto frame = [&](int64_t k, int i) { return stretch + k * spr + i; };
    ExpectRecordsFromSimulator(rig, 0, 5, frame, frame);
    rig.file.Close();
    const WrittenFile written(folder / "many.bdf");
    // The annotation signal's samples per record, first of the signals.
    EXPECT_EQ(std::string(written.bytes.begin() + 256 + 216 * 8,
                          written.bytes.begin() + 256 + 216 * 8 + 8),
              "     384");
    EXPECT_EQ(written.DataBytes(), 5 * (384 + 7 * 2048) * 3);
}

// Triggered records with gaps between them: an annotation in a record, one
// in a gap (it goes into the next record), one arriving after its record was
// complete.
TEST(RecordingAnnotations, TriggeredRecordsTakeThemFromTheGapsToo) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 500;  // 1024 samples, 204 before the trigger
    acq.PreTrig = 100;
    acq.PostTrig = 400;
    acq.AcqMode = 1;
    acq.TrigLoHi = 1;
    acq.TrigIdleTime = 0;
    constexpr int64_t kPre = 204;
    constexpr int64_t kLength = 1024;
    TempFolder folder;
    RecordingRig rig(kMode, acq, kCells, 232, 8, RecordingRig::Batches::Direct);
    ASSERT_TRUE(rig.CreateFile(folder / "trig.bdf"));
    ASSERT_TRUE(rig.Go());
    rig.Cycle(256);
    const int64_t origin = rig.firstFrame;

    // The simulator's triggers from here on: rising edges of input 0.
    std::vector<int64_t> triggers;
    for (int64_t f = origin + 1; triggers.size() < 5; ++f) {
        if ((Inputs(f) & 1) != 0 && (Inputs(f - 1) & 1) == 0) triggers.push_back(f);
    }
    ASSERT_GT(triggers[3] - triggers[2], kLength + 100) << "no gap after record 2";
    const auto run = [&](int64_t frame) { return frame - origin; };
    const int64_t inRecord2 = run(triggers[2] + 10);
    const int64_t inGap = run(triggers[2] - kPre + kLength + 50);
    const int64_t late = run(triggers[1] + 50);
    const int64_t lateAt = triggers[1] - kPre + kLength + 300;  // record 1 is complete
    ASSERT_LT(lateAt, triggers[2] - kPre + kLength) << "record 2 must still be filling";

    ASSERT_TRUE(rig.session.Annotate(inRecord2, "stimulus"));
    ASSERT_TRUE(rig.session.Annotate(inGap, "between records"));
    bool posted = false;
    while (rig.NextFrame() < triggers[4] - kPre) {
        if (!posted && rig.NextFrame() >= lateAt) {
            ASSERT_TRUE(rig.session.Annotate(late, "late response"));
            posted = true;
        }
        rig.Cycle(256);
    }
    rig.Stop(256);
    ASSERT_TRUE(posted);
    ASSERT_GE(rig.file.RecordCount(), 4);

    // The file's first sample is the first status sample of record 0.
    const int64_t first = run(triggers[0] - kPre + 1);
    ExpectAnnotations(
        rig.file,
        {{2, inRecord2, "stimulus"}, {2, late, "late response"}, {3, inGap, "between records"}},
        first);
    // A trigger too early for its pre-trigger data takes zeros from the fresh buffers.
    const int64_t from = triggers[0] - kPre < origin ? 1 : 0;
    ExpectRecordsFromSimulator(
        rig, from, rig.file.RecordCount(),
        [&](int64_t k, int i) {
            const int64_t t = triggers[static_cast<size_t>(k)];
            return i < kPre ? t - kPre + 1 + i : t + i - kPre;
        },
        [&](int64_t k, int i) { return triggers[static_cast<size_t>(k)] - kPre + i; });
    for (int64_t k = 0; k < rig.file.RecordCount(); ++k) {
        EXPECT_EQ(DecodeAnnotation(ReadRecord(rig.file, k).data()).kind, "Trg") << k;
    }
    rig.file.Close();
}

// Another thread puts them in while the recording thread handles the
// batches: wherever each lands, every one is in the file once, in the order
// put in, with the onset of its sample.
TEST(RecordingAnnotations, FromAnotherThreadWhileRecording) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.AcqMode = 0;
    TempFolder folder;
    RecordingRig rig(kMode, acq, kCells, 232, 8, RecordingRig::Batches::Thread);
    rig.session.SetAnnotationInput(true);
    ASSERT_TRUE(rig.CreateFile(folder / "thread.bdf"));
    ASSERT_TRUE(rig.Go());
    rig.session.ManualWrite();
    const int64_t stretch = rig.Cycle(kCycle);
    const int64_t s0 = stretch - rig.firstFrame;

    constexpr int kCount = 40;
    std::vector<Expected> expected;
    for (int i = 0; i < kCount; ++i) {
        expected.push_back({-1, s0 + 97 * i, "from the other thread " + std::to_string(i)});
    }
    int refused = 0;
    std::thread poster([&] {
        for (const Expected& e : expected) {
            if (!rig.session.Annotate(e.sample, e.text)) ++refused;
        }
    });
    for (int j = 0; j < 8; ++j) rig.Cycle(kCycle);
    poster.join();
    EXPECT_EQ(refused, 0);
    // Two more records take whatever came after the last one.
    for (int j = 0; j < 8; ++j) rig.Cycle(kCycle);
    rig.session.Pause();
    rig.Stop(kCycle);

    const std::vector<Found> found = AnnotationsInFile(rig.file);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) expected[i].record = found[i].record;
    ExpectAnnotations(rig.file, expected, s0);
    const auto frame = [&](int64_t k, int i) { return stretch + k * kRate + i; };
    ExpectRecordsFromSimulator(rig, 0, rig.file.RecordCount(), frame, frame);
    rig.file.Close();
}

// A file without an annotation signal cannot take them.
TEST(RecordingAnnotations, PlainFileRefusesThem) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.AcqMode = 0;
    TempFolder folder;
    RecordingRig rig(kMode, acq, kCells, 232, 8, RecordingRig::Batches::Direct);
    rig.settings.BdfPLUS = 0;
    ASSERT_TRUE(rig.CreateFile(folder / "plain.bdf"));
    EXPECT_FALSE(rig.session.Annotate(0, "before Go"));
    ASSERT_TRUE(rig.Go());
    rig.Cycle(kCycle);
    EXPECT_FALSE(rig.session.Annotate(0, "running"));
    rig.Stop(kCycle);
    rig.file.Close();
}

}  // namespace
}  // namespace ondrix::test
