#include "session/LivePublisher.h"

#include <algorithm>
#include <mutex>

#include "engine/ChannelList.h"

namespace ondrix {

namespace {

// Values a channel has written beyond `pos` in its ring.
int64_t Available(const AcqChannel& channel) {
    const int64_t capacity = channel.capacity;
    int64_t pos = channel.savedReadPos;
    if (pos < 0 || pos >= capacity) pos = 0;
    const int64_t written = static_cast<int64_t>(channel.writePos) % capacity;
    return (written - pos + capacity) % capacity;
}

int32_t Next(AcqChannel& channel) {
    int32_t pos = channel.savedReadPos;
    if (pos >= channel.capacity || pos < 0) pos = 0;
    const int32_t v = channel.items[pos];
    channel.savedReadPos = pos + 1;
    return v;
}

bool Readable(const AcqChannel& channel) {
    return channel.items != nullptr && channel.capacity > 0;
}

// Status values per frame of data: the status channel may run faster.
int32_t StatusPerFrame(const AcqChannel& channel, int count) {
    return count == 1 ? 1 : std::max(channel.ratio, 0);
}

}  // namespace

LivePublisher::LivePublisher(std::unique_ptr<LiveStreams> streams, CriticalSection& dataLock)
    : streams_(std::move(streams)), dataLock_(dataLock) {
    thread_.Start([this](Batch& batch) { OnBatch(batch); });
}

LivePublisher::~LivePublisher() {
    thread_.Quit();
}

bool LivePublisher::Post(const msg::NewBatch& batch, int64_t delivered, double hostTime) {
    return thread_.Post(Batch{batch, delivered, hostTime});
}

int32_t LivePublisher::CopyReady(const ChannelList& channels) {
    const int count = channels.Count();
    if (!started_ || static_cast<int>(copies_.size()) != count) {
        copies_.assign(channels.Data(), channels.Data() + count);
        for (AcqChannel& copy : copies_) copy.savedReadPos = 0;
        started_ = true;
    } else {
        for (int i = 0; i < count; ++i) {
            AcqChannel& copy = copies_[static_cast<std::size_t>(i)];
            const int32_t pos = copy.savedReadPos;
            copy = channels[i];
            copy.savedReadPos = pos;
        }
    }

    // Only frames whose values have all been written: with a full-rate
    // status channel the decimation phase runs across cycles.
    int64_t frames = -1;
    int dataChannels = 0;
    int32_t perFrame = 0;
    for (const AcqChannel& copy : copies_) {
        if (!Readable(copy)) return 0;
        const int32_t per = copy.id < 0 ? StatusPerFrame(copy, count) : 1;
        if (copy.id < 0) {
            perFrame = per;
        } else {
            ++dataChannels;
        }
        if (per <= 0) continue;
        const int64_t ready = Available(copy) / per;
        frames = frames < 0 ? ready : std::min(frames, ready);
    }
    if (frames <= 0 || dataChannels == 0) return 0;

    const auto n = static_cast<std::size_t>(frames);
    digital_.resize(n * static_cast<std::size_t>(dataChannels));
    status_.resize(n * static_cast<std::size_t>(perFrame));
    std::size_t column = 0;
    for (AcqChannel& copy : copies_) {
        if (copy.id < 0) {
            for (std::size_t k = 0; k < status_.size(); ++k) {
                status_[k] = static_cast<uint32_t>(Next(copy));
            }
            continue;
        }
        for (std::size_t s = 0; s < n; ++s) {
            digital_[s * static_cast<std::size_t>(dataChannels) + column] = Next(copy);
        }
        ++column;
    }
    return static_cast<int32_t>(frames);
}

void LivePublisher::OnBatch(const Batch& batch) {
    if (batch.batch.channels == nullptr) return;
    int32_t frames = 0;
    {
        std::lock_guard data(dataLock_);
        frames = CopyReady(*batch.batch.channels);
    }
    streams_->Observe(batch.delivered, batch.hostTime);
    if (frames <= 0) return;
    streams_->Publish(digital_, status_, first_);
    first_ += frames;
    published_.store(first_);
}

}  // namespace ondrix
