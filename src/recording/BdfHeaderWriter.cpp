/*
 * Writes BDF headers at offset 0 of a descriptor with positioned writes. WriteHeader writes the
 * whole header, truncates the file right after it and reports where records begin;
 * RewriteMainHeader overwrites only the fixed-size main header in place.
 */
#include "recording/BdfHeaderWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace ondrix {

namespace {

bool WriteAt(int fd, const uint8_t* data, size_t size, off_t offset) {
    // pwrite may write less than asked, so data, size and offset advance until all is written;
    // EINTR retries, any other error fails.
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

}  // namespace

bool BdfHeaderWriter::WriteHeader(int fd, const BdfHeader& header, int64_t& dataStart) {
    if (!WriteAt(fd, header.Data(), static_cast<size_t>(header.size), 0)) {
        return false;
    }
    // Cuts off whatever the file held beyond the header, so records go on from exactly dataStart.
    if (::ftruncate(fd, header.size) != 0) {
        return false;
    }
    dataStart = header.size;
    return true;
}

bool BdfHeaderWriter::RewriteMainHeader(int fd, const BdfMainHeader& image) {
    return WriteAt(fd, image.Data(), BdfMainHeader::kSize, 0);
}

}  // namespace ondrix
