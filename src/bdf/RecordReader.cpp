/*
 * Reads BDF data records with positioned reads on a descriptor shared by copies. Reset swaps in a
 * new descriptor while earlier copies keep the old one. Both reads place record k at dataStart
 * plus k times totalSamples * 3 bytes.
 */
#include "bdf/RecordReader.h"

#include <unistd.h>

namespace ondrix {

void RecordReader::Reset(int fd) {
    // A negative fd leaves no descriptor, so Fd() gives -1 and every read fails.
    descriptor_ = fd >= 0 ? std::make_shared<const UniqueFd>(fd) : nullptr;
}

bool RecordReader::Read(int64_t k, int64_t records, int64_t dataStart, int totalSamples,
                        bool bdfPlus, RecordSlot& slot) const {
    const int fd = Fd();
    if (fd < 0 || totalSamples == 0 || k < 0 || k >= records || slot.buffer == nullptr) {
        return false;
    }
    slot.annotated = bdfPlus ? 1 : 0;
    // Three bytes per 24-bit sample: 256 samples make 768 bytes, so record 2 starts at dataStart +
    // 1536.
    const int64_t recordBytes = static_cast<int64_t>(totalSamples) * 3;
    if (io_->ReadAt(fd, slot.buffer, static_cast<size_t>(recordBytes),
                    dataStart + k * recordBytes) != recordBytes) {
        return false;
    }
    // recordNumber changes only after a full read, but annotated was already set even if the read
    // failed.
    slot.recordNumber = static_cast<int32_t>(k);
    return true;
}

bool RecordReader::ReadHead(int64_t k, int64_t records, int64_t dataStart, int totalSamples,
                            uint8_t* bytes, size_t count) const {
    const int fd = Fd();
    const int64_t recordBytes = static_cast<int64_t>(totalSamples) * 3;
    if (fd < 0 || totalSamples <= 0 || k < 0 || k >= records || bytes == nullptr ||
        static_cast<int64_t>(count) > recordBytes) {
        return false;
    }
    return io_->ReadAt(fd, bytes, count, dataStart + k * recordBytes) ==
           static_cast<int64_t>(count);
}

}  // namespace ondrix
