#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bdf/BdfMainHeader.h"
#include "bdf/BdfSignalTable.h"
#include "bdf/RecordSlot.h"

namespace ondrix {

// What is open: nothing, a file being written, or a file opened for review.
enum class BdfFileState { None, Writing, Reading };

// What a reader of records knows of the file: its record layout and channel
// tables, its record length and what names it, copied at one moment.
struct RecordLayout {
    BdfSignalTable table;
    int recordMs = 0;
    std::string path;  // empty when the file has no name on disk
    std::string title;
    BdfMainHeader mainHeader;
};

// The records of a BDF file as the snapshot views and the exports read
// them, whether the file is being written (the recording-file object) or
// was opened for review (ReviewFile): each reader copies the layout once
// and then reads record after record into a buffer of its own.
//
// Threads: every call is made from any thread, holding no lock of the
// source (nor the engine's data lock, which a source may wait behind).
// State() and RecordCount() take no lock; each is a value of one moment, as
// the writer thread counts records and may drop a file that failed.
// Layout() takes the source's lock to copy, so a set-up that changes the
// tables meanwhile is never seen half done. ReadRecord() takes the lock only
// to copy what the read needs and reads with none held: a read that races a
// set-up or a close reads the file as it was, or fails; never a torn table.
class RecordSource {
  public:
    virtual ~RecordSource() = default;

    virtual BdfFileState State() const = 0;
    // Records in the file: written so far, or found by the reader.
    virtual int64_t RecordCount() const = 0;
    // Nothing with no file open and no records laid out.
    virtual std::optional<RecordLayout> Layout() const = 0;
    // Reads record k (0-based) into `slot`, whose buffer holds
    // table.totalSamples * 3 bytes of the layout read before. False for a
    // record outside the file or a failed read.
    virtual bool ReadRecord(int64_t k, RecordSlot& slot) const = 0;

  protected:
    RecordSource() = default;
    RecordSource(const RecordSource&) = default;
    RecordSource& operator=(const RecordSource&) = default;
};

}  // namespace ondrix
