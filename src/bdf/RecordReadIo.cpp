/*
 * Supplies the default RecordReadIo, which forwards each read to FileIo::ReadFullyAt.
 */
#include "bdf/RecordReadIo.h"

#include "platform/FileIo.h"

namespace ondrix {

namespace {

class SystemRecordReadIo : public RecordReadIo {
  public:
    int64_t ReadAt(int fd, void* data, std::size_t size, int64_t offset) override {
        return FileIo::ReadFullyAt(fd, data, size, offset);
    }
};

}  // namespace

RecordReadIo& RecordReadIo::System() {
    // One shared instance, built on first use.
    static SystemRecordReadIo io;
    return io;
}

}  // namespace ondrix
