#pragma once

// Helpers for the recording tests: a channel list filled by hand as the
// acquisition cycle fills it, and a small reader of the files written, beside
// the shared scratch folder and test doubles.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ChannelList.h"
#include "recording/FrameMessage.h"
#include "support/TempFolder.h"
#include "support/TestDoubles.h"

namespace ondrix::test {

// A status channel and data channels at one rate, buffers of `seconds`; or
// the status at `statusRatio` times the data rate, as with decimated data.
class HandList {
  public:
    HandList(int rate, const std::vector<int>& ids, int seconds = 60, int statusRatio = 1)
        : ids_(ids), ratio_(statusRatio) {
        int offset = 0;
        AcqChannel status{};
        const int statusRate = rate * statusRatio;
        status.Construct(0, -1, offset, statusRate * seconds, statusRate, "TRIG", statusRatio);
        list.Append(status);
        offset += statusRate * seconds + 1;
        for (size_t i = 0; i < ids.size(); ++i) {
            AcqChannel data{};
            const std::string label = "L" + std::to_string(ids[i]);
            data.Construct(static_cast<int>(i) + 2, ids[i], offset, rate * seconds, rate,
                           label.c_str(), 1);
            list.Append(data);
            offset += rate * seconds + 1;
        }
        block.assign(static_cast<size_t>(offset), 0);
        for (int i = 0; i < list.Count(); ++i) list[i].Attach(block.data());
    }

    // Data value of list entry `entry` (1 ...) at frame `frame`, 24-bit signed.
    static int32_t Data(int entry, int64_t frame) {
        const int64_t v = (entry * 7919 + frame * 131) % 16000000 - 8000000;
        return static_cast<int32_t>(v);
    }

    // Appends `frames` frames as one cycle; status words come from `status`,
    // by status sample index (the frame index at one rate).
    void Cycle(int64_t frames, const std::function<uint32_t(int64_t)>& status) {
        for (int e = 0; e < list.Count(); ++e) {
            AcqChannel& channel = list[e];
            channel.cycleStart = static_cast<int32_t>(channel.writePos);
            const int64_t values = e == 0 ? frames * ratio_ : frames;
            const int64_t first = e == 0 ? next * ratio_ : next;
            for (int64_t k = 0; k < values; ++k) {
                const int64_t at = first + k;
                channel.Append(e == 0 ? static_cast<int32_t>(status(at)) : Data(e, at));
            }
            channel.EndCycle(static_cast<int32_t>(values));
        }
        next += frames;
    }

    ChannelList list;
    std::vector<int32_t> block;
    std::vector<int> ids_;
    int ratio_ = 1;
    int64_t next = 0;  // frame of the next appended sample
};

// The record numbers the frame was told of, in order; every message must be
// a msg::RecordDone.
inline std::vector<int32_t> RecordNumbers(const std::vector<FrameMessage>& messages) {
    std::vector<int32_t> numbers;
    for (const FrameMessage& m : messages) {
        const auto* done = std::get_if<msg::RecordDone>(&m);
        EXPECT_NE(done, nullptr);
        if (done != nullptr) numbers.push_back(done->recordNumber);
    }
    return numbers;
}

inline int32_t Get24(const uint8_t* at) {
    const uint32_t u = at[0] | (at[1] << 8) | (static_cast<uint32_t>(at[2]) << 16);
    return static_cast<int32_t>(u << 8) >> 8;
}

inline int32_t Low24(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 8) >> 8;
}

// A written file read independently of the writer.
struct WrittenFile {
    std::vector<uint8_t> bytes;

    explicit WrittenFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string Main(int offset, int width) const {
        if (bytes.size() < 256) return {};
        return std::string(bytes.begin() + offset, bytes.begin() + offset + width);
    }
    int HeaderSize() const { return std::atoi(Main(184, 8).c_str()); }
    std::string RecordCountField() const { return Main(236, 8); }
    std::string StartTime() const { return Main(176, 8); }
    int64_t DataBytes() const { return static_cast<int64_t>(bytes.size()) - HeaderSize(); }
    const uint8_t* Record(int64_t k, int64_t recordBytes) const {
        return bytes.data() + HeaderSize() + k * recordBytes;
    }
};

}  // namespace ondrix::test
