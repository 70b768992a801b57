// ondrix-bdf: looks at, checks, exports and repairs recorded BDF files
// without the windows, using the reader and the export of the program.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/AnnotationText.h"
#include "bdf/BdfMainHeader.h"
#include "bdf/BdfNumber.h"
#include "bdf/BdfReader.h"
#include "bdf/FileSummary.h"
#include "bdf/ReaderTexts.h"
#include "bdf/ReviewFile.h"
#include "exports/BidsExport.h"
#include "exports/MatlabExport.h"
#include "platform/ConsolePrompt.h"
#include "platform/DecimalText.h"
#include "platform/FileIo.h"
#include "recording/ReviewOpener.h"

namespace ondrix {

namespace {

// Printed to stderr, with exit code 2, whenever Run matches no command and its exact argument
// count; bids reports its own argument errors instead.
constexpr const char* kUsage =
    "usage: ondrix-bdf info FILE\n"
    "       ondrix-bdf verify FILE\n"
    "       ondrix-bdf export-mat FILE OUT.mat\n"
    "       ondrix-bdf repair FILE\n"
    "       ondrix-bdf bids FILE --root DIR --subject LABEL --task LABEL [--session LABEL]\n"
    "                  [--run N] [--line-freq 50|60] [--keep-identity] [--force]\n";

// Opens for review; the reader's error goes to stderr through the prompt,
// which also answers the record-count question.
bool OpenFile(const std::string& path, UserPrompt& prompt, BdfOpenResult& result) {
    // Every command opens through here, so all of them report a file whose header names no signals
    // the same way before the reader's own message.
    result = BdfReader::Open(path);
    if (result.status == BdfOpenStatus::NoSignals) {
        std::fprintf(stderr, "%s: the header names no signals\n", path.c_str());
    }
    // Tell prints any open error through the prompt and settles the question about a header record
    // count that differs from the data, so what it does depends on the prompt's policy.
    ReviewOpener::Tell(result, prompt);
    return result.Ok();
}

// k counts from 0 but the message counts from 1, so a failure on the first record (k = 0) reads as
// record 1; text longer than the 80-byte buffer is cut short.
std::string RecordReadError(int64_t k) {
    char text[80];
    std::snprintf(text, sizeof text, ReaderTexts::kRecordReadFailed, static_cast<int>(k + 1));
    return text;
}

// Only spaces are stripped, since header fields are padded with them; an empty or all-space field
// gives an empty string, and "  0.5 " gives "0.5" (first 2, last 4, length 3).
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Whether a duration field is a number with a decimal point, as other
// programs read it; writers that followed a comma-decimal locale left "0,500".
bool PlainDuration(const std::string& field) {
    // Trimming first lets the space padding of a header field pass, so only the characters
    // themselves decide.
    return DecimalText::Read(Trimmed(field)).has_value();
}

// That field with its decimal comma made a point; empty when it needs none
// or that does not make it a number.
std::string PointedDuration(const std::string& field) {
    // A field that already reads as a number needs no change, so the empty result then means
    // nothing to repair.
    if (PlainDuration(field)) return {};
    std::string pointed = field;
    const std::size_t comma = pointed.find(',');
    // Only the first comma is replaced, and the padding is kept, so the result has the field's
    // width and can overwrite it in place: "0,500   " becomes "0.500   ".
    if (comma == std::string::npos) return {};
    pointed[comma] = '.';
    // A field such as "1,2,3" still does not read as a number after the change, so it is left
    // alone and reported rather than repaired.
    return PlainDuration(pointed) ? pointed : std::string{};
}

// The reader's messages go to stderr, but its record-count question is
// answered Yes unprinted: verify changes nothing and reports the finding and
// the repair itself.
class QuietCountPrompt : public UserPrompt {
  public:
    void Show(const std::string& text, const std::string& caption, PromptIcon icon) override {
        console_.Show(text, caption, icon);
    }
    // Every question gets Yes without being shown, so opening goes ahead with the records found
    // even when the header count differs.
    PromptAnswer Ask(const std::string&, const std::string&, PromptButtons, PromptIcon) override {
        return PromptAnswer::Yes;
    }

  private:
    // Accept policy: messages still reach the console; only Ask is overridden.
    ConsolePrompt console_{ConsolePrompt::Policy::Accept};
};

// What repair changes: header fields, and the bytes of a cut-off record
// after the last whole one.
struct RepairPlan {
    // One header field to rewrite: what names it in messages, and text is the new field text
    // written at that field's offset.
    struct Change {
        BdfMainField field;
        const char* what;
        std::string text;
    };
    std::vector<Change> changes;
    int64_t cutTo = -1;    // the file's size once cut, or -1
    int64_t cutBytes = 0;  // bytes cut off
    std::string refusal;   // why the file cannot be repaired
    // True when there is nothing to write and nothing to cut; a plan with a refusal can still be
    // non-empty, so callers check refusal first.
    bool Empty() const { return changes.empty() && cutTo < 0; }
};

// Checks in a fixed order: the duration's decimal comma, the record count, then trailing bytes. A
// refusal returns at once, so no count change or cut is planned, though a duration change may
// already be in the list.
RepairPlan PlanRepair(const ReviewFile& file, const BdfOpenResult& opened) {
    RepairPlan plan;
    const BdfMainHeader& main = file.MainHeader();
    const std::string duration = PointedDuration(main.Text(BdfMainField::Duration));
    if (!duration.empty()) {
        plan.changes.push_back({BdfMainField::Duration, "record duration", duration});
    }
    if (opened.headerRecordCount != opened.recordsFound) {
        if (opened.recordsFound > BdfMainHeader::kMaxRecordCount) {
            plan.refusal =
                std::to_string(opened.recordsFound) + " records do not fit the record count field";
            return plan;
        }
        BdfMainHeader repaired = main;
        // The count is set on a copy so the new text is formatted as the header would write it,
        // while main keeps the old text for PrintPlan.
        repaired.SetRecordCount(opened.recordsFound);
        plan.changes.push_back(
            {BdfMainField::RecordCount, "record count", repaired.Text(BdfMainField::RecordCount)});
    }
    if (opened.trailingBytes > 0) {
        // Each sample takes 3 bytes, so the whole records end at DataStart + records × samples ×
        // 3; for example, a data start of 2304, 10 records and 100 samples give 2304 + 3000 = 5304
        // bytes. The int64_t factor keeps the product in 64 bits.
        plan.cutTo =
            file.DataStart() + opened.recordsFound * file.Table().totalSamples * int64_t{3};
        plan.cutBytes = opened.trailingBytes;
    }
    return plan;
}

// `change` and `cut` say what is done or would be done.
void PrintPlan(const RepairPlan& plan, const BdfMainHeader& main, const char* change,
               const char* cut) {
    // The old text comes from main and the new text from the plan, so main must be the header as
    // read, not a repaired copy.
    for (const RepairPlan::Change& item : plan.changes) {
        std::printf("%s the %s at byte %d from \"%s\" to \"%s\"\n", change, item.what,
                    BdfMainHeader::Offset(item.field), main.Text(item.field).c_str(),
                    item.text.c_str());
    }
    if (plan.cutTo >= 0) {
        std::printf("%s the %lld bytes of the cut-off record, leaving %lld bytes\n", cut,
                    static_cast<long long>(plan.cutBytes), static_cast<long long>(plan.cutTo));
    }
}

// Exit 1 if the file does not open or a BDF+ record does not decode; it stops at the first such
// record, after printing the rows before it.
int Info(const std::string& path) {
    ConsolePrompt prompt(ConsolePrompt::Policy::Accept);
    BdfOpenResult opened;
    if (!OpenFile(path, prompt, opened)) return 1;
    ReviewFile& file = *opened.file;

    std::printf("%s\n\n", FileSummary::Text(file).c_str());
    for (int64_t k = 0; k < file.RecordsFound(); ++k) {
        const std::string number = FileSummary::NumberText(k);
        // Plain BDF has no annotation channel, so a row is just the record number and its time
        // from the record length.
        if (!file.Table().bdfPlus) {
            std::printf("%s  %s\n", number.c_str(),
                        FileSummary::PlainTimeText(k, file.RecordSeconds()).c_str());
            continue;
        }
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        if (!file.DecodeRecord(k, fields, &extras)) {
            std::fprintf(stderr, "%s\n", RecordReadError(k).c_str());
            return 1;
        }
        const FileSummary::RecordRow row = FileSummary::RowOf(fields);
        std::printf("%s  %s  %s  %s\n", number.c_str(), row.type.c_str(), row.time.c_str(),
                    row.trigger.c_str());
        // Annotations put in from outside, one a line under their record;
        // whatever a file holds, no control character reaches the terminal.
        for (const ExtraAnnotation& extra : extras) {
            std::printf("       %s  %s\n",
                        SafeAnnotationText(extra.onset, extra.onset.size()).c_str(),
                        SafeAnnotationText(extra.text, extra.text.size()).c_str());
        }
    }
    return 0;
}

// Gathers problems while printing what was read, then lists them with the repair plan. The exit
// code is 0 only with no problems; the plan is printed whether or not problems were found.
int Verify(const std::string& path) {
    QuietCountPrompt prompt;
    BdfOpenResult opened;
    if (!OpenFile(path, prompt, opened)) return 1;
    ReviewFile& file = *opened.file;
    const BdfSignalTable& table = file.Table();
    std::vector<std::string> problems;

    const BdfHeader& header = file.Header();
    const std::string sizeField = file.MainHeader().Text(BdfMainField::HeaderSize);
    std::printf("header: %d signals, %d bytes (header size field \"%s\")\n", header.ns, header.size,
                sizeField.c_str());
    // The header size field must give the byte size the reader worked out from the signal count; a
    // field that does not read as a count is reported the same way.
    if (ReadCount(sizeField) != header.size) {
        char text[160];
        std::snprintf(text, sizeof text, "header size field \"%s\" differs from %d bytes",
                      sizeField.c_str(), header.size);
        problems.push_back(text);
    }
    const std::string durationField = file.MainHeader().Text(BdfMainField::Duration);
    if (!PlainDuration(durationField)) {
        problems.push_back("record duration field \"" + durationField +
                           "\" is not a number with a decimal point");
    }
    std::printf("layout: %s, record of %s s (%d ms), %d samples, %d bytes\n",
                table.bdfPlus ? "BDF+" : "BDF", DecimalText::Fixed(file.RecordSeconds(), 3).c_str(),
                file.RecordMs(), table.totalSamples, table.totalSamples * 3);
    std::printf("channels: %zu data channels at %d Hz (%d samples a record), status at %d Hz\n",
                table.channels.size(), table.dataRate, table.dataSamplesPerRecord,
                table.statusRate);
    std::printf("records: %lld in header, %lld found",
                static_cast<long long>(opened.headerRecordCount),
                static_cast<long long>(opened.recordsFound));
    if (opened.trailingBytes > 0) {
        std::printf(", %lld bytes of a cut-off record after them",
                    static_cast<long long>(opened.trailingBytes));
    }
    std::printf("\n");
    if (opened.headerRecordCount != opened.recordsFound) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Nuber of records mismatch. (%lld records in header, %lld found)",
                      static_cast<long long>(opened.headerRecordCount),
                      static_cast<long long>(opened.recordsFound));
        problems.push_back(text);
    }
    if (opened.trailingBytes > 0) {
        problems.push_back(std::to_string(opened.trailingBytes) +
                           " bytes of a cut-off record after the last whole record");
    }
    const RepairPlan plan = PlanRepair(file, opened);
    const BdfMainHeader main = file.MainHeader();

    std::map<std::string, int64_t> kinds;
    int64_t fromOutside = 0;
    // One record of 3-byte samples, reused for every plain BDF record read; BDF+ records are
    // decoded instead and never use it.
    std::vector<uint8_t> buffer(static_cast<size_t>(table.totalSamples) * 3);
    RecordSlot slot;
    slot.buffer = buffer.data();
    for (int64_t k = 0; k < file.RecordsFound(); ++k) {
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        const bool read =
            table.bdfPlus ? file.DecodeRecord(k, fields, &extras) : file.ReadRecord(k, slot);
        if (!read) {
            problems.push_back(RecordReadError(k));
            // Reading stops at the first record that fails, and that record's error becomes a
            // problem.
            break;
        }
        // Records with no type are counted under "(empty)"; std::map prints the types in sorted
        // order.
        if (table.bdfPlus) ++kinds[fields.kind.empty() ? "(empty)" : fields.kind];
        // Stays 0 for plain BDF, because extras is filled only by DecodeRecord.
        fromOutside += static_cast<int64_t>(extras.size());
    }
    std::printf("records read: %lld\n", static_cast<long long>(file.RecordsFound()));
    if (table.bdfPlus) {
        std::printf("annotations:");
        for (const auto& [kind, count] : kinds) {
            std::printf(" %s %lld", kind.c_str(), static_cast<long long>(count));
        }
        if (fromOutside > 0) {
            std::printf(", %lld put in from outside", static_cast<long long>(fromOutside));
        }
        std::printf("\n");
    }

    for (const std::string& problem : problems) std::printf("problem: %s\n", problem.c_str());
    // A refusal replaces the plan in the output, so changes planned before it are not printed.
    if (!plan.refusal.empty()) {
        std::printf("repair cannot help: %s\n", plan.refusal.c_str());
    } else {
        PrintPlan(plan, main, "repair would change", "repair would cut off");
    }
    std::printf("%s\n", problems.empty() ? "OK" : "FAILED");
    return problems.empty() ? 0 : 1;
}

// Exit 1 if the file does not open or the export fails; Tell reports the outcome through the
// console prompt either way.
int ExportMat(const std::string& path, const std::string& out) {
    ConsolePrompt prompt(ConsolePrompt::Policy::Accept);
    BdfOpenResult opened;
    if (!OpenFile(path, prompt, opened)) return 1;
    const MatlabExportResult result = MatlabExport::Export(*opened.file, out);
    result.Tell(prompt);
    if (!result.ok) return 1;
    std::printf("%lld records written to %s\n", static_cast<long long>(result.records),
                out.c_str());
    return 0;
}

// The plan is made while the file is open for review; the review file is then dropped so that
// nothing else holds the file while its bytes are rewritten directly.
int Repair(const std::string& path) {
    ConsolePrompt prompt(ConsolePrompt::Policy::Accept);
    BdfOpenResult opened;
    if (!OpenFile(path, prompt, opened)) return 1;
    const BdfMainHeader main = opened.file->MainHeader();
    const RepairPlan plan = PlanRepair(*opened.file, opened);
    opened.file.reset();

    if (!plan.refusal.empty()) {
        std::fprintf(stderr, "%s\n", plan.refusal.c_str());
        return 1;
    }
    // Nothing to write or cut: exit 0 without opening the file for writing.
    if (plan.Empty()) {
        std::printf("record count %lld matches the data; nothing to change\n",
                    static_cast<long long>(opened.recordsFound));
        return 0;
    }
    PrintPlan(plan, main, "changing", "cutting off");

    // No O_CREAT or O_TRUNC: the file must still exist, and all bytes outside the rewritten fields
    // and the cut stay as they are.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "%s: %s\n", ReaderTexts::kOpenFailed, std::strerror(errno));
        return 1;
    }
    bool written = true;
    for (const RepairPlan::Change& change : plan.changes) {
        // The && stops any further writes after the first one that fails.
        written = written && FileIo::WriteFullyAt(fd, change.text.data(), change.text.size(),
                                                  BdfMainHeader::Offset(change.field));
    }
    // The record count field holds only whole records; what follows them
    // would read as the start of one more.
    const char* failure = "Error writing file header";
    bool ok = written;
    // The cut runs only after every header write succeeded, and -1 means there is nothing to cut.
    if (ok && plan.cutTo >= 0 && ::ftruncate(fd, plan.cutTo) != 0) {
        ok = false;
        failure = "Error cutting off the cut-off record";
    }
    // Data is synced only if everything before it worked; close is called first in the next line
    // so the descriptor is closed even when ok is already false.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // A failed sync or close keeps the header-write message unless the cut itself failed.
    if (!ok) {
        std::fprintf(stderr, "%s\n", failure);
        return 1;
    }
    for (const RepairPlan::Change& change : plan.changes) {
        std::printf("%s written\n", change.what);
    }
    if (plan.cutTo >= 0) std::printf("cut-off record removed\n");
    return 0;
}

// Usage errors exit 2, a refused or failed export 1; both say why in one line.
int Bids(const std::vector<std::string>& args) {
    // Options may come in any order after "bids"; exactly one argument that is not an option must
    // name the file.
    BidsExportOptions options;
    std::string source;
    const std::map<std::string, std::string*> valued = {{"--root", &options.root},
                                                        {"--subject", &options.subject},
                                                        {"--session", &options.session},
                                                        {"--task", &options.task},
                                                        {"--run", &options.run}};
    std::string lineFrequency = "50";
    // i starts at 1 because args[0] is "bids".
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--keep-identity") {
            options.keepIdentity = true;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--line-freq" || valued.contains(arg)) {
            // An option that needs a value but comes last exits 2 rather than reading past the
            // end.
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "ondrix-bdf bids: %s needs a value\n", arg.c_str());
                return 2;
            }
            *(arg == "--line-freq" ? &lineFrequency : valued.at(arg)) = args[++i];
        } else if (arg.starts_with("--") || !source.empty()) {
            std::fprintf(stderr, "ondrix-bdf bids: unknown argument \"%s\"\n", arg.c_str());
            return 2;
        } else {
            source = arg;
        }
    }
    if (source.empty()) {
        std::fprintf(stderr, "ondrix-bdf bids: no BDF file given\n");
        return 2;
    }
    // Any value other than 50 or 60 is passed on as 0, for CheckOptions to judge.
    options.lineFrequency = lineFrequency == "50" ? 50 : lineFrequency == "60" ? 60 : 0;
    if (const std::string problem = BidsExport::CheckOptions(options); !problem.empty()) {
        std::fprintf(stderr, "ondrix-bdf bids: %s\n", problem.c_str());
        return 2;
    }
    const BidsExportResult result = BidsExport::Export(source, options);
    if (!result.ok) {
        std::fprintf(stderr, "ondrix-bdf bids: %s\n", result.message.c_str());
        return 1;
    }
    std::printf("%s\n", result.message.c_str());
    return 0;
}

// Each command takes an exact number of arguments, so an extra one falls through to the usage
// text.
int Run(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "info") return Info(args[1]);
    if (args.size() == 2 && args[0] == "verify") return Verify(args[1]);
    if (args.size() == 3 && args[0] == "export-mat") return ExportMat(args[1], args[2]);
    if (args.size() == 2 && args[0] == "repair") return Repair(args[1]);
    if (!args.empty() && args[0] == "bids") return Bids(args);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

}  // namespace ondrix

int main(int argc, char** argv) {
    // The environment's locale, as the window has it: numbers in files and in
    // what is printed here keep their '.' all the same.
    std::setlocale(LC_ALL, "");
    // Exceptions from any command end the run with exit 1 and one line on stderr.
    try {
        return ondrix::Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ondrix-bdf: %s\n", error.what());
        return 1;
    }
}
