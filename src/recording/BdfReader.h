#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bdf/AnnotationDecoder.h"

namespace ondrix {

class BdfFile;
class ReviewFile;
class UserPrompt;

enum class BdfOpenStatus {
    Opened,
    Busy,       // a file is already open; nothing happened
    NoSignals,  // the header names no signal; closed without a message
    Declined,   // the record-count question was answered No
    Failed,     // an error message was shown
};

struct BdfOpenResult {
    BdfOpenStatus status = BdfOpenStatus::Failed;
    std::string message;            // the error shown, for Failed
    int64_t headerRecordCount = 0;  // as the header says (-1 for a file never closed)
    int64_t recordsFound = 0;       // complete records after the header
    int64_t trailingBytes = 0;      // bytes of a record cut off at the end

    bool Ok() const { return status == BdfOpenStatus::Opened; }
};

// Opens BDF and BDF+ files for review: checks the header, rebuilds the
// record layout and channel tables as a ReviewFile and counts the records.
// Errors are shown through the prompt with the caption "ERROR".
class BdfReader {
  public:
    static BdfOpenResult Open(BdfFile& file, const std::string& path, UserPrompt& prompt);

    // Same from a descriptor opened for reading, which the file then owns
    // (closed on failure). `title` is the name shown for the file.
    static BdfOpenResult OpenDescriptor(BdfFile& file, int fd, const std::string& title,
                                        UserPrompt& prompt);

    // The file on `fd` (open for reading) as a review file, which owns the
    // descriptor; null, with the descriptor closed, for anything but Opened
    // in `result`.
    static std::unique_ptr<ReviewFile> Read(int fd, const std::string& title, UserPrompt& prompt,
                                            BdfOpenResult& result);

    // Reads record k of a BDF+ file open for review into its review slot and
    // decodes the annotation area. False, with `fields` untouched, for a
    // plain file, a record outside the file or a failed read.
    static bool DecodeRecord(BdfFile& file, int64_t k, AnnotationFields& fields);

    // The name up to its first '.', without the folder.
    static std::string TitleOf(const std::string& path);
};

}  // namespace ondrix
