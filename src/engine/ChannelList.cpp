/*
 * Keeps the acquired channels in a heap array that doubles as it fills, and hands readers copies
 * of it. Append reports failure instead of throwing when growth is capped or memory runs out;
 * CopyKeepingReadPositions refreshes a reader's copies while keeping each entry's saved read
 * position.
 */
#include "engine/ChannelList.h"

#include <algorithm>
#include <new>
#include <utility>

namespace ondrix {

bool ChannelList::Append(const AcqChannel& channel) {
    if (count_ == capacity_) {
        // Capacities run 1, 2, 4, 8 ...; a grown value above the limit refuses the entry and
        // leaves the array unchanged.
        const int grown = capacity_ == 0 ? 1 : capacity_ * 2;
        if (grown > capacityLimit_) return false;
        // Without exceptions: running out of memory leaves the entry out.
        std::unique_ptr<AcqChannel[]> bigger(new (std::nothrow) AcqChannel[grown]);
        if (!bigger) return false;
        std::copy(entries_.get(), entries_.get() + count_, bigger.get());
        entries_ = std::move(bigger);
        capacity_ = grown;
    }
    entries_[count_++] = channel;
    return true;
}

void ChannelList::Clear() {
    entries_.reset();
    count_ = 0;
    capacity_ = 0;
}

void ChannelList::CopyKeepingReadPositions(std::vector<AcqChannel>& copies, bool restart) const {
    // A restart or a change in count replaces all copies, so every read position starts again at
    // 0.
    if (restart || copies.size() != static_cast<std::size_t>(count_)) {
        copies.assign(entries_.get(), entries_.get() + count_);
        for (AcqChannel& copy : copies) copy.savedReadPos = 0;
        return;
    }
    for (int i = 0; i < count_; ++i) {
        AcqChannel& copy = copies[static_cast<std::size_t>(i)];
        // Same count: each entry is refreshed from the list, but its own read position is carried
        // over.
        const int32_t pos = copy.savedReadPos;
        copy = entries_[i];
        copy.savedReadPos = pos;
    }
}

}  // namespace ondrix
