#pragma once

#include <cstdint>

namespace ondrix {

class ChannelList;

// What the engine asks of the recording-file object.
class RecordingHooks {
  public:
    virtual ~RecordingHooks() = default;

    // The local file time of the first delivered sample.
    virtual void SetStartTime(int64_t fileTime) = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsOpenForWriting() const = 0;
    virtual bool IsSetUp() const = 0;
    virtual bool HoldsRecords() const = 0;
    // The channel list changed before the first record: set the recording up
    // again for it. Called under the data lock.
    virtual void SetUpAgain(const ChannelList& channels) = 0;
    // Pin and extra channel counts of the open file.
    virtual int FilePinCount() const = 0;
    virtual int FileExtraCount() const = 0;
};

}  // namespace ondrix
