#pragma once

#include <cstdint>

#include "bdf/BdfHeader.h"
#include "bdf/BdfMainHeader.h"

namespace ondrix {

// Puts header images into an open recording file (a POSIX descriptor opened
// for writing). Results are for the caller to ignore or not.
class BdfHeaderWriter {
  public:
    // Writes the whole header at offset 0 of a file that holds no record yet
    // and cuts the file there, so a shorter header rebuilt after a channel
    // change leaves no stale bytes before the first record. On success
    // dataStart is the offset of the first record.
    static bool WriteHeader(int fd, const BdfHeader& header, int64_t& dataStart);

    // At close: only the 256-byte main header is written again.
    static bool RewriteMainHeader(int fd, const BdfMainHeader& image);
};

}  // namespace ondrix
