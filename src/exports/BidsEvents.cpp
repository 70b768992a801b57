/*
 * Scans a review file twice to build a BIDS events list. The first pass reads every record,
 * keeping BDF+ onsets, kinds and outside annotations, and each change of the trigger inputs with
 * its record and sample index; the recording type is then chosen from kinds and onset gaps. The
 * second pass turns record starts and input changes into rows, and annotations are placed last,
 * after which the list is sorted by onset.
 */
#include "exports/BidsEvents.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "bdf/AnnotationDecoder.h"
#include "bdf/BdfNumber.h"
#include "bdf/ReaderTexts.h"
#include "bdf/ReviewFile.h"
#include "platform/DecimalText.h"

namespace ondrix {

namespace {

// Annotation onsets are whole milliseconds; a record further than this from
// where the one before it ended starts a new stretch.
constexpr double kGapSeconds = 0.0015;

// The trigger inputs are the first two little-endian bytes of a 3-byte status sample; the top byte
// is left out.
uint16_t InputsAt(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct Change {
    int64_t record;
    int index;
    uint16_t inputs;
};

// An annotation put in from outside: its onset as written, its text.
struct Note {
    double seconds;
    std::string text;
};

}  // namespace

// to_chars with fixed format and no precision gives the shortest text that reads back exactly:
// 1/2048 s prints as 0.00048828125. Should 64 characters not hold it, six decimals are used
// instead.
std::string BidsEvents::SecondsText(double seconds) {
    // The shortest text that reads back as the same number: sample times at
    // the amplifier's power-of-two rates are exact.
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
    if (error != std::errc{}) return DecimalText::Fixed(seconds, 6);
    return std::string(text, end);
}

BidsEventList BidsEvents::Collect(const ReviewFile& file) {
    BidsEventList list;
    const BdfSignalTable& table = file.Table();
    const int64_t nrec = file.RecordsFound();
    const int statusSpr = table.statusSamplesPerRecord;
    const int statusRate = table.statusRate;
    const int dataRate = table.dataRate;
    const int dataSpr = table.dataSamplesPerRecord;
    const double recordSeconds = file.RecordSeconds();
    const bool plus = table.bdfPlus;
    const bool hasStatus = statusSpr > 0 && statusRate > 0 && table.statusOffset >= 0 &&
                           table.statusOffset + statusSpr <= table.totalSamples;

    std::vector<uint8_t> buffer(static_cast<std::size_t>(std::max(table.totalSamples, 64)) * 3);
    RecordSlot slot;
    slot.buffer = buffer.data();
    std::vector<double> onsets;
    std::vector<std::string> kinds;
    std::vector<Change> changes;
    std::vector<Note> notes;
    // The annotation area's bytes: annotationCount samples of 3 bytes, never past the record
    // itself, a negative count taken as 0.
    const std::size_t areaBytes =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(table.annotationCount, 0)),
                              static_cast<std::size_t>(std::max(table.totalSamples, 0))) *
        3;
    uint16_t previous = 0;
    int newRecords = 0;
    bool triggered = false;
    for (int64_t k = 0; k < nrec; ++k) {
        // A failed read stops the whole scan; the error text numbers records from 1.
        if (!file.ReadRecord(k, slot)) {
            char text[80];
            std::snprintf(text, sizeof text, ReaderTexts::kRecordReadFailed,
                          static_cast<int>(k + 1));
            list.error = text;
            return list;
        }
        if (plus) {
            const AnnotationFields fields = DecodeAnnotation(buffer.data());
            // An onset that does not start with a decimal falls back to the record's nominal
            // start, k times the record length.
            onsets.push_back(ReadLeadingDecimal(fields.onset).value_or(k * recordSeconds));
            kinds.push_back(fields.kind.empty() ? "record" : fields.kind);
            if (fields.kind.starts_with("NEW")) ++newRecords;
            if (fields.kind.starts_with("Trg")) triggered = true;
            for (ExtraAnnotation& extra : DecodeExtraAnnotations(buffer.data(), areaBytes)) {
                notes.push_back({extra.seconds, std::move(extra.text)});
            }
        }
        if (!hasStatus) continue;
        const uint8_t* status = buffer.data() + static_cast<std::size_t>(table.statusOffset) * 3;
        for (int i = 0; i < statusSpr; ++i) {
            const uint16_t inputs = InputsAt(status + 3 * i);
            // previous carries across records, so a change at a record boundary makes one row, not
            // two.
            if (inputs != previous) changes.push_back({k, i, inputs});
            previous = inputs;
        }
    }

    // Any triggered record makes the file epoched; otherwise a BDF+ file is discontinuous with
    // more than one NEW record or any step between onsets off the record length by over 1.5 ms,
    // e.g. onsets 0, 1, 3 with 1 s records. A plain file stays continuous.
    if (plus && triggered) {
        list.type = BidsRecordingType::Epoched;
    } else if (plus) {
        bool gap = newRecords > 1;
        for (std::size_t k = 1; k < onsets.size() && !gap; ++k) {
            gap = std::fabs(onsets[k] - onsets[k - 1] - recordSeconds) > kGapSeconds;
        }
        if (gap) list.type = BidsRecordingType::Discontinuous;
    }
    const bool continuous = list.type == BidsRecordingType::Continuous;

    // Seconds of record k's first sample from the file's first sample.
    const auto recordStart = [&](int64_t k) {
        // Continuous example: 2048 status samples per record at 2048 Hz puts record 3 at 3 s; max
        // keeps a zero rate from dividing.
        return continuous ? static_cast<double>(k) * statusSpr / std::max(statusRate, 1)
                          : onsets[static_cast<std::size_t>(k)] - onsets[0];
    };
    std::size_t next = 0;
    for (int64_t k = 0; k < nrec; ++k) {
        if (!continuous) {
            // Gated and triggered files get one row per record: sample k times the data samples
            // per record, value -1, its kind as trial type.
            list.events.push_back({recordStart(k), recordSeconds, k * dataSpr, -1,
                                   kinds[static_cast<std::size_t>(k)]});
        }
        for (; next < changes.size() && changes[next].record == k; ++next) {
            const Change& change = changes[next];
            BidsEvent event;
            event.onset = continuous
                              ? static_cast<double>(k * statusSpr + change.index) / statusRate
                              : recordStart(k) + static_cast<double>(change.index) / statusRate;
            // Example: 512 data samples per record at 512 Hz, status at 2048 Hz, a change at index
            // 1000 of record 2 gives 1024 + 250 = 1274; integer division rounds down.
            event.sample = k * dataSpr + static_cast<int64_t>(change.index) * dataRate / statusRate;
            event.value = change.inputs;
            event.trialType = "trigger";
            list.events.push_back(event);
        }
    }

    // Each annotation at its own time, which may lie before the record it
    // was written in (it arrived late, or fell where nothing was recorded):
    // its sample is in the record that holds its time, or else the first
    // sample of the next record.
    if (!notes.empty() && nrec > 0) {
        const double first = onsets.empty() ? 0.0 : onsets[0];
        std::vector<double> starts(static_cast<std::size_t>(nrec));
        for (int64_t k = 0; k < nrec; ++k) starts[static_cast<std::size_t>(k)] = recordStart(k);
        for (Note& note : notes) {
            BidsEvent event;
            event.onset = note.seconds - first;
            event.duration = 0;
            // The last record starting at or before it, if any.
            const auto after = std::upper_bound(starts.begin(), starts.end(), event.onset);
            // k is the last record starting at or before the note, or 0 when the note is earlier
            // than every record.
            const int64_t k = std::max<int64_t>(after - starts.begin() - 1, 0);
            const double into = event.onset - starts[static_cast<std::size_t>(k)];
            // Only a note before the first record gets a negative offset: it goes on sample 0.
            if (into < 0) {
                event.sample = k * dataSpr;
            } else if (into >= recordSeconds && k + 1 < nrec) {
                // A note in the gap after record k goes to the next record's first sample; after
                // the last record it falls to the clamp below.
                event.sample = (k + 1) * dataSpr;
            } else {
                // Example: 0.25 s into a record at 512 Hz is offset 128; offsets are clamped into
                // the record's own samples.
                const int64_t offset = std::llround(into * dataRate);
                event.sample =
                    k * dataSpr + std::clamp<int64_t>(offset, 0, std::max(dataSpr - 1, 0));
            }
            event.trialType = std::move(note.text);
            list.events.push_back(std::move(event));
        }
        // stable_sort keeps rows with equal onsets in the order added, so record starts and input
        // changes stay before a note at the same time.
        std::stable_sort(list.events.begin(), list.events.end(),
                         [](const BidsEvent& a, const BidsEvent& b) { return a.onset < b.onset; });
    }
    return list;
}

}  // namespace ondrix
