#pragma once

#include <cstdint>
#include <string>

#include "bdf/AnnotationDecoder.h"
#include "bdf/BdfReader.h"

namespace ondrix {

class BdfFile;
class UserPrompt;

// Opens a file for review into the recording-file object, for a front end
// that tells the operator through a prompt: the reader's error is shown with
// the caption "ERROR" and the record-count question is asked. The result
// holds no file: on Opened the recording-file object has it.
class ReviewOpener {
  public:
    static BdfOpenResult Open(BdfFile& file, const std::string& path, UserPrompt& prompt);

    // Same from a descriptor opened for reading, which the file then owns
    // (closed on failure). `title` is the name shown for the file.
    static BdfOpenResult OpenDescriptor(BdfFile& file, int fd, const std::string& title,
                                        UserPrompt& prompt);

    // Tells what `result` says: shows its error, or asks the record-count
    // question and makes it Declined (dropping the file) on No.
    static void Tell(BdfOpenResult& result, UserPrompt& prompt);

    // Reads record k of a BDF+ file open for review into its review slot and
    // decodes the annotation area. False, with `fields` untouched, for a
    // plain file, a record outside the file or a failed read.
    static bool DecodeRecord(BdfFile& file, int64_t k, AnnotationFields& fields);
};

}  // namespace ondrix
