// The live streams as the session feeds them from its own batches, received
// by the reference LSL peer on this machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/BdfHeader.h"
#include "bdf/BdfMainHeader.h"
#include "lsl/LslClock.h"
#include "lsl/LslPeer.h"
#include "lsl/Outlet.h"
#include "session/LiveStreams.h"
#include "session/SessionRig.h"
#include "support/Eventually.h"
#include "support/FileText.h"
#include "support/TempFolder.h"
#include "tools/RecorderChecks.h"

namespace ondrix::test {
namespace {

class LiveOutlet : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto missing = LslPeer::Missing()) GTEST_SKIP() << *missing;
    }
    const std::string name_ = "OndrixSession" + std::to_string(::getpid());
};

// While the file records, both streams' subscribers get every sample of the
// run from its first: the file's microvolts bit for bit, stamped one sample
// period apart from the cycles' clock, and each change of the trigger inputs
// at the sample where it happened.
TEST_F(LiveOutlet, SubscribersGetEverySampleAndTriggerChangeOfTheRun) {
    TempFolder folder;
    SessionRig rig;
    rig.settings.LslOutlet = 1;
    rig.settings.LslName = name_;
    AcquisitionSession& session = rig.Open();
    session.StartRecordingThread();
    rig.Settle();
    BdfMainHeader image;
    image.Reset();
    const std::string path = folder / "live.bdf";
    ASSERT_TRUE(SessionInternals::File(session).CreateFile(path, image));

    const double t0 = lsl::LslClock();
    rig.streamTime = t0;
    ASSERT_EQ(session.Go(), AcquisitionSession::GoResult::Started);
    const AcquisitionSession::LiveStreamState opened = session.Streams();
    ASSERT_TRUE(opened.publishing) << opened.error;
    EXPECT_EQ(opened.name, name_);

    LslPeer signal({"receive", "--name", name_, "--seconds", "6", "--out", folder / "signal",
                    "--timeout", "10"},
                   40, folder / "signal.txt");
    LslPeer triggers({"receive", "--name", name_ + "-Triggers", "--seconds", "6", "--out",
                      folder / "triggers", "--timeout", "10"},
                     40, folder / "triggers.txt");
    ASSERT_TRUE(signal.Started() && triggers.Started());
    ASSERT_TRUE(Eventually([&] { return session.Streams().subscribers >= 2; }));

    // The run's first cycle opens the driver; the clock reads the time of
    // the newest sample each cycle hands out, one period after the one before.
    constexpr double kRate = 2048;
    rig.sessionStart = rig.sim.Frame();
    session.RunCycle();
    session.ManualWrite();
    int64_t runStart = -1;
    for (int j = 0; j < 8; ++j) {
        const int64_t frames = kCycle - 37 + (j * 53) % 80;
        const int64_t before = session.DeliveredValues();
        rig.streamTime = t0 + static_cast<double>(before + frames - 1) / kRate;
        const int64_t first = rig.Cycle(frames);
        if (runStart < 0) runStart = first - before;
    }
    session.WaitUntilPublished();
    const int64_t published = session.Streams().published;
    ASSERT_GT(published, 3 * kCycle);
    ASSERT_EQ(signal.Wait(), 0) << signal.Output();
    ASSERT_EQ(triggers.Wait(), 0) << triggers.Output();
    EXPECT_EQ(session.Streams().dropped, 0u);
    session.Stop([&](std::chrono::milliseconds) { rig.Cycle(kCycle); });
    EXPECT_FALSE(session.Streams().publishing);
    session.Finish();

    std::vector<int> words;
    for (int cell : kCells) words.push_back(WordOf(cell, kModePins));
    const DisplayScale scale = DisplayScaleFor(BdfHeader::DataChannelRange());
    const auto times = ReadAll<double>(folder / "signal.times");
    const auto values = ReadAll<float>(folder / "signal.values");
    ASSERT_EQ(static_cast<int64_t>(times.size()), published);
    ASSERT_EQ(values.size(), times.size() * words.size());
    for (std::size_t k = 0; k < times.size(); ++k) {
        ASSERT_NEAR(times[k], t0 + static_cast<double>(k) / kRate, 1e-7) << "sample " << k;
        if (k > 0) {
            ASSERT_GT(times[k], times[k - 1]) << "sample " << k;
        }
        for (std::size_t c = 0; c < words.size(); ++c) {
            const int32_t digital = SimData(words[c], runStart + static_cast<int64_t>(k));
            ASSERT_EQ(values[k * words.size() + c], LiveStreams::Microvolts(scale, digital))
                << "sample " << k << " channel " << c;
        }
    }

    std::vector<int32_t> states;
    std::vector<double> stamps;
    for (int64_t k = 0; k < published; ++k) {
        const int32_t state = SimInputs(runStart + k);
        if (states.empty() || states.back() != state) {
            states.push_back(state);
            stamps.push_back(t0 + static_cast<double>(k) / kRate);
        }
    }
    const auto markerTimes = ReadAll<double>(folder / "triggers.times");
    const auto markers = ReadAll<int32_t>(folder / "triggers.values");
    ASSERT_EQ(markers, states);
    ASSERT_EQ(markerTimes.size(), stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        EXPECT_NEAR(markerTimes[i], stamps[i], 1e-7) << "marker " << i;
    }

    // The file recorded the same run.
    RecordedFile recorded(path);
    ASSERT_TRUE(recorded.Ok()) << recorded.Opened().message;
    ASSERT_GE(recorded.Records(), 2);
}

// Go, stop, Go: the outlet goes and comes back with a new uid and the same
// source id, and a subscriber of the first run recovers into the second and
// gets all of it; a subscriber that leaves and one that comes later get what
// was published while they were there.
TEST_F(LiveOutlet, SubscribersRecoverAcrossStopAndGo) {
    TempFolder folder;
    SessionRig rig;
    rig.settings.LslOutlet = 1;
    rig.settings.LslName = name_ + "Restart";
    AcquisitionSession& session = rig.Open();
    session.StartRecordingThread();
    rig.Settle();
    constexpr double kRate = 2048;
    double clock = lsl::LslClock();

    LslPeer staying({"receive", "--name", rig.settings.LslName, "--seconds", "7", "--out",
                     folder / "staying", "--timeout", "10"},
                    40, folder / "staying.txt");
    std::vector<int64_t> published;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(session.Go(), AcquisitionSession::GoResult::Started);
        // The first run's subscriber finds the second run's outlet by itself.
        ASSERT_TRUE(Eventually([&] { return session.Streams().subscribers >= 1; })) << run;
        rig.sessionStart = rig.sim.Frame();
        session.RunCycle();
        for (int j = 0; j < 4; ++j) {
            clock += kCycle / kRate;
            rig.streamTime = clock;
            rig.Cycle(kCycle);
        }
        session.WaitUntilPublished();
        // The subscriber ends while the second run's outlet is there.
        if (run == 1) {
            published.push_back(session.Streams().published);
            ASSERT_EQ(staying.Wait(), 0)
                << staying.Output() << ReadText(folder / "staying.txt.err");
        }
        // Stopping may take more cycles on a loaded machine, and what they
        // publish reaches the first run's subscriber too.
        session.Stop([&](std::chrono::milliseconds) { rig.Cycle(kCycle); });
        EXPECT_FALSE(session.Streams().publishing);
        if (run == 0) published.push_back(session.Streams().published);
    }
    ASSERT_EQ(staying.Wait(), 0) << staying.Output() << ReadText(folder / "staying.txt.err");
    const auto values = ReadAll<float>(folder / "staying.values");
    EXPECT_EQ(static_cast<int64_t>(values.size()),
              (published[0] + published[1]) * static_cast<int64_t>(kCells.size()));
}

// Markers from a stimulus program on this machine land in the file at the
// samples acquired at their timestamps, whichever record they come in time
// for; the count says they were written.
TEST_F(LiveOutlet, FollowedMarkersLandInTheFileAtTheirSamples) {
    TempFolder folder;
    SessionRig rig;
    const std::string stimuli = name_ + "Stimuli";
    rig.settings.LslMarkers = "name='" + stimuli + "'";
    AcquisitionSession& session = rig.Open();
    session.StartRecordingThread();
    rig.Settle();
    std::string error;
    lsl::StreamInfo info;
    info.name = stimuli;
    info.type = "Markers";
    info.channelCount = 1;
    info.nominalRate = 0;
    info.format = lsl::ChannelFormat::String;
    info.sourceId = stimuli;
    const auto outlet = lsl::Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;
    session.ApplyStreamSettings();
    ASSERT_TRUE(Eventually([&] { return session.Streams().markersConnected; }));

    BdfMainHeader image;
    image.Reset();
    const std::string path = folder / "markers.bdf";
    ASSERT_TRUE(SessionInternals::File(session).CreateFile(path, image));
    constexpr double kRate = 2048;
    const double t0 = lsl::LslClock();
    rig.streamTime = t0;
    ASSERT_TRUE(rig.Go());
    session.ManualWrite();
    const int64_t fileStart = session.DeliveredValues();
    // Each cycle, markers at samples it has just handed out: some inside the
    // record being filled, one a record back (late).
    std::vector<std::pair<int64_t, std::string>> sent;
    for (int j = 0; j < 8; ++j) {
        const int64_t before = session.DeliveredValues();
        rig.streamTime = t0 + static_cast<double>(before + kCycle - 1) / kRate;
        rig.Cycle(kCycle);
        for (const int64_t k : {before + 3, before + kCycle - 1, before - 700}) {
            if (k < fileStart) continue;
            const std::string text = "stimulus " + std::to_string(sent.size());
            ASSERT_TRUE(outlet->PushMarker(text, t0 + static_cast<double>(k) / kRate));
            sent.emplace_back(k, text);
        }
        const auto count = static_cast<int64_t>(sent.size());
        ASSERT_TRUE(Eventually([&] { return session.Streams().markersReceived == count; }));
    }
    session.Stop([&](std::chrono::milliseconds) { rig.Cycle(kCycle); });
    EXPECT_EQ(session.Streams().markersWritten, static_cast<int64_t>(sent.size()));

    // A second run ends with the file before its first record is complete:
    // the marker inside it is taken, then dropped with the record, and the
    // count of those in the file says so.
    const double t1 = lsl::LslClock();
    ASSERT_TRUE(rig.Go());
    rig.streamTime = t1 + static_cast<double>(kCycle - 1) / kRate;
    rig.Cycle(kCycle);
    ASSERT_TRUE(outlet->PushMarker("after the last record", t1 + 3.0 / kRate));
    const auto received = static_cast<int64_t>(sent.size()) + 1;
    ASSERT_TRUE(Eventually([&] { return session.Streams().markersReceived == received; }));
    session.Finish();
    EXPECT_EQ(session.Streams().markersWritten, static_cast<int64_t>(sent.size()));

    RecordedFile recorded(path);
    ASSERT_TRUE(recorded.Ok()) << recorded.Opened().message;
    std::vector<ExtraAnnotation> found;
    for (int64_t r = 0; r < recorded.Records(); ++r) {
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        ASSERT_TRUE(recorded.File().ReadAnnotation(r, fields, &extras)) << r;
        found.insert(found.end(), extras.begin(), extras.end());
    }
    ASSERT_EQ(found.size(), sent.size());
    for (const auto& entry : sent) {
        const int64_t k = entry.first;
        const std::string& text = entry.second;
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const ExtraAnnotation& a) { return a.text == text; });
        ASSERT_NE(it, found.end()) << text;
        // The sample, within the sample either side that a time correction
        // of a fraction of a millisecond may give.
        EXPECT_NEAR(it->seconds, static_cast<double>(k - fileStart) / kRate, 1.0 / kRate + 1e-7)
            << text;
    }
}

// Off (the default), Go opens no stream.
TEST(LiveOutletSetting, OffByDefault) {
    SessionRig rig;
    AcquisitionSession& session = rig.Open();
    rig.Settle();
    ASSERT_TRUE(rig.Go());
    EXPECT_FALSE(session.Streams().publishing);
    EXPECT_TRUE(session.Streams().error.empty());
}

}  // namespace
}  // namespace ondrix::test
