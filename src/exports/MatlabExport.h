#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ondrix {

class BdfFile;
class UserPrompt;

struct MatlabExportResult {
    bool ok = false;
    int64_t records = 0;     // records written
    std::string message;     // the error shown, when one was
    bool cancelled = false;  // stopped by the progress callback; nothing left on disk
};

// Writes every record of the open file into one Matlab level-4 file: a
// matrix per record in microvolts, the channel and record names, the
// annotation fields of BDF+ files, the trigger inputs, the rates and a
// command string that builds the 3-d array. Records are read one at a time.
// The output is written under a temporary name and renamed over the chosen
// one at the end; on any failure it is removed and the error shown, and a
// file of the chosen name stays as it was.
class MatlabExport {
  public:
    // After each record: the records written and the total; false stops the
    // export, and the partial output is removed without a message.
    using Progress = std::function<bool(int64_t done, int64_t total)>;

    // Any thread, holding neither the file's lock nor the engine's data
    // lock: it first waits until every completed record is on disk, then
    // reads them under the file's lock. Messages go to `prompt`, which then
    // must not wait for the window thread.
    static MatlabExportResult Export(BdfFile& file, const std::string& outPath, UserPrompt& prompt,
                                     const Progress& progress = {});

    // Evaluated in Matlab it builds data(nchan, spr, nrec) from the records.
    static std::string CommandString(int nchan, int spr, int64_t nrec);
};

}  // namespace ondrix
