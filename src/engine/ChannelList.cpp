#include "engine/ChannelList.h"

#include <algorithm>
#include <new>

namespace ondrix {

ChannelList::~ChannelList() {
    Clear();
}

bool ChannelList::Append(const AcqChannel& channel) {
    if (count_ == capacity_) {
        const int grown = capacity_ == 0 ? 1 : capacity_ * 2;
        if (grown > capacityLimit_) return false;
        auto* bigger = new (std::nothrow) AcqChannel[grown];
        if (bigger == nullptr) return false;
        std::copy(entries_, entries_ + count_, bigger);
        delete[] entries_;
        entries_ = bigger;
        capacity_ = grown;
    }
    entries_[count_++] = channel;
    return true;
}

void ChannelList::Clear() {
    delete[] entries_;
    entries_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

}  // namespace ondrix
