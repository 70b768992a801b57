#pragma once

#include <QApplication>
#include <cstdint>
#include <vector>

#include "engine/AcqChannel.h"

namespace ondrix::test {

// One QApplication for the program, on the offscreen platform.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "views-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Channel buffers as the acquisition cycle leaves them after one cycle:
// each channel's cursor sits on the value before the cycle's first new one.
class FakeChannels {
  public:
    // Status channel first, then data channels at the given positions.
    FakeChannels(std::vector<int> positions, int rate = 2048, int statusRate = 2048)
        : positions_(std::move(positions)), rate_(rate), statusRate_(statusRate) {}

    // values[c] holds previous value then the new ones for data channel c;
    // status likewise. Returns the list to hand to the deriver.
    const std::vector<AcqChannel>& Block(const std::vector<std::vector<int32_t>>& values,
                                         const std::vector<int32_t>& status) {
        buffers_.assign(positions_.size() + 1, {});
        channels_.clear();
        Add(-1, statusRate_, status, 0);
        for (std::size_t c = 0; c < positions_.size(); ++c) {
            Add(positions_[c], rate_, values[c], c + 1);
        }
        return channels_;
    }

  private:
    void Add(int id, int rate, const std::vector<int32_t>& v, std::size_t index) {
        std::vector<int32_t>& buffer = buffers_[index];
        // items[-1] must exist; one spare slot in front.
        buffer.assign(v.size() + 2, 0);
        std::copy(v.begin(), v.end(), buffer.begin() + 1);
        AcqChannel c{};
        c.Construct(id < 0 ? 0 : 2, id, 0, static_cast<int>(v.size()) + 1, rate, nullptr, 1);
        c.items = buffer.data() + 1;
        c.readPos = 0;
        c.cycleCount = static_cast<int32_t>(v.empty() ? 0 : v.size() - 1);
        channels_.push_back(c);
    }

    std::vector<int> positions_;
    int rate_;
    int statusRate_;
    std::vector<std::vector<int32_t>> buffers_;
    std::vector<AcqChannel> channels_;
};

}  // namespace ondrix::test
