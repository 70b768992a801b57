#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bdf/RecordReadIo.h"
#include "bdf/RecordSlot.h"
#include "platform/UniqueFd.h"

namespace ondrix {

// Reads whole records of a BDF file back, on a read descriptor of its own,
// apart from any descriptor that writes it. Copies share the descriptor,
// which closes with the last of them: a copy taken under its owner's lock
// reads on with no lock held, even after the owner let the file go.
class RecordReader {
  public:
    RecordReader() = default;
    explicit RecordReader(int fd) { Reset(fd); }

    // Holds `fd` from now on (-1 for none); copies made before keep theirs.
    void Reset(int fd = -1);
    // The reads go through `io` from now on (the system's unless set).
    void SetIo(RecordReadIo& io) { io_ = &io; }

    // Reads record k of the `records` records of `totalSamples` 24-bit
    // samples that follow the header's `dataStart` bytes into `slot`, whose
    // buffer holds totalSamples * 3 bytes. False for a record outside the
    // file or a failed read.
    bool Read(int64_t k, int64_t records, int64_t dataStart, int totalSamples, bool bdfPlus,
              RecordSlot& slot) const;
    // The first `count` bytes of record k (its annotation area in a BDF+
    // file), without reading the rest. `count` is at most one record.
    bool ReadHead(int64_t k, int64_t records, int64_t dataStart, int totalSamples, uint8_t* bytes,
                  size_t count) const;

  private:
    int Fd() const { return descriptor_ != nullptr ? descriptor_->Get() : -1; }

    // Shared by the copies: the last one closes it.
    std::shared_ptr<const UniqueFd> descriptor_;
    RecordReadIo* io_ = &RecordReadIo::System();
};

}  // namespace ondrix
