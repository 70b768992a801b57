#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/UserPrompt.h"

namespace ondrix {

class RecordSource;

// How an export ended, with what the operator is told of it; the front end
// decides how to show that.
struct MatlabExportResult {
    bool ok = false;
    int64_t records = 0;     // records written
    bool cancelled = false;  // stopped by the progress callback; nothing left on disk
    // The error, or that the data are written; empty when there is nothing
    // to tell (no records to export, or a cancel).
    std::string message;

    const char* Caption() const;
    PromptIcon Icon() const { return ok ? PromptIcon::Information : PromptIcon::Error; }
    // Shows the message, if there is one, through `prompt`.
    void Tell(UserPrompt& prompt) const;
};

// Writes every record of a record source into one Matlab level-4 file: a
// matrix per record in microvolts, the channel and record names, the
// annotation fields of BDF+ files, the trigger inputs, the rates and a
// command string that builds the 3-d array. Records are read one at a time.
// The output is written under a temporary name and renamed over the chosen
// one at the end; on any failure it is removed and the result says why,
// and a file of the chosen name stays as it was.
class MatlabExport {
  public:
    // After each record: the records written and the total; false stops the
    // export, and the partial output is removed without a message.
    using Progress = std::function<bool(int64_t done, int64_t total)>;

    // Any thread, holding no lock of the source (see RecordSource). The
    // records it counts at the start are exported: a file being written
    // has its completed records on disk before (its owner waits for them).
    static MatlabExportResult Export(const RecordSource& source, const std::string& outPath,
                                     const Progress& progress = {});

    // Evaluated in Matlab it builds data(nchan, spr, nrec) from the records.
    static std::string CommandString(int nchan, int spr, int64_t nrec);
};

}  // namespace ondrix
