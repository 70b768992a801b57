#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bdf/ReviewFile.h"

namespace ondrix {

enum class BdfOpenStatus {
    Opened,
    Busy,       // a file is already open; nothing happened
    NoSignals,  // the header names no signal; closed without a message
    Declined,   // the record-count question was answered No
    Failed,     // the file cannot be read; `message` says why
};

// What opening a file for review gives: the review file, or the reason it
// cannot be read, in the words the operator is shown (caption
// ReaderTexts::kErrorCaption).
struct BdfOpenResult {
    BdfOpenStatus status = BdfOpenStatus::Failed;
    std::string message;               // why, for Failed
    int64_t headerRecordCount = 0;     // as the header says (-1 for a file never closed)
    int64_t recordsFound = 0;          // complete records after the header
    int64_t trailingBytes = 0;         // bytes of a record cut off at the end
    std::unique_ptr<ReviewFile> file;  // for Opened

    bool Ok() const { return status == BdfOpenStatus::Opened; }
    // Opened, but the header counts other records than the file holds: a
    // front end asks CountQuestion() (caption ReaderTexts::kCountCaption)
    // before it uses the file, and declines it on No.
    bool CountsDiffer() const { return Ok() && headerRecordCount != recordsFound; }
    std::string CountQuestion() const;
};

// Opens BDF and BDF+ files for review: checks the header, rebuilds the
// record layout and channel tables as a ReviewFile and counts the records.
// It shows nothing and asks nothing; the front end tells what the result says.
class BdfReader {
  public:
    static BdfOpenResult Open(const std::string& path);

    // The file on `fd` (open for reading), which the review file then owns
    // (closed on failure). `title` is the name shown for the file.
    static BdfOpenResult Open(int fd, const std::string& title);

    // The name up to its first '.', without the folder.
    static std::string TitleOf(const std::string& path);
};

}  // namespace ondrix
