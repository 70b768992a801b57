#pragma once

#include <cstdint>
#include <string>

namespace ondrix {

struct BidsExportOptions {
    std::string root;
    std::string subject;
    std::string session;  // empty: no session level
    std::string task;
    std::string run;  // digits; empty: no run entity
    int lineFrequency = 50;
    bool keepIdentity = false;
    bool force = false;  // replace an earlier export of the same run
};

struct BidsExportResult {
    bool ok = false;
    std::string message;  // one line: what went wrong, or what was written
    std::string bdfPath;  // the recording's place in the dataset
    int64_t records = 0;
    int64_t events = 0;
};

// Places a verified recording into a BIDS dataset under the root: the BDF
// copy (its patient field de-identified unless asked to keep it; every other
// byte as in the original), its sidecar JSON, channels and events tables, and
// the dataset's description, participants table and README when they are
// missing or lack the subject. Everything is written under temporary names
// of its own, reaches the disk and is renamed into place at the end; a run
// replaced with --force is kept until the new one is wholly in place, so a
// failure or a refusal leaves the dataset as it was. The original is only
// read.
//
// Export may run on any thread, several at once and in several processes
// into one root: each holds an flock on the root's ".ondrix-bids.lock" while
// it reads and rewrites the dataset's shared files.
class BidsExport {
  public:
    // Why the options cannot make a valid dataset; empty when they can.
    static std::string CheckOptions(const BidsExportOptions& options);

    // "sub-S[_ses-E]_task-T[_run-R]".
    static std::string RunStem(const BidsExportOptions& options);
    // "sub-S[/ses-E]/eeg", relative to the root.
    static std::string RunFolder(const BidsExportOptions& options);

    static BidsExportResult Export(const std::string& sourcePath, const BidsExportOptions& options);
};

}  // namespace ondrix
