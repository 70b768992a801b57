#pragma once

#include <cstddef>
#include <cstdint>

#include "recording/RecordSlot.h"

namespace ondrix {

// Reads whole records of a BDF file back, on a read descriptor of its own
// (closed with this object), apart from any descriptor that writes it.
class RecordReader {
  public:
    RecordReader() = default;
    explicit RecordReader(int fd) : fd_(fd) {}
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Holds `fd` from now on (-1 for none), closing the one held before.
    void Reset(int fd = -1);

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
    int fd_ = -1;
};

}  // namespace ondrix
