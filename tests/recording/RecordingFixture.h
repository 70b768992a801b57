#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "bdf/BdfMainHeader.h"
#include "recording/BdfFile.h"
#include "recording/RecordingTestSupport.h"
#include "settings/AcqAndTrigSettings.h"
#include "settings/ProgramSettings.h"

namespace ondrix::test {

// A BdfFile fed by hand: batches go straight to HandleBatch, optionally
// handled a number of cycles late as a busy recording thread would; the
// records each batch completes are on disk before the next.
class RecordingFixture : public ::testing::Test {
  protected:
    static constexpr int64_t kStartTime = 133'500'000'000'000'000;  // a file time

    void SetUp() override {
        file.SetPrompt(&prompt);
        file.SetFrameMailbox(&frame);
    }

    std::string PathOf(const std::string& name) const { return folder / name; }

    bool Create(const std::string& name = "rec.bdf") {
        BdfMainHeader image;
        image.Reset();
        image.SetPatientText("P001");
        return file.CreateFile(PathOf(name), image);
    }

    void Start(HandList& hand, int recordMs, int preMs) {
        AcqAndTrigSettings acq;
        acq.FrameLen = recordMs;
        acq.PreTrig = preMs;
        file.SetUpRecording(hand.list, acq, 0);
        file.SetStartTime(kStartTime);
    }

    // Cycles of `batch` frames until `frames` frames are fed. `between` runs
    // after each handled batch with the frame the next batch starts at.
    void Feed(HandList& hand, int64_t frames, int64_t batch,
              const std::function<uint32_t(int64_t)>& status, int lag = 0,
              const std::function<void(int64_t)>& between = {}) {
        std::deque<int64_t> pending;
        const int64_t end = hand.next + frames;
        while (hand.next < end || !pending.empty()) {
            if (hand.next < end) {
                const int64_t f = std::min(batch, end - hand.next);
                hand.Cycle(f, status);
                pending.push_back(f);
                if (static_cast<int>(pending.size()) <= lag && hand.next < end) continue;
            }
            file.HandleBatch(static_cast<int32_t>(pending.front()), hand.list);
            file.WaitUntilWritten();
            pending.pop_front();
            if (between) between(hand.next);
        }
    }

    std::vector<uint8_t> Record(int64_t k) {
        std::vector<uint8_t> bytes(static_cast<size_t>(file.TotalSamples()) * 3);
        RecordSlot slot;
        slot.buffer = bytes.data();
        if (!file.ReadRecord(k, slot)) ADD_FAILURE() << "record " << k << " not read";
        return bytes;
    }

    // The record's samples against the frames they must come from: status
    // position i from statusFrame(i), data position i from dataFrame(i).
    void ExpectSamples(const std::vector<uint8_t>& record,
                       const std::function<uint32_t(int64_t)>& status,
                       const std::function<int64_t(int)>& statusFrame,
                       const std::function<int64_t(int)>& dataFrame, const std::string& what) {
        const int spr = file.StatusSamplesPerRecord();
        for (int i = 0; i < spr; ++i) {
            const int32_t got = Get24(record.data() + (file.StatusOffset() + i) * 3);
            const int32_t want = Low24(status(statusFrame(i)));
            if (got != want) {
                ADD_FAILURE() << what << ": status sample " << i << " is " << got << ", want "
                              << want;
                return;
            }
        }
        const auto& channels = file.Channels();
        for (size_t c = 0; c < channels.size(); ++c) {
            for (int i = 0; i < channels[c].samplesPerRecord; ++i) {
                const int32_t got = Get24(record.data() + (channels[c].offset + i) * 3);
                const int32_t want = HandList::Data(static_cast<int>(c) + 1, dataFrame(i));
                if (got != want) {
                    ADD_FAILURE() << what << ": channel " << c << " sample " << i << " is " << got
                                  << ", want " << want;
                    return;
                }
            }
        }
    }

    ProgramSettings settings;
    ScriptedPrompt prompt;
    CollectingMailbox<FrameMessage> frame;
    TempFolder folder;
    BdfFile file{settings};
};

}  // namespace ondrix::test
