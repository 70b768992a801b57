#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/AcqChannel.h"
#include "engine/RecordingMessage.h"
#include "platform/CriticalSection.h"
#include "platform/MessageThread.h"
#include "session/LiveStreams.h"

namespace ondrix {

// Feeds the live streams from the engine's batches on a thread of its own.
// Each batch's new samples are copied out under the data lock and converted
// and published after it is released: no network work and no conversion
// runs under an engine lock, and a slow subscriber never holds a cycle.
// Reading starts at the first slot of the run's fresh buffers and goes on
// from where the last batch stopped, so a batch handled late, or one posted
// before the publisher was given to the engine, loses nothing.
//
// Threads: Post from the thread that hands out batches (the engine's cycle,
// under the data lock: it only queues). Streams() and Published() from any
// thread. Constructed and destroyed on the session's own thread holding no
// engine lock; the destructor waits for the batches already posted.
class LivePublisher {
  public:
    LivePublisher(std::unique_ptr<LiveStreams> streams, CriticalSection& dataLock);
    ~LivePublisher();
    LivePublisher(const LivePublisher&) = delete;
    LivePublisher& operator=(const LivePublisher&) = delete;

    // `delivered`: the data samples of the run handed out up to and
    // including this batch; `hostTime`: when the cycle read them, on the
    // LSL clock.
    bool Post(const msg::NewBatch& batch, int64_t delivered, double hostTime);

    const LiveStreams& Streams() const { return *streams_; }
    // Samples published so far in this run.
    int64_t Published() const { return published_.load(); }
    // Waits until every batch posted so far is published (tests, and the
    // end of a run).
    void WaitUntilIdle() { thread_.WaitUntilIdle(); }

  private:
    struct Batch {
        msg::NewBatch batch;
        int64_t delivered = 0;
        double hostTime = 0.0;
    };
    void OnBatch(const Batch& batch);
    // Under the data lock: the frames every channel has ready, copied into
    // digital_ and status_.
    int32_t CopyReady(const ChannelList& channels);

    std::unique_ptr<LiveStreams> streams_;
    CriticalSection& dataLock_;
    std::vector<AcqChannel> copies_;  // the publisher's own read positions
    bool started_ = false;
    std::vector<int32_t> digital_;
    std::vector<uint32_t> status_;
    int64_t first_ = 0;
    std::atomic<int64_t> published_{0};
    MessageThread<Batch> thread_;
};

}  // namespace ondrix
