#pragma once

#include <cstdint>
#include <vector>

namespace ondrix {

struct AcqChannel;
class DisplayFilter;
class TraceLayout;

// Turns one cycle's new samples into trace rows: reference, bipolar pairs
// and display filters. Each block starts with the previous block's last
// value. The arrays grow with 20 % headroom and are reused.
class TraceDeriver {
  public:
    // Reads n + 1 values per data channel (m + 1 of the status channel, m its
    // own count this cycle) from copies of the channels' cursors. Call under
    // the lock that guards the channel buffers.
    void Read(const AcqChannel* channels, int count, int n, const TraceLayout& layout);
    // Reference, then the filters; outside the lock.
    void Finish(const TraceLayout& layout, DisplayFilter& filter);

    int DataCount() const { return dataCount_; }
    int StatusCount() const { return statusCount_; }
    // The status channel's own rate in the block, 0 without one.
    int StatusRate() const { return statusRate_; }
    int32_t* Row(int r) { return matrix_.data() + static_cast<std::size_t>(r) * capacity_; }
    const int32_t* Row(int r) const {
        return matrix_.data() + static_cast<std::size_t>(r) * capacity_;
    }
    const uint16_t* Status() const { return status_.data(); }
    const int32_t* Reference() const { return reference_.data(); }

  private:
    void Fit(int traces, int samples, int statusSamples);

    std::vector<int32_t> matrix_;
    std::vector<int32_t> reference_;
    std::vector<uint16_t> status_;
    int capacity_ = 0;
    int rows_ = 0;
    int dataCount_ = 0;
    int statusCount_ = 0;
    int statusRate_ = 0;
    int referenceCount_ = 0;
};

}  // namespace ondrix
