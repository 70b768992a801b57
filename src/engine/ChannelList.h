#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "engine/AcqChannel.h"

namespace ondrix {

// The acquired channels in frame order: the status channel first, then the
// switched-on pin channels, then the switched-on extra channels. A growable
// array (doubling from 1) guarded by the engine's data lock; msg::NewData
// and msg::NewBatch lend it to the views and the recording thread, which
// read it under that lock.
class ChannelList {
  public:
    ChannelList() = default;
    ChannelList(const ChannelList&) = delete;
    ChannelList& operator=(const ChannelList&) = delete;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    AcqChannel* Data() { return entries_.get(); }
    const AcqChannel* Data() const { return entries_.get(); }
    AcqChannel& operator[](int i) { return entries_[i]; }
    const AcqChannel& operator[](int i) const { return entries_[i]; }

    // A reader's copies of the entries as they are now, each keeping the
    // position it reads next (the first slot when `restart`, or when the
    // copies are not of this list's size). Under the data lock.
    void CopyKeepingReadPositions(std::vector<AcqChannel>& copies, bool restart) const;

    // False when the array could not grow; the entry is then left out.
    bool Append(const AcqChannel& channel);
    // Frees the array: count and capacity become 0.
    void Clear();

    // Caps the capacity, so that running out of memory can be reproduced.
    void SetCapacityLimit(int limit) { capacityLimit_ = limit; }

  private:
    std::unique_ptr<AcqChannel[]> entries_;
    int count_ = 0;
    int capacity_ = 0;
    int capacityLimit_ = INT_MAX / 2;
};

}  // namespace ondrix
