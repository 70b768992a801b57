/*
 * Places one verified BDF recording and its BIDS sidecars into a dataset folder. Options are
 * checked and the source read and verified before the dataset is touched; then, under a
 * per-dataset file lock, the participants table is read and extended, and every file is written
 * and synced under a temporary name beside its target. Only then are all put in place, by rename
 * or, for files that must not be overwritten, by link. Replaced files stay under a second name
 * until the new names reach the disk. Any failure undoes placements, temporaries, a lock file it
 * made and folders it made, in reverse.
 */
#include "exports/BidsExport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "bdf/BdfReader.h"
#include "bdf/ReviewFile.h"
#include "exports/BidsChannelType.h"
#include "exports/BidsEvents.h"
#include "exports/BidsParticipant.h"
#include "platform/DecimalText.h"
#include "platform/FileIo.h"
#include "platform/UniqueFd.h"
#include "settings/FileReplacer.h"

namespace ondrix {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxLabel = 64;
constexpr std::size_t kMaxRunDigits = 6;
// The lowest rate the amplifier delivers; a file below it was decimated.
constexpr int kLowestAmplifierRate = 2048;
// Written as BIDSVersion in dataset_description.json.
constexpr const char* kBidsVersion = "1.9.0";
// Held by each export from its first look at the dataset to its last rename.
constexpr const char* kLockName = ".ondrix-bids.lock";
// Retry bound for locking the dataset and for finding a free aside name.
constexpr int kAttempts = 100;

// Every refusal throws this; it does not derive from std::exception, so Export catches it on its
// own.
struct Failure {
    std::string text;
};

// Returns an empty text when the label is fine, an empty optional label included. Only ASCII
// letters and digits pass: "01" does, "sub-01" fails on the hyphen, and a 65-character label fails
// on length.
std::string LabelProblem(const char* what, const std::string& label, bool optional) {
    if (label.empty()) return optional ? std::string{} : std::string("--") + what + " is missing";
    const bool alnum = std::all_of(label.begin(), label.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    if (!alnum || label.size() > kMaxLabel) {
        return std::string("the ") + what + " label \"" + label +
               "\" is not a BIDS label (letters and digits only, at most 64)";
    }
    return {};
}

// Strips spaces only, not tabs: "  Fp1 " becomes "Fp1", and an all-space field becomes empty.
std::string Trimmed(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A header text as one TSV cell or JSON string content: printable ASCII only.
std::string Printable(const std::string& text) {
    // Every byte outside 0x20-0x7E, tabs and line ends among them, becomes '_', so a header text
    // cannot split a TSV cell or row; a multi-byte UTF-8 character becomes several underscores.
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u < 0x7F ? c : '_');
    }
    return out;
}

std::string JsonString(const std::string& text) {
    // After Printable no control characters remain, so only the quote and the backslash need
    // escaping.
    std::string out = "\"";
    for (const char c : Printable(text)) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

std::string SystemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// One signal as channels.tsv lists it; its rate is already text.
struct Channel {
    std::string name;
    BidsChannelType type;
    bool annotations;  // the BDF+ annotation signal: a channel to readers, with no unit
    std::string rate;
};

// Every signal of the header in file order, as EDF readers list them: the
// annotation signal of a BDF+ file, the data channels, the status channel.
std::vector<Channel> ChannelsOf(const ReviewFile& file) {
    // Data signals are counted apart from annotation and trigger signals, so the n-th data signal
    // pairs with the n-th entry of the signal table; past that table's end, index 0 is used.
    std::vector<Channel> channels;
    const BdfHeader& header = file.Header();
    const std::vector<RecordChannel>& recorded = file.Table().channels;
    const double seconds = file.RecordSeconds();
    int data = 0;
    for (int k = 0; k < header.ns; ++k) {
        const std::string label =
            Printable(Trimmed(header.FieldText(BdfField::Label, k).value_or("")));
        const std::string transducer = header.FieldText(BdfField::Transducer, k).value_or("");
        const int64_t spr = header.SamplesPerRecord(k).value_or(0);
        // The rate is samples per record over record seconds: 2048 in a 1 s record gives "2048",
        // 256 in 0.5 s gives "512"; no record length gives n/a.
        Channel channel{label, BidsChannelType::Misc, false,
                        seconds > 0 ? BidsEvents::SecondsText(static_cast<double>(spr) / seconds)
                                    : std::string("n/a")};
        // The transducer prefix alone decides annotation and trigger signals; those keep the types
        // set here and never reach the label rule.
        if (transducer.starts_with("EDF ann")) {
            channel.annotations = true;
        } else if (transducer.starts_with("Trigg")) {
            channel.type = BidsChannelType::Trig;
        } else {
            const std::size_t c = static_cast<std::size_t>(data++);
            const int index = c < recorded.size() ? recorded[c].channelIndex : 0;
            channel.type = BidsChannelTypeOf(index, transducer, label);
            // An unlabelled data channel takes the electrode position name for its index; anything
            // still nameless becomes signal1, signal2 and so on by header position.
            if (channel.name.empty()) channel.name = BdfHeader::ElectrodePosition(index);
        }
        if (channel.name.empty()) channel.name = "signal" + std::to_string(k + 1);
        channels.push_back(channel);
    }
    return channels;
}

std::string ChannelsTsv(const std::vector<Channel>& channels) {
    std::string text = "name\ttype\tunits\tsampling_frequency\tstatus\n";
    for (const Channel& channel : channels) {
        // Annotation and trigger signals have no unit; every other channel gets the same unit, and
        // each row is marked good.
        const bool unitless = channel.annotations || channel.type == BidsChannelType::Trig;
        text += channel.name + "\t" + BidsChannelTypeName(channel.type) + "\t" +
                (unitless ? "n/a" : "\xC2\xB5V") + "\t" + channel.rate + "\tgood\n";
    }
    return text;
}

const char* RecordingTypeName(BidsRecordingType type) {
    switch (type) {
        case BidsRecordingType::Continuous:
            return "continuous";
        case BidsRecordingType::Discontinuous:
            return "discontinuous";
        case BidsRecordingType::Epoched:
            return "epoched";
    }
    return "continuous";
}

std::string SidecarJson(const ReviewFile& file, const BidsExportOptions& options,
                        const std::vector<Channel>& channels, BidsRecordingType type) {
    // Gives the number of channels of one type, as text.
    const auto count = [&](BidsChannelType t) {
        return std::to_string(std::count_if(channels.begin(), channels.end(),
                                            [t](const Channel& c) { return c.type == t; }));
    };
    const int dataRate = file.Table().dataRate;
    // Decimated when data runs slower than status or below the amplifier's lowest rate: data at
    // 512 Hz with status at 2048 Hz writes a Decimation block naming 512 Hz, otherwise n/a.
    const bool decimated = dataRate < file.Table().statusRate || dataRate < kLowestAmplifierRate;
    const std::string filters =
        decimated ? "{\n    \"Decimation\": {\n"
                    "      \"FilterType\": \"linear-phase windowed-sinc FIR low-pass\",\n"
                    "      \"ResampledTo\": \"" +
                        std::to_string(dataRate) + " Hz\"\n    }\n  }"
                  : "\"n/a\"";
    // Duration is records times record length: 300 records of 1 s give 300.
    const double duration = static_cast<double>(file.RecordsFound()) * file.RecordSeconds();
    std::string text = "{\n";
    text += "  \"TaskName\": " + JsonString(options.task) + ",\n";
    text += "  \"SamplingFrequency\": " + std::to_string(dataRate) + ",\n";
    text += "  \"EEGReference\": \"CMS/DRL (common mode sense with driven right leg)\",\n";
    text += "  \"PowerLineFrequency\": " + std::to_string(options.lineFrequency) + ",\n";
    text += "  \"SoftwareFilters\": " + filters + ",\n";
    text += "  \"RecordingDuration\": " + BidsEvents::SecondsText(duration) + ",\n";
    text += std::string("  \"RecordingType\": \"") + RecordingTypeName(type) + "\",\n";
    // Only an epoched recording states an epoch length, which is the record length.
    if (type == BidsRecordingType::Epoched) {
        text += "  \"EpochLength\": " + BidsEvents::SecondsText(file.RecordSeconds()) + ",\n";
    }
    text += "  \"EEGChannelCount\": " + count(BidsChannelType::Eeg) + ",\n";
    text += "  \"EOGChannelCount\": " + count(BidsChannelType::Eog) + ",\n";
    text += "  \"ECGChannelCount\": " + count(BidsChannelType::Ecg) + ",\n";
    text += "  \"EMGChannelCount\": " + count(BidsChannelType::Emg) + ",\n";
    text += "  \"MiscChannelCount\": " + count(BidsChannelType::Misc) + ",\n";
    // The last member has no trailing comma, keeping the JSON valid.
    text += "  \"TriggerChannelCount\": " + count(BidsChannelType::Trig) + "\n";
    return text + "}\n";
}

std::string EventsTsv(const std::vector<BidsEvent>& events) {
    std::string text = "onset\tduration\tsample\tvalue\ttrial_type\n";
    for (const BidsEvent& event : events) {
        // A value of -1, as for record starts and annotations, is written n/a; trial types pass
        // through Printable so a tab cannot add a column.
        text += BidsEvents::SecondsText(event.onset) + "\t" +
                BidsEvents::SecondsText(event.duration) + "\t" + std::to_string(event.sample) +
                "\t" + (event.value < 0 ? std::string("n/a") : std::to_string(event.value)) + "\t" +
                Printable(event.trialType) + "\n";
    }
    return text;
}

constexpr const char* kEventsJson = R"({
  "onset": {
    "Description": "Time of the event from the first sample of the file; for a gated or triggered file the record starts come from the file's annotations.",
    "Units": "s"
  },
  "duration": {
    "Description": "0 for a change of the trigger inputs or an annotation; the record length for a record start.",
    "Units": "s"
  },
  "sample": {
    "Description": "Index of the event's sample in the stored data, at the sampling frequency of the EEG channels, counting from 0."
  },
  "value": {
    "Description": "The 16 trigger inputs after the change, as an unsigned integer (bit k is input k, 1 = high); n/a for a record start or an annotation."
  },
  "trial_type": {
    "Description": "What the row marks: one of the levels below, or the text of an annotation put into the recording while it was made (a marker or a note from an experiment script).",
    "Levels": {
      "trigger": "A change of one or more trigger inputs.",
      "NEW": "Start of a record that begins a stretch of recording (gated file).",
      "cnt": "Start of a record that continues the stretch before it (gated file).",
      "Trg": "Start of a triggered record, its pre-trigger part included."
    }
  }
}
)";

constexpr const char* kParticipantsJson = R"({
  "participant_id": {
    "Description": "Subject label as given at export."
  },
  "sex": {
    "Description": "Sex from the recording's patient field.",
    "Levels": {
      "F": "female",
      "M": "male"
    }
  },
  "age": {
    "Description": "Age at the recording date, from the birth date in the recording's patient field.",
    "Units": "year"
  }
}
)";

std::string DescriptionJson(const fs::path& root) {
    // The dataset name is the root's last component; a root ending in a slash, "." or ".." has
    // none usable and takes the default name.
    std::string name = Printable(root.filename().string());
    if (name.empty() || name == "." || name == "..") name = "EEG recordings";
    return std::string("{\n  \"Name\": ") + JsonString(name) + ",\n  \"BIDSVersion\": \"" +
           kBidsVersion +
           "\",\n  \"DatasetType\": \"raw\",\n  \"GeneratedBy\": [\n    {\n"
           "      \"Name\": \"Ondrix\",\n"
           "      \"Description\": \"ondrix-bdf bids: recordings placed with their sidecars\"\n"
           "    }\n  ]\n}\n";
}

constexpr const char* kReadme =
    "EEG recordings exported with Ondrix (ondrix-bdf bids).\n"
    "\n"
    "Each recording is the BDF file as it was recorded; unless exported with\n"
    "--keep-identity its patient field holds only the subject label and X for\n"
    "sex, birth date and name. The recording field and the start date and time\n"
    "are kept as recorded. Describe the dataset here before sharing it.\n";

// The whole text of a dataset file; none when there is no such file. Any
// other failure refuses the export: a table written back from what could be
// read would lose the rows that could not.
std::optional<std::string> ReadDatasetFile(const fs::path& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        // A missing file is the one failure that is not an error: the caller then makes a new
        // table.
        if (errno == ENOENT) return std::nullopt;
        throw Failure{SystemError("cannot read " + path.string(), errno)};
    }
    std::string text;
    std::vector<char> buffer(1 << 16);
    // Reads 64 KiB at a time at growing offsets until a read returns nothing.
    for (int64_t offset = 0;;) {
        const int64_t got = FileIo::ReadFullyAt(fd.Get(), buffer.data(), buffer.size(), offset);
        if (got < 0) throw Failure{SystemError("cannot read " + path.string(), errno)};
        if (got == 0) break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
        offset += got;
    }
    return text;
}

// Participants table with a row for the subject; empty when it has one.
std::string ParticipantsWithSubject(const fs::path& path, const std::string& id,
                                    const BidsParticipant& participant) {
    const std::optional<std::string> existing = ReadDatasetFile(path);
    // A missing table becomes a fresh three-column table holding only the subject's row.
    if (!existing)
        return "participant_id\tsex\tage\n" + id + "\t" + participant.sex + "\t" + participant.age +
               "\n";
    std::string text = *existing;
    std::istringstream lines(text);
    std::string head;
    std::getline(lines, head);
    // A Windows line end on the header is dropped so the last column name still matches.
    if (!head.empty() && head.back() == '\r') head.pop_back();
    std::vector<std::string> columns;
    std::istringstream cells(head);
    for (std::string cell; std::getline(cells, cell, '\t');) columns.push_back(cell);
    // Rows are matched on the participant_id column wherever it stands; without it the table is
    // refused rather than rewritten.
    const auto idColumn = std::find(columns.begin(), columns.end(), "participant_id");
    if (idColumn == columns.end()) {
        throw Failure{path.string() + " has no participant_id column"};
    }
    const std::size_t idIndex = static_cast<std::size_t>(idColumn - columns.begin());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream row(line);
        std::string cell;
        // The empty loop reads cells 0 through idIndex, leaving the id column's cell in cell; a
        // shorter row leaves its last cell there.
        for (std::size_t i = 0; i <= idIndex && std::getline(row, cell, '\t'); ++i) {
        }
        if (!cell.empty() && cell.back() == '\r') cell.pop_back();
        // The subject already has a row: returning empty tells Export to leave the table as it is.
        if (cell == id) return {};
    }
    // A last row without a line end gets one first, so the new row starts on its own line.
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& column = columns[i];
        // The new row follows the existing column order: for columns participant_id, group, age it
        // reads the id, n/a, then the age.
        text += column == "participant_id" ? id
                : column == "sex"          ? participant.sex
                : column == "age"          ? participant.age
                                           : std::string("n/a");
        text += i + 1 < columns.size() ? "\t" : "\n";
    }
    return text;
}

// A file under a temporary name of its own beside its final place, renamed
// or linked there at the end.
struct Pending {
    // Created beside target, so the final rename or link stays within one folder.
    fs::path temp;
    fs::path target;
    bool replace = true;  // false: never over an existing file
};

// A file put in place; `aside` is a second name of the file it replaced,
// which goes back if the export fails and away once it succeeded.
struct Placed {
    fs::path target;
    fs::path aside;
};

void WriteAll(int fd, const void* data, std::size_t size, int64_t offset, const fs::path& path) {
    if (!FileIo::WriteFullyAt(fd, data, size, offset)) {
        throw Failure{SystemError("cannot write " + path.string(), errno)};
    }
}

// Writes the text to `fd` (closed here) and onto the disk; `target` names it.
void WriteText(UniqueFd fd, const fs::path& target, const std::string& text) {
    // fsync runs before close so the text is on disk before the file is renamed into place; close
    // runs even when writing failed, and any failure throws.
    bool ok = FileIo::WriteFullyAt(fd.Get(), text.data(), text.size(), 0) && ::fsync(fd.Get()) == 0;
    const int error = errno;
    ok = fd.Close() && ok;
    if (!ok) throw Failure{SystemError("cannot write " + target.string(), error)};
}

// Copies the source byte for byte to `out` (closed here), then puts
// `patient` (80 bytes) over its patient field unless it is empty.
void CopyRecording(const std::string& source, UniqueFd out, const fs::path& target,
                   const std::string& patient) {
    const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid()) throw Failure{SystemError("cannot open " + source, errno)};
    // Copies 1 MiB at a time, writing each piece at the offset it was read from.
    std::vector<char> buffer(1 << 20);
    int64_t offset = 0;
    while (true) {
        const int64_t got = FileIo::ReadFullyAt(in.Get(), buffer.data(), buffer.size(), offset);
        if (got < 0) throw Failure{SystemError("cannot read " + source, errno)};
        if (got == 0) break;
        WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(got), offset, target);
        offset += got;
    }
    // The patient field is overwritten in the copy only, after the whole file is written; the
    // source is opened read-only.
    if (!patient.empty()) {
        WriteAll(out.Get(), patient.data(), patient.size(),
                 BdfMainHeader::Offset(BdfMainField::Patient), target);
    }
    // Synced before close so the copy is durable before it is renamed into place.
    if (::fsync(out.Get()) != 0) {
        throw Failure{SystemError("cannot write " + target.string(), errno)};
    }
    if (!out.Close()) throw Failure{SystemError("cannot write " + target.string(), errno)};
}

// Makes each missing folder from the root down, remembering it.
void MakeFolders(const fs::path& root, const fs::path& relative, std::vector<fs::path>& made) {
    // made lists only folders created here, parents before children, so a failed export removes
    // them deepest first and never one that already existed.
    fs::path path = root;
    const auto make = [&](const fs::path& folder) {
        std::error_code error;
        if (fs::is_directory(folder, error)) return;
        // mkdir rather than a recursive create, so each folder made here is known.
        if (::mkdir(folder.c_str(), 0755) != 0) {
            // Another export may make the root at the same moment.
            if (errno == EEXIST && fs::is_directory(folder, error)) return;
            throw Failure{SystemError("cannot create the folder " + folder.string(), errno)};
        }
        made.push_back(folder);
    };
    make(path);
    // A relative "sub-01/ses-1/eeg" makes root/sub-01, then root/sub-01/ses-1, then
    // root/sub-01/ses-1/eeg; an empty relative makes only the root.
    for (const fs::path& part : relative) make(path /= part);
}

// Whether anything, a dangling link included, has the name.
bool Exists(const fs::path& path) {
    // lstat does not follow links, so a dangling link is reported as existing rather than missing.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Exports into one root take turns on the lock file's flock, so each reads
// and rewrites the shared files (the participants table) alone. The lock
// file stays: removing it after use would let a waiting export lock a name
// no one else sees.
class DatasetLock {
  public:
    // Makes the root when it is missing (noted in `made`), then waits for
    // the lock.
    DatasetLock(const fs::path& root, std::vector<fs::path>& made) : path_(root / kLockName) {
        // Each attempt makes the root again, since an export that failed may have removed it along
        // with its lock file.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            MakeFolders(root, {}, made);
            // Reset so only the attempt that ends holding the lock decides whether a failed export
            // removes the file.
            made_ = false;
            // O_EXCL tells whether this export made the lock file; O_NOFOLLOW refuses a link in
            // its place.
            UniqueFd fd(
                ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (fd.Valid()) {
                made_ = true;
            } else if (errno == EEXIST) {
                fd.Reset(::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
                // A colleague's lock file in a shared dataset: reading is enough to lock.
                if (!fd.Valid() && errno == EACCES) {
                    fd.Reset(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
                }
            }
            // The file vanished between the create and the open, removed by a failed export: try
            // again.
            if (!fd.Valid() && errno == ENOENT) continue;
            if (!fd.Valid()) {
                throw Failure{SystemError("cannot lock the dataset with " + path_.string(), errno)};
            }
            int locked = 0;
            // A wait broken by a signal is retried; any other flock failure throws.
            while ((locked = ::flock(fd.Get(), LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (locked != 0) {
                throw Failure{SystemError("cannot lock the dataset with " + path_.string(), errno)};
            }
            // A failed export that made the lock file removes it again, and
            // perhaps the root with it, before it lets go.
            struct stat held {};
            // The lock counts only if the name still leads to the locked file; otherwise the file
            // was removed, and perhaps made again, while this export waited, and the loop starts
            // over.
            struct stat named {};
            if (::fstat(fd.Get(), &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                fd_ = std::move(fd);
                return;
            }
        }
        // After 100 attempts that each found the file gone or replaced, the export gives up.
        throw Failure{"cannot lock the dataset with " + path_.string() + ": it keeps changing"};
    }
    DatasetLock(const DatasetLock&) = delete;
    DatasetLock& operator=(const DatasetLock&) = delete;

    // A failed export leaves no lock file it made; called while still held.
    void RemoveIfMade() const {
        // Only the export that created the file removes it, while still holding the lock, so a
        // waiter wakes to a name that no longer matches and retries.
        if (made_) ::unlink(path_.c_str());
    }

  private:
    fs::path path_;
    UniqueFd fd_;
    bool made_ = false;
};

// The file a replacement displaced, under a second name beside its own
// until the export ends: it goes back if the export fails.
struct Aside {
    fs::path path;
    bool moved = false;  // renamed away rather than linked: the target is gone meanwhile
};

// A second link keeps the target in place throughout; a colleague's file,
// which may not be linked, is renamed away onto a name of our own instead.
Aside KeepAside(const fs::path& target) {
    // The counter makes each aside name unique within the process and the process id across
    // processes, e.g. .sub-01_eeg.bdf.1234.0.old for process 1234.
    static std::atomic<unsigned> counter{0};
    int error = EEXIST;
    // A taken name moves on to the next counter value; any other link failure goes straight to
    // renaming.
    for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
        const fs::path aside =
            target.parent_path() /
            ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
             std::to_string(counter.fetch_add(1)) + ".old");
        // A hard link leaves the target under its name, so the later rename replaces it in one
        // step and nothing is ever missing.
        if (::link(target.c_str(), aside.c_str()) == 0) return {aside, false};
        error = errno;
    }
    std::string reserved;
    // CreateTemporary reserves a fresh name beside the target, its descriptor closed at once; the
    // rename then puts the target on that name, and a failed rename removes the reserved name
    // again.
    if (UniqueFd(FileReplacer::CreateTemporary(target.string(), reserved, true)).Valid()) {
        if (::rename(target.c_str(), reserved.c_str()) == 0) return {reserved, true};
        error = errno;
        ::unlink(reserved.c_str());
    }
    // Reports the last link or rename error.
    throw Failure{SystemError("cannot keep the earlier " + target.string(), error)};
}

// stat follows links, so a link to the source at the run's path counts as the same file; if either
// name is missing the answer is false.
bool SameFile(const std::string& a, const fs::path& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

struct Source {
    std::string sidecar;
    std::string channels;
    std::string events;
    BidsParticipant participant;
    int64_t records = 0;
    int64_t eventCount = 0;
};

// Opens, verifies and reads the whole recording.
Source ReadSource(const std::string& path, const BidsExportOptions& options) {
    const BdfOpenResult opened = BdfReader::Open(path);
    // Open failures use the reader's message when it has one.
    if (!opened.Ok()) {
        throw Failure{
            path + ": " +
            (opened.message.empty() ? std::string("cannot be read as BDF") : opened.message)};
    }
    const ReviewFile& file = *opened.file;
    const auto refuse = [&](const std::string& why) {
        return Failure{path + " does not verify: " + why + " (see ondrix-bdf verify)"};
    };
    // Refusals follow what verify checks: a record count that disagrees, a cut-off last record, no
    // records, a record duration that does not read as a number, and no data rate.
    if (opened.headerRecordCount != opened.recordsFound) {
        throw refuse("its header counts " + std::to_string(opened.headerRecordCount) +
                     " records, " + std::to_string(opened.recordsFound) + " found");
    }
    if (opened.trailingBytes > 0) throw refuse("a cut-off record ends it");
    if (file.RecordsFound() < 1) throw refuse("it holds no record");
    if (!DecimalText::Read(Trimmed(file.MainHeader().Text(BdfMainField::Duration)))) {
        throw refuse("its record duration is not a number with a decimal point");
    }
    if (file.Table().dataRate <= 0) throw refuse("it has no data channel with a sampling rate");

    // A record that cannot be read during event collection refuses the export too.
    const BidsEventList events = BidsEvents::Collect(file);
    if (!events.error.empty()) throw refuse(events.error);
    const std::vector<Channel> channels = ChannelsOf(file);
    Source source;
    source.sidecar = SidecarJson(file, options, channels, events.type);
    source.channels = ChannelsTsv(channels);
    source.events = EventsTsv(events.events);
    source.eventCount = static_cast<int64_t>(events.events.size());
    source.records = file.RecordsFound();
    const BdfMainHeader& main = file.MainHeader();
    // The participant's sex and age come from the patient, recording and start-date fields.
    source.participant = BidsParticipant::FromHeader(main.Text(BdfMainField::Patient),
                                                     main.Text(BdfMainField::Recording),
                                                     main.Text(BdfMainField::StartDate));
    return source;
}

}  // namespace

std::string BidsExport::CheckOptions(const BidsExportOptions& options) {
    // Checks run in order and the first problem wins; an empty text means the options are usable.
    if (options.root.empty()) return "--root is missing";
    for (const std::string& problem : {LabelProblem("subject", options.subject, false),
                                       LabelProblem("session", options.session, true),
                                       LabelProblem("task", options.task, false)}) {
        if (!problem.empty()) return problem;
    }
    // An empty run passes, since all_of over no characters is true, and the run is then left out
    // of names.
    const bool digits = std::all_of(options.run.begin(), options.run.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || options.run.size() > kMaxRunDigits) {
        return "the run \"" + options.run + "\" is not a run number (digits only, at most 6)";
    }
    if (options.lineFrequency != 50 && options.lineFrequency != 60) {
        return "the power line frequency must be 50 or 60 Hz";
    }
    return {};
}

std::string BidsExport::RunStem(const BidsExportOptions& options) {
    // Example: subject 01, no session, task rest, run 2 gives sub-01_task-rest_run-2.
    std::string stem = "sub-" + options.subject;
    if (!options.session.empty()) stem += "_ses-" + options.session;
    stem += "_task-" + options.task;
    if (!options.run.empty()) stem += "_run-" + options.run;
    return stem;
}

std::string BidsExport::RunFolder(const BidsExportOptions& options) {
    // Example: subject 01 with session a gives sub-01/ses-a/eeg; without a session, sub-01/eeg.
    std::string folder = "sub-" + options.subject;
    if (!options.session.empty()) folder += "/ses-" + options.session;
    return folder + "/eeg";
}

BidsExportResult BidsExport::Export(const std::string& sourcePath,
                                    const BidsExportOptions& options) {
    BidsExportResult result;
    // Bad options return before any file is read or folder made.
    if (const std::string problem = CheckOptions(options); !problem.empty()) {
        result.message = problem;
        return result;
    }
    const fs::path root(options.root);
    const fs::path folder = root / RunFolder(options);
    const std::string stem = RunStem(options);
    const fs::path bdf = folder / (stem + "_eeg.bdf");

    // These lists record what the export did, so the handler below undoes exactly that.
    std::vector<fs::path> madeFolders;
    std::vector<Pending> pending;
    std::vector<Placed> placed;
    std::optional<DatasetLock> lock;
    std::string failed;
    try {
        const fs::path eventsJson = folder / (stem + "_events.json");
        const std::vector<fs::path> runFiles = {bdf, folder / (stem + "_eeg.json"),
                                                folder / (stem + "_channels.tsv"),
                                                folder / (stem + "_events.tsv"), eventsJson};
        // Refused before anything is read, since the run's file would otherwise be replaced by a
        // copy of itself.
        if (SameFile(sourcePath, bdf)) {
            throw Failure{sourcePath + " is the run's own file in the dataset; export a copy"};
        }

        // Read and verified before the dataset is touched.
        const Source source = ReadSource(sourcePath, options);
        // Points into source, which lives until the try block ends.
        const std::vector<std::pair<fs::path, const std::string*>> runTexts = {
            {runFiles[1], &source.sidecar},
            {runFiles[2], &source.channels},
            {runFiles[3], &source.events},
        };

        // The lock is taken before the existence checks, so two exports of one run cannot both
        // find it absent.
        lock.emplace(root, madeFolders);
        // Without --force any one of the five run files refuses the export; with it each is
        // replaced.
        if (!options.force) {
            for (const fs::path& path : runFiles) {
                if (Exists(path)) {
                    throw Failure{path.string() +
                                  " exists: this run was exported before "
                                  "(--force replaces it)"};
                }
            }
        }
        const fs::path participants = root / "participants.tsv";
        // Read under the lock, so no other export can add a row between this read and the rename.
        const std::string table =
            ParticipantsWithSubject(participants, "sub-" + options.subject, source.participant);

        // The run folders are made only after every check has passed.
        MakeFolders(root, RunFolder(options), madeFolders);
        // Each temporary enters pending at once, so any later failure unlinks it.
        const auto create = [&](const fs::path& target, bool replace) {
            std::string temp;
            UniqueFd fd(FileReplacer::CreateTemporary(target.string(), temp, true));
            if (!fd.Valid()) throw Failure{SystemError("cannot create " + target.string(), errno)};
            pending.push_back({temp, target, replace});
            return fd;
        };

        // Unless the identity is kept, the copy's patient field is replaced by a de-identified one
        // carrying the subject label.
        CopyRecording(sourcePath, create(bdf, true), bdf,
                      options.keepIdentity ? std::string{}
                                           : BidsParticipant::DeidentifiedPatient(options.subject));
        // Every temporary is written and synced before any is placed, so a failed write leaves the
        // dataset untouched.
        for (const auto& [path, text] : runTexts) WriteText(create(path, true), path, *text);
        WriteText(create(eventsJson, true), eventsJson, kEventsJson);

        const fs::path description = root / "dataset_description.json";
        // Dataset-level files are made only when missing, and are placed without replacing.
        if (!Exists(description)) {
            WriteText(create(description, false), description, DescriptionJson(root));
        }
        const fs::path readme = root / "README";
        if (!Exists(readme)) WriteText(create(readme, false), readme, kReadme);
        const fs::path participantsJson = root / "participants.json";
        if (!Exists(participantsJson)) {
            WriteText(create(participantsJson, false), participantsJson, kParticipantsJson);
        }
        // An empty table means the subject is listed already, and participants.tsv is left alone.
        if (!table.empty()) WriteText(create(participants, true), participants, table);

        // Placing runs in creation order: run files, then dataset files, then the participants
        // table.
        for (const Pending& file : pending) {
            if (!file.replace) {
                // A description or README that appeared meanwhile is left alone.
                if (::link(file.temp.c_str(), file.target.c_str()) != 0) {
                    // link fails with EEXIST when another export placed the file meanwhile; that
                    // temporary is dropped and the existing file kept.
                    if (errno != EEXIST) {
                        throw Failure{SystemError("cannot write " + file.target.string(), errno)};
                    }
                    ::unlink(file.temp.c_str());
                    continue;
                }
                ::unlink(file.temp.c_str());
                // An empty aside makes rollback delete the new file.
                placed.push_back({file.target, {}});
                continue;
            }
            Placed done{file.target, {}};
            Aside aside;
            struct stat info {};
            // An existing target is kept aside first; a folder there refuses the export.
            if (::lstat(file.target.c_str(), &info) == 0) {
                if (S_ISDIR(info.st_mode)) {
                    throw Failure{file.target.string() + " is a folder, not a file"};
                }
                aside = KeepAside(file.target);
                done.aside = aside.path;
            } else if (errno != ENOENT) {
                throw Failure{SystemError("cannot write " + file.target.string(), errno)};
            }
            // rename replaces the target in one step.
            if (::rename(file.temp.c_str(), file.target.c_str()) != 0) {
                const int error = errno;
                // On failure the original returns: a renamed-away one goes back to its name, and a
                // linked aside is just removed since the target still holds the original.
                if (aside.moved) {
                    ::rename(aside.path.c_str(), file.target.c_str());
                } else if (!aside.path.empty()) {
                    ::unlink(aside.path.c_str());
                }
                throw Failure{SystemError("cannot write " + file.target.string(), error)};
            }
            placed.push_back(done);
        }
        // The new names and folders reach the disk before success is reported.
        std::set<fs::path> folders;
        // The parent of each placed file and of each made folder is synced, so the new entries are
        // durable before success is reported.
        for (const Placed& file : placed) folders.insert(file.target.parent_path());
        for (const fs::path& made : madeFolders) folders.insert(made.parent_path());
        for (const fs::path& path : folders) {
            if (!FileReplacer::SyncFolder((path / ".").string())) {
                throw Failure{SystemError("cannot write " + path.string(), errno)};
            }
        }
        // Old versions are dropped only after the sync; until then a failure could still restore
        // them.
        for (const Placed& file : placed) {
            if (!file.aside.empty()) ::unlink(file.aside.c_str());
        }
        result.ok = true;
        result.bdfPath = bdf.string();
        result.records = source.records;
        result.events = source.eventCount;
        result.message =
            bdf.string() + ": " + std::to_string(source.records) + " records, " +
            std::to_string(source.eventCount) + " events, " +
            (options.keepIdentity ? "patient field kept" : "patient field de-identified");
    } catch (const std::exception& error) {
        // Library exceptions, such as filesystem errors or failed allocations, end the same way as
        // a Failure.
        failed = error.what();
    } catch (const Failure& failure) {
        failed = failure.text;
    }
    if (!failed.empty()) {
        // Rollback walks placed files backwards: a new file is removed, a replaced one gets its
        // old version back by renaming the aside over it.
        for (auto file = placed.rbegin(); file != placed.rend(); ++file) {
            if (file->aside.empty()) {
                ::unlink(file->target.c_str());
            } else {
                ::rename(file->aside.c_str(), file->target.c_str());
            }
        }
        // Temporaries already renamed, or linked and unlinked, are gone, so unlinking them again
        // finds nothing.
        for (const Pending& file : pending) ::unlink(file.temp.c_str());
        // The lock file goes while still held and before folders are removed, so a root this
        // export made can empty out.
        if (lock) lock->RemoveIfMade();
        // Folders are removed deepest first; rmdir leaves any folder that is not empty.
        for (auto made = madeFolders.rbegin(); made != madeFolders.rend(); ++made) {
            ::rmdir(made->c_str());
        }
        result.ok = false;
        result.message = failed;
    }
    return result;
}

}  // namespace ondrix
