/*
 * Exports every record of a record source into a Matlab level-4 file through MatWriter. Export
 * checks the source, refuses to write onto the open recording, opens a temporary output through
 * FileReplacer and runs an Exporter on its descriptor. Exporter writes the header variables, then
 * one microvolt matrix per record as each is read, while it gathers status samples and BDF+
 * annotation fields; these go out as whole variables after the last record. Failures travel as
 * ErrorText and a cancel as Cancelled, and Export turns them into a MatlabExportResult. A result
 * has ok set only after Run completes and Commit succeeds.
 */
#include "exports/MatlabExport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/AnnotationText.h"
#include "bdf/BdfNumber.h"
#include "bdf/BdfSample.h"
#include "bdf/DisplayScale.h"
#include "bdf/ReaderTexts.h"
#include "bdf/RecordSource.h"
#include "exports/MatWriter.h"
#include "platform/ErrorText.h"
#include "settings/FileReplacer.h"

namespace ondrix {

namespace {

using Kind = MatWriter::Kind;

constexpr int kLabelWidth = 8;

// Cuts to `width` characters, then pads with spaces, so every row of a text matrix has the same
// length; "Fp1" at width 8 gives "Fp1" followed by five spaces.
std::string Padded(std::string_view text, std::size_t width) {
    std::string padded(text.substr(0, width));
    padded.resize(width, ' ');
    return padded;
}

// One-based, five digits: r = 0 gives "Rec00001". Past 99999 the number simply grows wider, which
// WriteTail allows for when it sizes RecNames.
std::string RecordName(int64_t r) {
    char name[32];
    std::snprintf(name, sizeof name, "Rec%05lld", static_cast<long long>(r + 1));
    return name;
}

// What the export keeps of each record until the end: the annotation bytes
// and decoded fields (BDF+) and the trigger inputs.
struct Collected {
    // Records one after another, so byte c of record r sits at r * annotationBytes + c.
    std::vector<uint8_t> annotation;  // nrec rows of annotationBytes
    std::vector<double> latency;
    std::vector<std::string> type;  // 3 characters
    std::vector<std::string> hex;   // "%04X %04X %04X"
    std::vector<double> timeShift;  // the decoder's number
    // sspr values per record, in read order: already the column order of an sspr by nrec matrix.
    std::vector<uint16_t> trigger;  // nrec columns of sspr
    std::optional<double> firstTrgShift;
};

// The operator stopped the export.
struct Cancelled {};

// Holds references to the source, layout and progress callback, so it lives only within the Export
// call that builds it. Sizes are read from the signal table once, at construction.
class Exporter {
  public:
    // Each sample takes 3 bytes. annotationBytes is the annotation count times 3, a negative count
    // counting as 0, and never more than a whole record.
    Exporter(const RecordSource& from, const RecordLayout& layout, int64_t records, int fd,
             const MatlabExport::Progress& onProgress)
        : progress(onProgress),
          source(from),
          file(layout),
          table(layout.table),
          writer(fd),
          nchan(static_cast<int>(table.channels.size())),
          spr(table.dataSamplesPerRecord),
          sspr(table.statusSamplesPerRecord),
          nrec(records),
          plus(table.bdfPlus),
          recordBytes(static_cast<std::size_t>(table.totalSamples) * 3),
          annotationBytes(std::min<std::size_t>(
              static_cast<std::size_t>(std::max(table.annotationCount, 0)) * 3, recordBytes)),
          srate(table.dataRate) {}

    int64_t Records() const { return nrec; }

    // Throws ErrorText.
    void Run() {
        // Level-4 headers hold sizes as int32, and the tail variables have one row per record, so
        // a larger count is refused before anything is written.
        if (nrec > std::numeric_limits<int32_t>::max())
            throw ErrorText(ReaderTexts::kExportWriteFailed);
        WriteHead();
        std::vector<uint8_t> buffer(std::max(recordBytes, kAnnotationBytes));
        RecordSlot slot;
        slot.buffer = buffer.data();
        // One nchan by spr matrix, reused for every record.
        std::vector<double> values(static_cast<std::size_t>(nchan) * spr);
        for (int64_t r = 0; r < nrec; ++r) {
            if (!source.ReadRecord(r, slot)) {
                char text[80];
                std::snprintf(text, sizeof text, ReaderTexts::kRecordReadFailed,
                              static_cast<int>(r + 1));
                throw ErrorText(text);
            }
            // Collect reads the same slot buffer after WriteRecord, before the next ReadRecord
            // refills it.
            WriteRecord(r, slot.buffer, values);
            Collect(slot.buffer);
            // Checked after every record, so a failed write stops the export early instead of
            // after reading the whole source.
            if (!writer.Ok()) throw ErrorText(ReaderTexts::kExportWriteFailed);
            // A false return throws Cancelled, which Export reports without a message.
            if (progress && !progress(r + 1, nrec)) throw Cancelled{};
        }
        WriteTail();
        if (!writer.Flush()) throw ErrorText(ReaderTexts::kExportWriteFailed);
    }

  private:
    void WriteHead() {
        writer.Text("FileTitle", file.title);
        writer.Text("LocalPatient", file.mainHeader.Text(BdfMainField::Patient));
        writer.Text("LocalRecording", file.mainHeader.Text(BdfMainField::Recording));
        writer.Numeric("NumberOfChannels", nchan);
        writer.Numeric("NumberOfRecords", static_cast<double>(nrec));
        std::vector<std::string> names;
        for (const RecordChannel& channel : table.channels) {
            // Labels are taken in the table's channel order and cut or padded to 8 characters.
            names.push_back(Padded(table.labels.Label(channel.channelIndex), kLabelWidth));
        }
        WriteTextRows("ChanNames", names, kLabelWidth);
    }

    // Converts each sample to microvolts and stores it in Matlab column order for an nchan by spr
    // matrix: sample l of channel k goes to index k + l * nchan, so with nchan 3, sample 2 of
    // channel 1 lands at 7. A channel's samples start at its offset times 3 bytes and follow one
    // another.
    void WriteRecord(int64_t r, const uint8_t* record, std::vector<double>& values) {
        for (int k = 0; k < nchan; ++k) {
            const RecordChannel& channel = table.channels[static_cast<std::size_t>(k)];
            const uint8_t* p = record + static_cast<std::size_t>(channel.offset) * 3;
            const DisplayScale scale{channel.displayGain, channel.displayOffset};
            double* out = values.data() + k;
            for (int l = 0; l < spr; ++l, p += 3, out += nchan) {
                *out = scale.Microvolts(BdfSample(p));
            }
        }
        writer.Begin(RecordName(r), Kind::Numeric, nchan, spr);
        writer.Put(values.data(), values.size());
    }

    void Collect(const uint8_t* record) {
        const uint8_t* status = record + static_cast<std::size_t>(table.statusOffset) * 3;
        for (int i = 0; i < sspr; ++i) {
            // The cast to uint16_t keeps the low 16 bits of each status sample.
            collected.trigger.push_back(static_cast<uint16_t>(BdfSample(status + 3 * i)));
        }
        // Files that are not BDF+ keep only the trigger inputs.
        if (!plus) return;
        collected.annotation.insert(collected.annotation.end(), record, record + annotationBytes);
        const AnnotationFields fields = DecodeAnnotation(record);
        // An onset without a leading decimal gives latency 0.
        collected.latency.push_back(ReadLeadingDecimal(fields.onset).value_or(0.0));
        collected.type.push_back(Padded(fields.kind, 3));
        collected.hex.push_back(AnnotationHexText(fields));
        collected.timeShift.push_back(fields.number);
        // Only the first record whose kind starts with "Trg" sets the shift; later ones leave it.
        if (!collected.firstTrgShift && fields.kind.starts_with("Trg")) {
            collected.firstTrgShift = fields.number;
        }
    }

    // l / srate; a file without a usable rate has no sample times.
    double SampleTime(int l) const {
        // With srate 256, l = 128 gives 0.5 s.
        return srate > 0 ? static_cast<double>(l) / srate
                         : std::numeric_limits<double>::quiet_NaN();
    }

    void WriteTail() {
        const int32_t rows = static_cast<int32_t>(nrec);
        if (plus) {
            // nrec rows by annotationBytes columns; the outer loop runs over columns to keep
            // column order.
            writer.Begin("Annotation", Kind::Text, rows, static_cast<int32_t>(annotationBytes));
            for (std::size_t c = 0; c < annotationBytes; ++c) {
                for (int64_t r = 0; r < nrec; ++r) {
                    const uint8_t byte = collected.annotation[r * annotationBytes + c];
                    writer.Put(static_cast<double>(static_cast<signed char>(byte)));
                }
            }
            writer.Begin("Latency", Kind::Numeric, rows, 1);
            writer.Put(collected.latency.data(), collected.latency.size());
            WriteTextRows("Type", collected.type, 3);
            // Offsets 0, 5 and 10 pick the three four-digit numbers out of "%04X %04X %04X",
            // skipping the spaces.
            WriteHexColumn("TWORD", 0);
            WriteHexColumn("TSET", 5);
            WriteHexColumn("TCLR", 10);
            // nrec by spr: each record's sample times shifted by that record's decoder number; all
            // NaN when srate is not positive.
            writer.Begin("RecTime", Kind::Numeric, rows, spr);
            for (int l = 0; l < spr; ++l) {
                for (int64_t r = 0; r < nrec; ++r) {
                    writer.Put(SampleTime(l) + collected.timeShift[static_cast<std::size_t>(r)]);
                }
            }
        }

        std::vector<std::string> names;
        // Starts at 8, the length of "Rec00001", and grows when numbers need more digits:
        // Rec100000 makes it 9.
        std::size_t width = 8;
        for (int64_t r = 0; r < nrec; ++r) {
            names.push_back(RecordName(r));
            width = std::max(width, names.back().size());
        }
        WriteTextRows("RecNames", names, width);

        // sspr rows by nrec columns, filled straight from the collected vector since it is already
        // in column order.
        writer.Begin("Trigger", Kind::Numeric, sspr, rows);
        for (const uint16_t inputs : collected.trigger) writer.Put(inputs);

        // Shifted by the first Trg record's number in BDF+ files, else starting at 0; left out
        // without a usable rate.
        if (srate > 0) {
            const double shift = plus ? collected.firstTrgShift.value_or(0.0) : 0.0;
            writer.Begin("times", Kind::Numeric, 1, spr);
            for (int l = 0; l < spr; ++l) writer.Put(SampleTime(l) + shift);
        }
        writer.Numeric("srate", srate);
        // Written only when the status rate is non-zero and differs from the data rate.
        if (table.statusRate != 0 && table.statusRate != srate) {
            writer.Numeric("TRIGsrate", table.statusRate);
        }
        writer.Text("CommandString", MatlabExport::CommandString(nchan, spr, nrec));
    }

    // A text matrix with one row per string, each padded to `width`.
    void WriteTextRows(std::string_view name, const std::vector<std::string>& rows,
                       std::size_t width) {
        // rows by width; characters past a row's end become spaces and longer rows are cut. The
        // outer loop runs over columns for Matlab's column order.
        writer.Begin(name, Kind::Text, static_cast<int32_t>(rows.size()),
                     static_cast<int32_t>(width));
        for (std::size_t c = 0; c < width; ++c) {
            for (const std::string& row : rows) {
                writer.Put(
                    static_cast<double>(static_cast<signed char>(c < row.size() ? row[c] : ' ')));
            }
        }
    }

    // Four characters of the decoder's "%04X %04X %04X" text per record.
    void WriteHexColumn(std::string_view name, std::size_t first) {
        std::vector<std::string> rows;
        // Strings shorter than first + 4 give fewer characters, which WriteTextRows pads with
        // spaces.
        for (const std::string& hex : collected.hex) rows.push_back(hex.substr(first, 4));
        WriteTextRows(name, rows, 4);
    }

    const MatlabExport::Progress& progress;
    const RecordSource& source;
    const RecordLayout& file;
    const BdfSignalTable& table;
    MatWriter writer;
    const int nchan;
    const int spr;
    const int sspr;
    const int64_t nrec;
    const bool plus;
    const std::size_t recordBytes;
    const std::size_t annotationBytes;
    const int srate;
    Collected collected;
};

// Exporting onto the open recording would truncate it.
bool IsSameFile(const std::string& path, const RecordLayout& file) {
    // Compares device and inode, so another path to the same file, such as a link, is still
    // caught. A target that does not exist yet, or a layout without a path, counts as a different
    // file.
    struct stat target {};
    struct stat source {};
    if (::stat(path.c_str(), &target) != 0) return false;
    if (!file.path.empty() && ::stat(file.path.c_str(), &source) == 0) {
        return target.st_dev == source.st_dev && target.st_ino == source.st_ino;
    }
    return false;
}

}  // namespace

const char* MatlabExportResult::Caption() const {
    return ok ? ReaderTexts::kExportDoneCaption : ReaderTexts::kErrorCaption;
}

void MatlabExportResult::Tell(UserPrompt& prompt) const {
    if (!message.empty()) prompt.Show(message, Caption(), Icon());
}

std::string MatlabExport::CommandString(int nchan, int spr, int64_t nrec) {
    char head[96];
    // For 2, 256 and 10 this starts "data = zeros(2, 256, 10); ", then loops over RecNames,
    // evaluating each record variable into data and clearing it.
    std::snprintf(head, sizeof head, "data = zeros(%d, %d, %lld); ", nchan, spr,
                  static_cast<long long>(nrec));
    return std::string(head) +
           "for k = 1:NumberOfRecords, data(:,:,k) = eval(RecNames(k,:)); "
           "clear(RecNames(k,:)); end; clear RecNames;";
}

MatlabExportResult MatlabExport::Export(const RecordSource& source, const std::string& outPath,
                                        const Progress& progress) {
    MatlabExportResult result;
    const int64_t count = source.RecordCount();
    const std::optional<RecordLayout> layout = source.Layout();
    // A source with no state, no layout, no records or no samples gives the default result: not
    // ok, not cancelled, with no message.
    if (source.State() == BdfFileState::None || !layout || count < 1 ||
        layout->table.totalSamples <= 0) {
        return result;
    }
    // Sets the message and returns the result with ok still false.
    const auto fail = [&](const std::string& text) {
        result.message = text;
        return result;
    };

    if (IsSameFile(outPath, *layout)) return fail(ReaderTexts::kOpenFailed);
    // Written beside the chosen name and renamed over it at the end: a
    // failed, cancelled or killed export never leaves half a file there,
    // nor removes the one it was to replace.
    FileReplacer::Pending output = FileReplacer::Begin(outPath);
    if (!output.IsOpen()) return fail(ReaderTexts::kOpenFailed);

    int64_t records = 0;
    try {
        Exporter exporter(source, *layout, count, output.Descriptor(), progress);
        // Taken before Run so that a successful result can report the count.
        records = exporter.Records();
        exporter.Run();
        // A failed Commit leaves the output not in place and is reported as a write failure.
        if (!output.Commit()) return fail(ReaderTexts::kExportWriteFailed);
    } catch (const ErrorText& error) {
        return fail(error.what());
    } catch (const Cancelled&) {
        result.cancelled = true;
        return result;
    } catch (const std::bad_alloc&) {
        return fail(ReaderTexts::kExportNoMemory);
    }
    result.ok = true;
    result.records = records;
    result.message = ReaderTexts::kExportDone;
    return result;
}

}  // namespace ondrix
