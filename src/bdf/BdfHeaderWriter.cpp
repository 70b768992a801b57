/*
 * Writes header images at offset 0 of a recording descriptor through FileIo::WriteFullyAt and
 * reports any failed step as false.
 */
#include "bdf/BdfHeaderWriter.h"

#include <unistd.h>

#include "platform/FileIo.h"

namespace ondrix {

bool BdfHeaderWriter::WriteHeader(int fd, const BdfHeader& header, int64_t& dataStart) {
    if (!FileIo::WriteFullyAt(fd, header.Data(), static_cast<size_t>(header.size), 0)) {
        return false;
    }
    if (::ftruncate(fd, header.size) != 0) {
        return false;
    }
    // Set only once both the write and the cut have succeeded.
    dataStart = header.size;
    return true;
}

bool BdfHeaderWriter::RewriteMainHeader(int fd, const BdfMainHeader& image) {
    return FileIo::WriteFullyAt(fd, image.Data(), BdfMainHeader::kSize, 0);
}

}  // namespace ondrix
