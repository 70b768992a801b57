#pragma once

// Recordings from the simulated amplifier in step mode, one of each kind a
// BIDS export meets: continuous BDF+ and plain BDF with a trigger every
// 500 ms, a gated BDF+ file of two stretches, a triggered BDF+ file and a
// continuous one with the larger annotation signal and annotations in it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "recording/RecordingRig.h"

namespace ondrix::test {

struct SimRecording {
    std::string path;
    int64_t firstFrame = -1;  // frame of the file's first status sample (continuous files)
};

// The header a recording starts with, as the description dialog fills it.
inline bool CreateDescribed(RecordingRig& rig, const std::string& path) {
    BdfMainHeader image;
    image.Reset();
    image.SetPatientText("P001 F 02-MAY-1951 Anna_Berg");
    image.SetRecordingText("Startdate 05-JAN-2024 VEP X AMP2");
    image.SetStartDate("05.01.24");
    return rig.session.CreateFile(path, image);
}

constexpr int kBidsMode = 4;  // 2048 Hz, 232 pin and 8 extra channels
const std::vector<int> kBidsCells = {0, 5, 31, 256, 257};

// 1-s records of one stretch, opened by Manual Write: four, and the one
// filling at the pause.
inline SimRecording RecordContinuous(const std::string& path, bool bdfPlus) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.AcqMode = 0;
    RecordingRig rig(kBidsMode, acq, kBidsCells, 232, 8, RecordingRig::Batches::Direct);
    rig.sim.Set("TriggerPeriodMs", 500);
    rig.sim.Set("TriggerBits", 0x0101);
    rig.settings.BdfPLUS = bdfPlus ? 1 : 0;
    SimRecording made{path};
    EXPECT_TRUE(CreateDescribed(rig, path));
    EXPECT_TRUE(rig.Go());
    rig.Cycle(512);
    rig.session.ManualWrite();
    made.firstFrame = rig.Cycle(512);
    for (int j = 1; j < 16; ++j) rig.Cycle(512);
    rig.session.Pause();
    rig.Cycle(512);
    rig.Stop(512);
    EXPECT_EQ(rig.file.RecordCount(), 5);
    rig.file.Close();
    return made;
}

// Records NEW, cnt, cnt at 0, 1, 2 s and NEW at 5 s: writing was disabled
// for two records between the stretches.
inline SimRecording RecordGated(const std::string& path) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.AcqMode = 0;
    RecordingRig rig(kBidsMode, acq, kBidsCells, 232, 8, RecordingRig::Batches::Direct);
    EXPECT_TRUE(CreateDescribed(rig, path));
    EXPECT_TRUE(rig.Go());
    rig.Cycle(512);
    rig.session.ManualWrite();
    SimRecording made{path};
    for (int j = 0; j < 28; ++j) {
        if (j == 10 || j == 18) rig.session.ToggleWriteDisabled();
        if (j == 22) rig.session.Pause();
        const int64_t first = rig.Cycle(512);
        if (j == 0) made.firstFrame = first;
    }
    rig.Stop(512);
    EXPECT_EQ(rig.file.RecordCount(), 4);
    rig.file.Close();
    return made;
}

// 1-s records around each rising edge of input 0 (once a second), 200 ms
// of them before the trigger.
inline SimRecording RecordTriggered(const std::string& path) {
    const AcqAndTrigSettings acq = TriggeredOnInput0();
    RecordingRig rig(kBidsMode, acq, kBidsCells, 232, 8, RecordingRig::Batches::Direct);
    EXPECT_TRUE(CreateDescribed(rig, path));
    EXPECT_TRUE(rig.Go());
    for (int j = 0; j < 16; ++j) rig.Cycle(512);
    rig.Stop(512);
    EXPECT_GE(rig.file.RecordCount(), 3);
    rig.file.Close();
    return {path};
}

// An annotation put into a recording: its run sample and text.
struct SimAnnotation {
    int64_t sample;
    std::string text;
};

// 1-s records of one stretch, four of them, in a file set up for annotation
// input: each of `annotations` is put in before cycle `cycle` (512 frames
// each; the stretch opens at cycle 0), at run samples counted from the
// stretch's first sample. `firstFrame` is that sample's frame.
inline SimRecording RecordAnnotated(const std::string& path,
                                    const std::vector<std::pair<int, SimAnnotation>>& annotations) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.AcqMode = 0;
    RecordingRig rig(kBidsMode, acq, kBidsCells, 232, 8, RecordingRig::Batches::Direct);
    rig.session.SetAnnotationInput(true);
    SimRecording made{path};
    EXPECT_TRUE(CreateDescribed(rig, path));
    EXPECT_TRUE(rig.Go());
    rig.Cycle(512);
    rig.session.ManualWrite();
    const int64_t s0 = rig.NextFrame() - rig.firstFrame;
    for (int j = 0; j < 15; ++j) {
        for (const auto& [cycle, annotation] : annotations) {
            if (cycle != j) continue;
            EXPECT_TRUE(rig.session.Annotate(s0 + annotation.sample, annotation.text));
        }
        const int64_t first = rig.Cycle(512);
        if (j == 0) made.firstFrame = first;
    }
    rig.session.Pause();
    rig.Stop(512);
    EXPECT_EQ(rig.file.RecordCount(), 4);
    rig.file.Close();
    return made;
}

}  // namespace ondrix::test
