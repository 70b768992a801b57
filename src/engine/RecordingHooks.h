#pragma once

#include <cstdint>

namespace ondrix {

class ChannelList;
struct AcqAndTrigSettings;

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

    // What starting and stopping acquisition need. Defaults describe a
    // recording-file object with no file and nothing in progress.

    // Go: set the recording up for the list, the settings copy and the
    // amplifier's mode bits. Called under the cycle lock. False when there
    // is no memory for the records: Go then stops and says so.
    virtual bool SetUp(const ChannelList& channels, const AcqAndTrigSettings& settings,
                       int modeBits) {
        (void)channels, (void)settings, (void)modeBits;
        return true;
    }
    // The mode bits stored with the open file at its set-up.
    virtual int FileModeBits() const { return 0; }
    // A record is filling; stop waits until it is complete.
    virtual bool RecordInProgress() const { return false; }
    // The "Write disable" command: records are still cut but not written.
    virtual void SetWriteDisabled(bool disabled) { (void)disabled; }
};

}  // namespace ondrix
