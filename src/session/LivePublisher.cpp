/*
 * Moves the engine's batches onto the publisher's own message thread. Post only queues. OnBatch
 * then copies the frames every channel has ready while holding the data lock, releases the lock,
 * and converts and publishes the frames through LiveStreams. Read positions live in copies_, the
 * publisher's own copy of the channel list, so each batch continues where the last one stopped.
 * first_ counts the frames published so far and is the run index of the next one.
 */
#include "session/LivePublisher.h"

#include <algorithm>
#include <mutex>

#include "engine/ChannelList.h"

namespace ondrix {

namespace {

// Status values per frame of data: the status channel may run faster.
int32_t StatusPerFrame(const AcqChannel& channel, int count) {
    // A list of one channel counts one value per frame. Otherwise the channel's ratio is used, and
    // a negative ratio counts as 0, which leaves that channel out of the frame limit below.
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
    // Refreshes copies_ from the channel list; the flag is true only on the first call, before any
    // read position has been kept.
    channels.CopyKeepingReadPositions(copies_, !started_);
    started_ = true;

    // Only frames whose values have all been written: with a full-rate
    // status channel the decimation phase runs across cycles.
    int64_t frames = -1;
    int dataChannels = 0;
    int32_t perFrame = 0;
    for (const AcqChannel& copy : copies_) {
        // A channel without a buffer makes the whole batch wait: nothing is read.
        if (copy.items == nullptr || copy.capacity <= 0) return 0;
        const int32_t per = copy.id < 0 ? StatusPerFrame(copy, count) : 1;
        if (copy.id < 0) {
            perFrame = per;
        } else {
            ++dataChannels;
        }
        if (per <= 0) continue;
        // Frames this channel can supply: 10 values saved at 4 per frame give 2. The smallest
        // count over all channels wins.
        const int64_t ready = copy.SavedAvailable() / per;
        frames = frames < 0 ? ready : std::min(frames, ready);
    }
    if (frames <= 0 || dataChannels == 0) return 0;

    const auto n = static_cast<std::size_t>(frames);
    digital_.resize(n * static_cast<std::size_t>(dataChannels));
    // Only frames × perFrame status words are read, so any values beyond whole frames stay for the
    // next batch.
    status_.resize(n * static_cast<std::size_t>(perFrame));
    std::size_t column = 0;
    for (AcqChannel& copy : copies_) {
        if (copy.id < 0) {
            for (std::size_t k = 0; k < status_.size(); ++k) {
                status_[k] = static_cast<uint32_t>(copy.NextSaved());
            }
            continue;
        }
        for (std::size_t s = 0; s < n; ++s) {
            // Data is interleaved frame by frame: with 3 data channels, frame 2 of column 1 lands
            // at index 7.
            digital_[s * static_cast<std::size_t>(dataChannels) + column] = copy.NextSaved();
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
    // The clock is fed even when no frame is ready, so it still gets a point from every cycle.
    streams_->Observe(batch.delivered, batch.hostTime);
    if (frames <= 0) return;
    streams_->Publish(digital_, status_, first_);
    first_ += frames;
    // Readers of Published() on other threads see the new total only after the push.
    published_.store(first_);
}

}  // namespace ondrix
