/*
 * Rebuilds the recorded-channel tables of a BDF file from its per-signal header fields. FromHeader
 * seeds the BDF+ flag and runs a Classifier. The first pass sums the samples per record over all
 * signals to bound the record size. The second pass walks the signals in header order, sorts them
 * by transducer prefix into data channels, the trigger signal and annotations, and adds up each
 * signal's sample offset. Data channels get a slot in the electrode/EXG tables, parsed from the
 * transducer or label or counted on in sequence, and a display scale from their range fields.
 */
#include "bdf/BdfSignalTable.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "bdf/BdfNumber.h"
#include "bdf/DisplayScale.h"
#include "bdf/ReaderTexts.h"
#include "platform/ErrorText.h"

namespace ondrix {

namespace {

constexpr int kExgFlag = 8;
constexpr int kFirstExgIndex = 256;
// Records are addressed in bytes by int, three bytes a sample.
constexpr int64_t kMaxTotalSamples = std::numeric_limits<int32_t>::max() / 3;

std::string Field(const BdfHeader& header, BdfField field, int k) {
    return header.FieldText(field, k).value_or(std::string());
}

// "%d" after an optional prefix: blanks, a sign and digits; false when no
// number follows or it does not fit.
bool ReadNumberAfter(std::string_view text, std::string_view prefix, int& value) {
    // A missing prefix returns false before any parsing; an empty prefix always matches.
    if (!text.starts_with(prefix)) return false;
    const std::optional<int64_t> number = ReadLeadingInteger(text.substr(prefix.size()));
    // Values beyond one 64th of the int range are refused, which keeps the callers' index
    // arithmetic, such as n + 255 or (letter - 'A') * 32 + n - 1, inside int.
    if (!number || *number < std::numeric_limits<int>::min() / 64 ||
        *number > std::numeric_limits<int>::max() / 64) {
        return false;
    }
    value = static_cast<int>(*number);
    return true;
}

// "%c%d": any first character, then a number.
bool ReadLetterNumber(std::string_view text, char& letter, int& number) {
    if (text.empty()) return false;
    letter = text.front();
    // The number may start with blanks or a sign, as in "A -3", which reads -3 and is then refused
    // by the callers' range checks.
    return ReadNumberAfter(text.substr(1), "", number);
}

bool IsElectrodeLabel(std::string_view label) {
    int n = 0;
    // A label with a readable EXG number is decided here and never tried in the letter-and-number
    // form.
    if (ReadNumberAfter(label, "EXG", n)) return n >= 1 && n <= 32;
    char letter = 0;
    return ReadLetterNumber(label, letter, n) && letter >= 'A' && letter <= 'H' && n >= 1 &&
           n <= 32;
}

// The labels "fit" when every active electrode is named like A1 ... H32 or EXG1 ... EXG32.
bool LabelsFit(const BdfHeader& header) {
    // A single active signal with any other label turns off the letter-and-number form for every
    // plain label; a header with no active signal fits.
    for (int j = 0; j < header.ns; ++j) {
        if (Field(header, BdfField::Transducer, j).starts_with("Active") &&
            !IsElectrodeLabel(Field(header, BdfField::Label, j))) {
            return false;
        }
    }
    return true;
}

int64_t SamplesPerRecord(const BdfHeader& header, int j) {
    // Called for each signal in both passes of Run; the error names the signal counting from 1.
    const std::optional<int64_t> spr = ReadCount(Field(header, BdfField::SamplesPerRecord, j));
    if (!spr) {
        char text[160];
        std::snprintf(text, sizeof text, ReaderTexts::kBadSamplesPerRecord, j + 1);
        throw ErrorText(text);
    }
    return *spr;
}

// In single precision, like the duration itself: 204 samples in "0.100" s
// make 2040 Hz there, where a double division gives 2039.99... and so 2039.
int RateOf(int64_t spr, double duration) {
    const float rate = static_cast<float>(spr) / static_cast<float>(duration);
    // The negated test also rejects a NaN rate.
    if (!(rate < static_cast<float>(std::numeric_limits<int>::max()))) {
        throw ErrorText(ReaderTexts::kBadDuration);
    }
    return static_cast<int>(rate);
}

class Classifier {
  public:
    Classifier(const BdfHeader& fileHeader, double recordSeconds, BdfSignalTable& target)
        : header(fileHeader),
          duration(recordSeconds),
          table(target),
          labelsFit(LabelsFit(fileHeader)) {}

    void Run() {
        int64_t total = 0;
        // The first pass bounds the sum before any layout, so the later int casts of each count
        // and of the running offset stay within int.
        for (int j = 0; j < header.ns; ++j) {
            total += SamplesPerRecord(header, j);
            if (total > kMaxTotalSamples) throw ErrorText(ReaderTexts::kRecordTooLarge);
        }
        // With no samples at all, the reader would divide by a zero record size.
        if (total == 0) throw ErrorText(ReaderTexts::kNoSamples);

        int offset = 0;
        bool statusSeen = false;
        for (int j = 0; j < header.ns; ++j) {
            const int spr = static_cast<int>(SamplesPerRecord(header, j));
            const std::string transducer = Field(header, BdfField::Transducer, j);
            if (transducer.starts_with("Active")) {
                DataChannel(j, spr, offset, transducer);
            } else if (transducer.starts_with("Trigg")) {
                // With several trigger signals, the rate comes from the first one, while the
                // samples per record and the offset are those of the last.
                if (!statusSeen) table.statusRate = RateOf(spr, duration);
                statusSeen = true;
                table.statusSamplesPerRecord = spr;
                table.statusOffset = offset;
            } else if (transducer.starts_with("EDF ann")) {
                // Set as soon as an annotation signal is met, so data signals after it take the
                // BDF+ path of DataChannel even when the main header did not say BDF+.
                table.bdfPlus = true;
                table.annotationCount = spr;
            }
            // Every signal, classified or not, takes its samples in the record, so offsets follow
            // header order.
            offset += spr;
        }
        // One past the highest electrode position taken below the EXG range.
        table.electrodePositions = sequential;
        table.totalSamples = offset;
    }

  private:
    void DataChannel(int j, int spr, int offset, const std::string& transducer) {
        // All data channels must share the first one's samples per record, and its rate becomes
        // the file's data rate.
        if (!dataSeen) {
            dataSeen = true;
            table.dataSamplesPerRecord = spr;
            table.dataRate = RateOf(spr, duration);
        } else if (spr != table.dataSamplesPerRecord) {
            throw ErrorText(ReaderTexts::kDifferentRates);
        }

        const std::string label = Field(header, BdfField::Label, j);
        std::optional<int> index;
        std::string tableLabel;
        const std::size_t hash = transducer.find('#');
        // In BDF+, only a transducer with '#' gives a position; without one the channel is counted
        // on in sequence and gets no label.
        if (table.bdfPlus && hash != std::string::npos) {
            index = IndexFromPosition(std::string_view(transducer).substr(hash + 1));
            // The label lost its "EEG " prefix.
            if (index) tableLabel = Trimmed(label.size() > 4 ? label.substr(4, 8) : std::string());
        } else if (!table.bdfPlus) {
            // A plain file takes its position from the label, whose first 8 characters, trimmed,
            // become the table label.
            index = PlainIndex(label);
            tableLabel = Trimmed(label.substr(0, 8));
        }
        // A position that names no slot of the tables counts on like an unnamed one.
        const int channelIndex = index.value_or(sequential);
        // EXG positions do not move the sequential count; any of them sets the EXG flag.
        if (channelIndex < kFirstExgIndex) {
            sequential = std::max(sequential, channelIndex + 1);
        } else {
            table.exgFlag = kExgFlag;
        }
        // The label is set before the duplicate check, so a second signal at the same position
        // still renames it.
        if (!tableLabel.empty()) table.labels.SetLabel(channelIndex, tableLabel);

        uint8_t& mapped = table.channelMap[static_cast<size_t>(channelIndex)];
        if (mapped != kChannelOff) return;  // a second signal for the same position
        mapped = kChannelOnNoData;

        RecordChannel channel;
        channel.kind = RecordChannel::kData;
        channel.channelIndex = static_cast<int16_t>(channelIndex);
        // Truncated to whole milliseconds of the single-precision duration.
        channel.recordMs = static_cast<int32_t>(duration * 1000.0);
        channel.samplesPerRecord = spr;
        channel.preTriggerSamples = 0;
        channel.offset = offset;
        const std::string dimension = Field(header, BdfField::Dimension, j);
        const std::string physicalMin = Field(header, BdfField::PhysicalMin, j);
        const std::string physicalMax = Field(header, BdfField::PhysicalMax, j);
        const std::string digitalMin = Field(header, BdfField::DigitalMin, j);
        const std::string digitalMax = Field(header, BdfField::DigitalMax, j);
        // The header texts live in these locals while DisplayScaleFor reads its views of them.
        const DisplayScale scale =
            DisplayScaleFor({dimension, physicalMin, physicalMax, digitalMin, digitalMax});
        channel.displayGain = scale.gain;
        channel.displayOffset = scale.offset;
        table.channels.push_back(channel);
    }

    // The text after '#' in a transducer: "EXG3#" or "B17#". Empty when it
    // names no channel position.
    static std::optional<int> IndexFromPosition(std::string_view text) {
        int n = 0;
        char letter = 0;
        int index = 0;
        if (ReadNumberAfter(text, "EXG", n)) {
            // EXG3 maps to 258; EXG1 is the first position after the 256 electrodes.
            index = n + 255;
        } else if (ReadLetterNumber(text, letter, n)) {
            // B17 gives 1 * 32 + 17 - 1 = 48; A0 gives -1 and is refused below.
            index = (letter - 'A') * 32 + n - 1;
        } else {
            return std::nullopt;
        }
        if (index < 0 || index >= kChannelPositions) return std::nullopt;
        return index;
    }

    std::optional<int> PlainIndex(std::string_view label) const {
        int n = 0;
        // EXG labels are read whether or not the labels fit; only EXG1 to EXG32 count.
        if (ReadNumberAfter(label, "EXG", n) && n >= 1 && n <= 32) return n + 255;
        char letter = 0;
        // The letter-and-number form is used only when LabelsFit held for the whole header; for
        // example, C5 gives 2 * 32 + 4 = 68.
        if (labelsFit && ReadLetterNumber(label, letter, n)) {
            const int index = (letter - 'A') * 32 + n - 1;
            if (index >= 0 && index < kChannelPositions) return index;
        }
        return std::nullopt;
    }

    static std::string Trimmed(std::string text) {
        // Only trailing spaces are removed; an all-space text becomes empty, which leaves the
        // label unset.
        const std::size_t end = text.find_last_not_of(' ');
        text.erase(end == std::string::npos ? 0 : end + 1);
        return text;
    }

    const BdfHeader& header;
    const double duration;
    BdfSignalTable& table;
    const bool labelsFit;
    bool dataSeen = false;
    int sequential = 0;
};

}  // namespace

BdfSignalTable BdfSignalTable::FromHeader(const BdfHeader& header, double duration, bool bdfPlus) {
    BdfSignalTable table;
    table.bdfPlus = bdfPlus;
    // The Classifier writes into `table` through a reference and is discarded after Run.
    Classifier(header, duration, table).Run();
    return table;
}

}  // namespace ondrix
